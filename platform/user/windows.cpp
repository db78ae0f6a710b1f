/*
 * Keeps the table of windows behind the handles, with the modules and classes they are made from,
 * and the z-order of the top-level windows. A handle is an index into the table, and parents,
 * children and owners refer to each other by handle, so a link is followed by looking it up again.
 * Creation stores a window, links it and then sends it its first messages; destruction sends the
 * last ones, unlinks it and empties its slot. Window procedures run in the middle of these steps
 * and may destroy windows themselves. The desktop must be created first; it has a slot in the
 * table but no place in the z-order.
 */
#include "platform/user/windows.h"

#include <algorithm>

#include "platform/accounting.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_manager.h"

namespace layer::user {

namespace {

constexpr int kDialogFrame = 4;

}  // namespace

WindowTree::WindowTree(Parts& parts) : parts_(parts) {}

WindowTree::~WindowTree() = default;

void WindowTree::createDesktop(int width, int height) {
    windows_.resize(1);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "#32769";
    wc.hbrBackground = GetStockObject(BLACK_BRUSH);
    registerClass(wc);
    desktop_ = allocHandle();
    auto desk = std::make_unique<Window>();
    desk->handle = desktop_;
    desk->cls = findClass("#32769");
    desk->proc = DefWindowProc;
    desk->style = WS_VISIBLE;
    desk->created = true;
    // Stored before the resize, which looks the desktop up by its handle.
    windows_[desktop_] = std::move(desk);
    resizeDesktop(width, height);
}

void WindowTree::resizeDesktop(int width, int height) {
    Window* desk = find(desktop_);
    desk->rect = {0, 0, width, height};
    // Black, and written only when first used: a desktop that the saver's
    // window covers whole is never written at all.
    desk->surface = std::make_unique<Surface>(Surface::Uniform(width, height, 0));
}

// ---- modules and classes -------------------------------------------------

HINSTANCE WindowTree::loadModule(const ModuleResources& resources) {
    // Handles follow the load order in steps of 0x10: the first module gets 0x1000, the third
    // 0x1020. Only the address of the resources is kept, so they must outlive the tree.
    HINSTANCE h = static_cast<HINSTANCE>(0x1000 + modules_.size() * 0x10);
    modules_.push_back({h, &resources});
    return h;
}

const ModuleResources* WindowTree::resources(HINSTANCE instance) const {
    for (const ProgramModule& m : modules_)
        if (m.handle == instance) return m.resources;
    // An instance that matches no module falls back to the first one loaded; null comes back only
    // when none is loaded.
    return modules_.empty() ? nullptr : modules_.front().resources;
}

// Returns 0 when the name or the procedure is missing, or when the name is taken. Names are
// compared folded, while the class keeps the spelling it was registered with.
ATOM WindowTree::registerClass(const WNDCLASS& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return 0;
    std::string key = text::FoldCase(wc.lpszClassName);
    if (classes_.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // A negative count becomes 0, because createWindow casts it to size_t and would otherwise ask
    // for an enormous buffer.
    cls->windowExtra = std::max(0, wc.cbWndExtra);
    classes_.emplace(key, std::move(cls));
    return static_cast<ATOM>(0xC000 + classes_.size());
}

bool WindowTree::unregisterClass(const std::string& name) { return classes_.erase(text::FoldCase(name)) > 0; }

const WindowClass* WindowTree::findClass(const std::string& name) const {
    auto it = classes_.find(text::FoldCase(name));
    return it == classes_.end() ? nullptr : it->second.get();
}

// A window holds its class as const; the lookup by name reaches the record that may be changed.
// Comparing the pointers rejects a different class that has the same name.
WindowClass* WindowTree::classOf(const Window& w) {
    if (!w.cls) return nullptr;
    auto it = classes_.find(text::FoldCase(w.cls->name));
    return it == classes_.end() || it->second.get() != w.cls ? nullptr : it->second.get();
}

// ---- windows --------------------------------------------------------------

HWND WindowTree::allocHandle() {
    // Handles cycle through the table before one is used again, so a stale
    // handle stays invalid for as long as possible.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HWND h = nextHandle_;
        // After 0x7FFF the count goes back to 1, so 0 is never handed out and can mean "no
        // window".
        nextHandle_ = static_cast<HWND>(nextHandle_ >= 0x7FFF ? 1 : nextHandle_ + 1);
        // Growing the table moves the owning pointers, not the windows, so a Window* held by a
        // caller stays good. The slot returned is still empty, and the caller has to fill it.
        if (h >= windows_.size()) windows_.resize(h + 1);
        if (!windows_[h]) return h;
    }
    return 0;
}

// Gives null for 0, for a handle beyond the table and for an emptied slot. The pointer lasts only
// until the window is destroyed, so look it up again after sending a message.
Window* WindowTree::find(HWND hwnd) {
    if (hwnd == 0 || hwnd >= windows_.size()) return nullptr;
    Window* w = windows_[hwnd].get();
    return w;
}

Window* WindowTree::topLevelOf(Window* w) {
    while (w && w->isChild()) w = find(w->parent);
    return w;
}

// A child counts as visible only if each window up to and including its top-level window has
// WS_VISIBLE. A chain that breaks on a lost parent counts as hidden.
bool WindowTree::visible(const Window& w) {
    const Window* p = &w;
    while (p) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (!p->isChild()) return true;
        p = find(p->parent);
    }
    return false;
}

// Takes the same walk as visible: one disabled ancestor disables everything below it.
bool WindowTree::enabledChain(Window& w) {
    Window* p = &w;
    while (p) {
        if (p->style & WS_DISABLED) return false;
        if (!p->isChild()) return true;
        p = find(p->parent);
    }
    return false;
}

Rect WindowTree::insets(const Window& w) const {
    int frame = 0;
    if ((w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_DLGFRAME) || (w.style & WS_THICKFRAME))
        frame = kDialogFrame;
    else if (w.style & WS_BORDER)
        frame = 1;
    // WS_CAPTION combines two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain border
    // alone gives no caption. A captioned window therefore has the 4 pixel frame and a top inset
    // of 4 + 20 = 24.
    int caption = (w.style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    // A thin border is its scroll bars' outline.
    int overlap = frame == 1 ? 1 : 0;
    // With a thin border the bar gives up one pixel and the frame adds it back, so the right inset
    // is exactly kScrollBarSize. With the dialog frame it is kScrollBarSize + 4.
    int right = (w.style & WS_VSCROLL) ? kScrollBarSize - overlap : 0;
    int bottom = (w.style & WS_HSCROLL) ? kScrollBarSize - overlap : 0;
    return {frame, frame + caption, frame + right, frame + bottom};
}

Rect WindowTree::clientRect(const Window& w) const {
    Rect in = insets(w);
    // A window smaller than its frame gets an empty client area, not a negative one: 6 pixels wide
    // with 4 on each side gives 0.
    int width = std::max(0, w.rect.width() - in.left - in.right);
    int height = std::max(0, w.rect.height() - in.top - in.bottom);
    return {0, 0, width, height};
}

// Adds the origin of each ancestor's client area until it has added the top-level window's, whose
// rectangle is already in screen coordinates. A child at (10, 10) in a captioned popup at (100,
// 50) lands at (100 + 4 + 10, 50 + 24 + 10) = (114, 84).
Rect WindowTree::windowInScreen(Window& w) {
    Rect r = w.rect;
    Window* p = w.isChild() ? find(w.parent) : nullptr;
    while (p) {
        Rect in = insets(*p);
        r = r.offset(p->rect.left + in.left, p->rect.top + in.top);
        p = p->isChild() ? find(p->parent) : nullptr;
    }
    return r;
}

Rect WindowTree::clientInScreen(Window& w) {
    Rect r = windowInScreen(w);
    Rect in = insets(w);
    Rect c = clientRect(w);
    return c.offset(r.left + in.left, r.top + in.top);
}

// Returns 0 if a child has no parent, the accounting refuses, no handle is free, or the window
// turns down its creation messages. The class is held by pointer, so it must outlive the window.
HWND WindowTree::createWindow(DWORD exStyle, const WindowClass& cls, LPCSTR name, DWORD style, Rect rect,
                              HWND parentOrOwner, WORD id, HINSTANCE instance, void* param) {
    bool child = style & WS_CHILD;
    Window* parent = find(parentOrOwner);
    if (child && !parent) return 0;
    if (!Accounting::instance().allow(Resource::Window)) return 0;
    HWND h = allocHandle();
    if (h == 0) return 0;
    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = h;
    w.cls = &cls;
    w.proc = cls.proc;
    w.style = style;
    w.exStyle = exStyle;
    w.text = name ? name : "";
    w.instance = instance;
    w.rect = rect;
    w.extra.assign(static_cast<size_t>(cls.windowExtra), 0);
    if (child) {
        w.parent = parentOrOwner;
        w.id = id;
    } else {
        // The owner of a popup is always a top-level window.
        Window* top = topLevelOf(parent);
        // The desktop as owner counts as no owner.
        w.owner = top && top->handle != desktop_ ? top->handle : 0;
        // Owned windows of a topmost window are topmost as well.
        Window* o = find(w.owner);
        if (o && (o->exStyle & WS_EX_TOPMOST)) w.exStyle |= WS_EX_TOPMOST;
        w.surface = parts_.compositor.surfaceFor(w, rect);
    }
    // Must be in the table before link, since raise looks up the handles in the z-order, and
    // before the first message is sent to it.
    windows_[h] = std::move(owned);
    Accounting::instance().created(Resource::Window);
    link(w);
    if (!child) parts_.compositor.topLevelCreated(w);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    // For a child this field carries the control id.
    cs.hMenu = child ? id : 0;
    cs.hwndParent = parentOrOwner;
    cs.x = static_cast<int16_t>(rect.left);
    cs.y = static_cast<int16_t>(rect.top);
    cs.cx = static_cast<int16_t>(rect.width());
    cs.cy = static_cast<int16_t>(rect.height());
    cs.style = static_cast<LONG>(style);
    cs.lpszName = name;
    cs.lpszClass = cls.name.c_str();
    cs.dwExStyle = exStyle;
    LPARAM lp = reinterpret_cast<LPARAM>(&cs);
    // A 0 from WM_NCCREATE or a -1 from WM_CREATE refuses the window; after the first refusal
    // WM_CREATE is not sent. destroyWindow then undoes the accounting and the linking done above.
    if (!parts_.queue.send(h, WM_NCCREATE, 0, lp) || parts_.queue.send(h, WM_CREATE, 0, lp) == -1) {
        destroyWindow(h);
        return 0;
    }
    // The procedure may have destroyed the window while it handled the messages, so w can't be
    // used from here on.
    Window* made = find(h);
    if (!made) return 0;
    made->created = true;
    if (made->style & WS_VISIBLE) {
        // show returns at once if the bit already has the value asked for, so it is cleared first
        // to make the showing really happen.
        made->style &= ~WS_VISIBLE;
        show(*made, true);
    }
    return h;
}

void WindowTree::link(Window& w) {
    if (w.isChild()) {
        // Children keep creation order; the dialog manager walks them as the tab order.
        find(w.parent)->children.push_back(w.handle);
        return;
    }
    raise(w);
}

void WindowTree::unlink(Window& w) {
    if (w.isChild()) {
        if (Window* p = find(w.parent)) std::erase(p->children, w.handle);
    } else {
        std::erase(zorder_, w.handle);
    }
}

bool WindowTree::inTopBand(const Window& w) const { return w.exStyle & WS_EX_TOPMOST; }

// For top-level windows only. With T topmost and the order T, A, B, raising B gives T, B, A;
// raising a topmost window puts it at the very front.
void WindowTree::raise(Window& w) {
    std::erase(zorder_, w.handle);
    // Topmost windows stay above all others; within a band the raised window goes first.
    auto pos = zorder_.begin();
    if (!inTopBand(w)) {
        while (pos != zorder_.end() && inTopBand(*find(*pos))) ++pos;
    }
    zorder_.insert(pos, w.handle);
    bringOwnedAbove(w.handle);
    // The rectangle is used as it is, because a top-level window's is in screen coordinates.
    if (visible(w)) parts_.compositor.structureChanged(w.rect);
}

void WindowTree::bringOwnedAbove(HWND owner) {
    // Owned windows always stay above their owner.
    std::vector<HWND> owned;
    // Collected first, because the loop below changes zorder_ and would invalidate this iteration.
    for (HWND h : zorder_)
        if (find(h)->owner == owner) owned.push_back(h);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        std::erase(zorder_, *it);
        // Looked up again each time, since the erase shifts the positions. Inserting before the
        // owner puts the window directly above it, as the list runs from the top down.
        auto pos = std::find(zorder_.begin(), zorder_.end(), owner);
        zorder_.insert(pos, *it);
    }
}

bool WindowTree::destroyWindow(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || hwnd == desktop_) return false;
    // A handler of WM_DESTROY may call this again for the same window; the destruction under way
    // carries on alone.
    if (w->destroying) return true;
    // Owned popups go first.
    if (!w->isChild()) {
        // A copy, because each destroyed window takes itself out of zorder_.
        std::vector<HWND> owned;
        for (HWND h : zorder_)
            if (find(h)->owner == hwnd) owned.push_back(h);
        for (HWND h : owned) destroyWindow(h);
    }
    // The owned windows' handlers may have destroyed this window in the meantime.
    w = find(hwnd);
    if (!w) return true;
    bool wasVisible = visible(*w);
    if (wasVisible) {
        // Cleared directly, so no WM_SHOWWINDOW is sent. The change is reported while the parents
        // needed to work out the screen rectangle are still there.
        w->style &= ~WS_VISIBLE;
        parts_.compositor.structureChanged(windowInScreen(*w));
    }
    // Done while the window still has its place in the z-order.
    if (hwnd == parts_.focus.active()) parts_.focus.activateNextAfter(hwnd);
    destroyTree(hwnd);
    return true;
}

// WM_DESTROY reaches a parent before its children, WM_NCDESTROY only after they are gone. The
// window is looked up again after each message, as its handler may have removed it.
void WindowTree::destroyTree(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->destroying) return;
    w->destroying = true;
    parts_.queue.send(hwnd, WM_DESTROY, 0, 0);
    w = find(hwnd);
    // A copy, since each child erases itself from its parent's list when it is unlinked.
    std::vector<HWND> children = w ? w->children : std::vector<HWND>{};
    for (HWND c : children) destroyTree(c);
    parts_.queue.send(hwnd, WM_NCDESTROY, 0, 0);
    w = find(hwnd);
    if (!w) return;
    parts_.focus.forget(hwnd);
    parts_.cursor.forget(hwnd);
    parts_.queue.killTimersOf(hwnd);
    unlink(*w);
    if (!w->isChild()) parts_.compositor.topLevelDestroyed(hwnd);
    // Frees the window, so everything that reads w has to come before this.
    windows_[hwnd].reset();
    Accounting::instance().destroyed(Resource::Window);
    parts_.cursor.recheck();
}

// Compares the window's own WS_VISIBLE bit, not visible: a child can be shown inside a hidden
// parent, and then only its bit changes and nothing is painted. WM_SHOWWINDOW goes out before the
// bit changes.
void WindowTree::show(Window& w, bool makeVisible, bool activateShown) {
    bool was = (w.style & WS_VISIBLE) != 0;
    if (was == makeVisible) return;
    parts_.queue.send(w.handle, WM_SHOWWINDOW, makeVisible, 0);
    if (makeVisible) {
        w.style |= WS_VISIBLE;
        if (visible(w)) {
            if (!w.isChild()) parts_.compositor.paintNonClient(w);
            parts_.compositor.invalidate(w, nullptr, true);
            // Visits all descendants with an explicit stack, so that controls nested in other
            // children are repainted too.
            std::vector<HWND> stack = w.children;
            while (!stack.empty()) {
                Window* c = find(stack.back());
                stack.pop_back();
                if (!c) continue;
                parts_.compositor.invalidate(*c, nullptr, true);
                stack.insert(stack.end(), c->children.begin(), c->children.end());
            }
            if (w.isChild()) parts_.compositor.paintNonClient(w);
            parts_.compositor.structureChanged(windowInScreen(w));
        }
        if (!w.isChild()) parts_.compositor.topLevelShown(w, true);
        // A disabled window is shown without being activated, and so is any window while the host
        // does not have the focus.
        if (!w.isChild() && !(w.style & WS_DISABLED) && parts_.focus.hostHasFocus() && activateShown)
            parts_.focus.activate(w.handle);
    } else {
        // Taken before the bit is cleared, to name the area that has to be composed again.
        Rect r = windowInScreen(w);
        w.style &= ~WS_VISIBLE;
        if (w.isChild()) {
            // A child has no surface of its own, so its parent must paint over the place it
            // leaves.
            if (Window* p = find(w.parent)) parts_.compositor.invalidate(*p, nullptr, true);
        }
        parts_.compositor.structureChanged(r);
        if (!w.isChild()) parts_.compositor.topLevelShown(w, false);
        if (w.handle == parts_.focus.active()) parts_.focus.activateNextAfter(w.handle);
        parts_.focus.dropFocusOf(w.handle);
    }
}

void WindowTree::enable(Window& w, bool en) {
    bool was = !(w.style & WS_DISABLED);
    if (was == en) return;
    if (en)
        w.style &= ~WS_DISABLED;
    else
        w.style |= WS_DISABLED;
    // Sent after the bit has changed, so the handler finds the new state.
    parts_.queue.send(w.handle, WM_ENABLE, en, 0);
    if (!en && parts_.focus.focus() == w.handle) parts_.focus.setFocus(0);
    if (w.isChild()) parts_.compositor.invalidate(w, nullptr, true);
}

void WindowTree::move(Window& w, Rect rect, bool repaint) {
    // The old place must be kept before the rectangle is overwritten, so that what the window
    // uncovers is composed again.
    Rect before = windowInScreen(w);
    bool sized = rect.width() != w.rect.width() || rect.height() != w.rect.height();
    w.rect = rect;
    if (!w.isChild() && sized) {
        // A new size needs a new surface, so the frame, the client area and the direct children
        // are all painted again whatever repaint says. A top-level window that only moves keeps
        // its surface.
        w.surface = parts_.compositor.surfaceFor(w, rect);
        parts_.compositor.paintNonClient(w);
        parts_.compositor.invalidate(w, nullptr, true);
        for (HWND c : w.children)
            if (Window* cw = find(c)) parts_.compositor.invalidate(*cw, nullptr, true);
    } else if (w.isChild()) {
        if (repaint) {
            if (Window* p = find(w.parent)) parts_.compositor.invalidate(*p, nullptr, true);
            parts_.compositor.invalidate(w, nullptr, true);
        }
    } else if (repaint) {
        parts_.compositor.invalidate(w, nullptr, true);
    }
    if (visible(w)) {
        parts_.compositor.structureChanged(before);
        parts_.compositor.structureChanged(windowInScreen(w));
    }
    if (!w.isChild()) parts_.compositor.topLevelMoved(w);
    Rect c = clientRect(w);
    parts_.queue.send(w.handle, WM_MOVE, 0, PointParam(rect.left, rect.top));
    // Carries the size of the client area, not of the window, and is sent only when the window's
    // size changed.
    if (sized) parts_.queue.send(w.handle, WM_SIZE, 0, PointParam(c.width(), c.height()));
}

void WindowTree::setText(Window& w, std::string text) {
    w.text = std::move(text);
    // A top-level window's text is its caption, which lies in the non-client area. A child is not
    // repainted here.
    if (!w.isChild() && visible(w)) parts_.compositor.paintNonClient(w);
    if (!w.isChild()) parts_.compositor.topLevelRetitled(w);
}

HWND WindowTree::windowFromPoint(int x, int y) {
    // The list runs from the top down, so the first visible window containing the point is the one
    // on top. Disabled windows are hit as well.
    for (HWND h : zorder_) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE) || !w->rect.contains(x, y)) continue;
        return childFromPoint(*w, x, y);
    }
    return desktop_;
}

HWND WindowTree::childFromPoint(Window& top, int x, int y) {
    // Descend to the deepest visible child under the point.
    Window* cur = &top;
    for (;;) {
        Rect client = clientInScreen(*cur);
        // A point on the frame, caption or scroll bars belongs to the window itself, so the
        // descent ends there.
        if (!client.contains(x, y)) break;
        Window* hit = nullptr;
        // Where siblings overlap, the one earlier in the list is hit.
        for (HWND c : cur->children) {
            Window* cw = find(c);
            if (cw && (cw->style & WS_VISIBLE) && windowInScreen(*cw).contains(x, y)) {
                // A group box is a frame only: what lies inside it is hit through it.
                if (IsGroupBox(*cw)) continue;
                hit = cw;
                break;
            }
        }
        if (!hit) break;
        cur = hit;
    }
    return cur->handle;
}

HWND WindowTree::enabledPopupOf(HWND owner) {
    // The topmost visible, enabled window that the owner owns, directly or
    // through owned windows: the modal dialog that keeps the owner disabled.
    for (HWND h : zorder_) {
        Window* w = find(h);
        if (!w || h == owner || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        // Climbs the chain of owners. If A owns B and B owns C, with A and B disabled, asking for
        // A finds C.
        for (Window* o = find(w->owner); o; o = find(o->owner))
            if (o->handle == owner) return h;
    }
    return 0;
}

}  // namespace layer::user
