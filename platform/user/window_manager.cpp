#include "platform/user/window_manager.h"

#include <algorithm>
#include <cassert>

#include "platform/accounting.h"
#include "platform/kernel/codepage.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/spy.h"

namespace layer::user {

namespace {

WindowManager* g_current = nullptr;

constexpr int kCaptionHeight = 20;
constexpr int kDialogFrame = 4;
constexpr WORD MK_LBUTTON = 0x0001;
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr WORD MK_MBUTTON = 0x0010;
constexpr WORD HTCLIENT = 1;
constexpr WORD HTCAPTION = 2;
constexpr WORD HTSYSMENU = 3;
constexpr WORD HTERROR = static_cast<WORD>(-2);

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

}  // namespace

Window* FindWindow(HWND hwnd) { return WindowManager::current().find(hwnd); }

WindowManager& WindowManager::current() {
    assert(g_current != nullptr);
    return *g_current;
}

WindowManager::WindowManager(Host& host)
    : host_(host), screen_(host.screenWidth(), host.screenHeight()) {
    assert(g_current == nullptr);
    g_current = this;
    gdi::SetScreenSize(screen_.width(), screen_.height());
    windows_.resize(1);
    int x = 0;
    int y = 0;
    host_.initialCursor(&x, &y);
    cursorPos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    // The desktop: a window behind every other, the parent of none.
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
    desk->rect = {0, 0, screen_.width(), screen_.height()};
    desk->created = true;
    desk->surface = std::make_unique<Surface>(screen_.width(), screen_.height());
    windows_[desktop_] = std::move(desk);
    screenDirty_ = screen_.bounds();
    RegisterSystemClasses();
    lastUnderCursor_ = desktop_;
}

WindowManager::~WindowManager() {
    // What the program left behind stays counted: the counters tell of leaks.
    g_current = nullptr;
}

// ---- modules and classes -------------------------------------------------

HINSTANCE WindowManager::loadModule(const ModuleResources& resources) {
    HINSTANCE h = static_cast<HINSTANCE>(0x1000 + modules_.size() * 0x10);
    modules_.push_back({h, &resources});
    return h;
}

const ModuleResources* WindowManager::resources(HINSTANCE instance) const {
    for (const ProgramModule& m : modules_)
        if (m.handle == instance) return m.resources;
    return modules_.empty() ? nullptr : modules_.front().resources;
}

ATOM WindowManager::registerClass(const WNDCLASS& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return 0;
    std::string key = Upper(wc.lpszClassName);
    if (classes_.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    cls->windowExtra = std::max(0, wc.cbWndExtra);
    classes_.emplace(key, std::move(cls));
    return static_cast<ATOM>(0xC000 + classes_.size());
}

bool WindowManager::unregisterClass(const std::string& name) { return classes_.erase(Upper(name)) > 0; }

const WindowClass* WindowManager::findClass(const std::string& name) const {
    auto it = classes_.find(Upper(name));
    return it == classes_.end() ? nullptr : it->second.get();
}

// ---- windows --------------------------------------------------------------

HWND WindowManager::allocHandle() {
    // Handles cycle through the table before one is used again, so a stale
    // handle stays invalid for as long as possible.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HWND h = nextHandle_;
        nextHandle_ = static_cast<HWND>(nextHandle_ >= 0x7FFF ? 1 : nextHandle_ + 1);
        if (h >= windows_.size()) windows_.resize(h + 1);
        if (!windows_[h]) return h;
    }
    return 0;
}

Window* WindowManager::find(HWND hwnd) {
    if (hwnd == 0 || hwnd >= windows_.size()) return nullptr;
    Window* w = windows_[hwnd].get();
    return w;
}

Window* WindowManager::topLevelOf(Window* w) {
    while (w && (w->style & WS_CHILD)) w = find(w->parent);
    return w;
}

bool WindowManager::visible(const Window& w) {
    const Window* p = &w;
    while (p) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (!(p->style & WS_CHILD)) return true;
        p = find(p->parent);
    }
    return false;
}

bool WindowManager::enabledChain(Window& w) {
    Window* p = &w;
    while (p) {
        if (p->style & WS_DISABLED) return false;
        if (!(p->style & WS_CHILD)) return true;
        p = find(p->parent);
    }
    return false;
}

Rect WindowManager::insets(const Window& w) const {
    int frame = 0;
    if ((w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_DLGFRAME) || (w.style & WS_THICKFRAME))
        frame = kDialogFrame;
    else if (w.style & WS_BORDER)
        frame = 1;
    int caption = (w.style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
    return {frame, frame + caption, frame, frame};
}

Rect WindowManager::clientRect(const Window& w) const {
    Rect in = insets(w);
    int width = std::max(0, w.rect.width() - in.left - in.right);
    int height = std::max(0, w.rect.height() - in.top - in.bottom);
    return {0, 0, width, height};
}

Rect WindowManager::windowInScreen(Window& w) {
    Rect r = w.rect;
    Window* p = (w.style & WS_CHILD) ? find(w.parent) : nullptr;
    while (p) {
        Rect in = insets(*p);
        r = r.offset(p->rect.left + in.left, p->rect.top + in.top);
        p = (p->style & WS_CHILD) ? find(p->parent) : nullptr;
    }
    return r;
}

Rect WindowManager::clientInScreen(Window& w) {
    Rect r = windowInScreen(w);
    Rect in = insets(w);
    Rect c = clientRect(w);
    return c.offset(r.left + in.left, r.top + in.top);
}

HWND WindowManager::createWindow(DWORD exStyle, const WindowClass& cls, LPCSTR name, DWORD style, Rect rect,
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
        w.owner = top && top->handle != desktop_ ? top->handle : 0;
        // Owned windows of a topmost window are topmost as well.
        Window* o = find(w.owner);
        if (o && (o->exStyle & WS_EX_TOPMOST)) w.exStyle |= WS_EX_TOPMOST;
        w.surface = std::make_unique<Surface>(std::max(1, rect.width()), std::max(1, rect.height()));
    }
    windows_[h] = std::move(owned);
    Accounting::instance().created(Resource::Window);
    link(w);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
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
    if (!send(h, WM_NCCREATE, 0, lp) || send(h, WM_CREATE, 0, lp) == -1) {
        destroyWindow(h);
        return 0;
    }
    Window* made = find(h);
    if (!made) return 0;
    made->created = true;
    if (made->style & WS_VISIBLE) {
        made->style &= ~WS_VISIBLE;
        show(*made, true);
    }
    return h;
}

void WindowManager::link(Window& w) {
    if (w.style & WS_CHILD) {
        // Children keep creation order; the dialog manager walks them as the tab order.
        find(w.parent)->children.push_back(w.handle);
        return;
    }
    raise(w);
}

void WindowManager::unlink(Window& w) {
    if (w.style & WS_CHILD) {
        if (Window* p = find(w.parent)) std::erase(p->children, w.handle);
    } else {
        std::erase(zorder_, w.handle);
    }
}

bool WindowManager::inTopBand(const Window& w) const { return w.exStyle & WS_EX_TOPMOST; }

void WindowManager::raise(Window& w) {
    std::erase(zorder_, w.handle);
    // Topmost windows stay above all others; within a band the raised window goes first.
    auto pos = zorder_.begin();
    if (!inTopBand(w)) {
        while (pos != zorder_.end() && inTopBand(*find(*pos))) ++pos;
    }
    zorder_.insert(pos, w.handle);
    bringOwnedAbove(w.handle);
    if (visible(w)) structureChanged(w.rect);
}

void WindowManager::bringOwnedAbove(HWND owner) {
    // Owned windows always stay above their owner.
    std::vector<HWND> owned;
    for (HWND h : zorder_)
        if (find(h)->owner == owner) owned.push_back(h);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        std::erase(zorder_, *it);
        auto pos = std::find(zorder_.begin(), zorder_.end(), owner);
        zorder_.insert(pos, *it);
    }
}

bool WindowManager::destroyWindow(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || hwnd == desktop_) return false;
    if (w->destroying) return true;
    // Owned popups go first.
    if (!(w->style & WS_CHILD)) {
        std::vector<HWND> owned;
        for (HWND h : zorder_)
            if (find(h)->owner == hwnd) owned.push_back(h);
        for (HWND h : owned) destroyWindow(h);
    }
    w = find(hwnd);
    if (!w) return true;
    bool wasVisible = visible(*w);
    if (wasVisible) {
        w->style &= ~WS_VISIBLE;
        structureChanged(windowInScreen(*w));
    }
    if (hwnd == active_) activateNextAfter(hwnd);
    destroyTree(hwnd);
    return true;
}

void WindowManager::destroyTree(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->destroying) return;
    w->destroying = true;
    send(hwnd, WM_DESTROY, 0, 0);
    w = find(hwnd);
    std::vector<HWND> children = w ? w->children : std::vector<HWND>{};
    for (HWND c : children) destroyTree(c);
    send(hwnd, WM_NCDESTROY, 0, 0);
    w = find(hwnd);
    if (!w) return;
    if (focus_ == hwnd) focus_ = 0;
    if (capture_ == hwnd) capture_ = 0;
    if (active_ == hwnd) active_ = 0;
    if (lastUnderCursor_ == hwnd) lastUnderCursor_ = 0;
    std::vector<UINT> ids;
    for (const Timer& t : timers_)
        if (t.hwnd == hwnd) ids.push_back(t.id);
    for (UINT id : ids) killTimer(hwnd, id);
    unlink(*w);
    windows_[hwnd].reset();
    Accounting::instance().destroyed(Resource::Window);
    checkUnderCursor_ = true;
}

void WindowManager::show(Window& w, bool makeVisible) {
    bool was = (w.style & WS_VISIBLE) != 0;
    if (was == makeVisible) return;
    send(w.handle, WM_SHOWWINDOW, makeVisible, 0);
    if (makeVisible) {
        w.style |= WS_VISIBLE;
        if (visible(w)) {
            if (!(w.style & WS_CHILD)) paintNonClient(w);
            invalidate(w, nullptr, true);
            std::vector<HWND> stack = w.children;
            while (!stack.empty()) {
                Window* c = find(stack.back());
                stack.pop_back();
                if (!c) continue;
                invalidate(*c, nullptr, true);
                stack.insert(stack.end(), c->children.begin(), c->children.end());
            }
            if (w.style & WS_CHILD) paintNonClient(w);
            structureChanged(windowInScreen(w));
        }
        if (!(w.style & WS_CHILD) && !(w.style & WS_DISABLED) && hostHasFocus_) activate(w.handle);
    } else {
        Rect r = windowInScreen(w);
        w.style &= ~WS_VISIBLE;
        if (w.style & WS_CHILD) {
            if (Window* p = find(w.parent)) {
                Rect pr = r;
                Rect pc = clientInScreen(*p);
                pr = pr.offset(-pc.left, -pc.top);
                invalidate(*p, nullptr, true);
                (void)pr;
            }
        }
        structureChanged(r);
        if (w.handle == active_) activateNextAfter(w.handle);
        if (focus_ && (focus_ == w.handle)) focus_ = 0;
    }
}

void WindowManager::enable(Window& w, bool en) {
    bool was = !(w.style & WS_DISABLED);
    if (was == en) return;
    if (en)
        w.style &= ~WS_DISABLED;
    else
        w.style |= WS_DISABLED;
    send(w.handle, WM_ENABLE, en, 0);
    if (!en && focus_ == w.handle) setFocus(0);
    if (w.style & WS_CHILD) invalidate(w, nullptr, true);
}

void WindowManager::move(Window& w, Rect rect, bool repaint) {
    Rect before = windowInScreen(w);
    bool sized = rect.width() != w.rect.width() || rect.height() != w.rect.height();
    w.rect = rect;
    if (!(w.style & WS_CHILD) && sized) {
        w.surface = std::make_unique<Surface>(std::max(1, rect.width()), std::max(1, rect.height()));
        paintNonClient(w);
        invalidate(w, nullptr, true);
        for (HWND c : w.children)
            if (Window* cw = find(c)) invalidate(*cw, nullptr, true);
    } else if (w.style & WS_CHILD) {
        if (repaint) {
            if (Window* p = find(w.parent)) invalidate(*p, nullptr, true);
            invalidate(w, nullptr, true);
        }
    } else if (repaint) {
        invalidate(w, nullptr, true);
    }
    if (visible(w)) {
        structureChanged(before);
        structureChanged(windowInScreen(w));
    }
    Rect c = clientRect(w);
    send(w.handle, WM_MOVE, 0, PointParam(rect.left, rect.top));
    if (sized) send(w.handle, WM_SIZE, 0, PointParam(c.width(), c.height()));
}

void WindowManager::setText(Window& w, std::string text) {
    w.text = std::move(text);
    if (!(w.style & WS_CHILD) && visible(w)) paintNonClient(w);
}

HWND WindowManager::windowFromPoint(int x, int y) {
    for (HWND h : zorder_) {
        Window* w = find(h);
        if (!w || !(w->style & WS_VISIBLE) || !w->rect.contains(x, y)) continue;
        // Descend to the deepest visible child under the point.
        Window* cur = w;
        for (;;) {
            Rect client = clientInScreen(*cur);
            if (!client.contains(x, y)) break;
            Window* hit = nullptr;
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
    return desktop_;
}

void WindowManager::structureChanged(const Rect& screenRect) {
    screenDirty_ = screenDirty_.unite(screenRect.intersect(screen_.bounds()));
    checkUnderCursor_ = true;
}

// ---- painting -------------------------------------------------------------

HDC WindowManager::getDC(Window& w, bool clientOnly) {
    Window* top = topLevelOf(&w);
    if (!top || !top->surface) return 0;
    Rect topScreen = top->rect;
    Rect area = clientOnly ? clientInScreen(w) : windowInScreen(w);
    // Clip to every ancestor's client area.
    Rect clip = area;
    Window* p = (w.style & WS_CHILD) ? find(w.parent) : nullptr;
    while (p) {
        clip = clip.intersect(clientInScreen(*p));
        p = (p->style & WS_CHILD) ? find(p->parent) : nullptr;
    }
    clip = clip.offset(-topScreen.left, -topScreen.top);
    HDC hdc = gdi::CreateSurfaceDC(top->surface.get(), area.left - topScreen.left, area.top - topScreen.top, clip);
    if (hdc) dcs_[hdc] = w.handle;
    return hdc;
}

void WindowManager::releaseDC(HDC hdc) {
    if (dcs_.erase(hdc)) gdi::ReleaseSurfaceDC(hdc);
}

void WindowManager::invalidate(Window& w, const Rect* r, bool erase) {
    Rect c = clientRect(w);
    Rect add = r ? r->intersect(c) : c;
    if (add.empty()) return;
    w.update = w.update.unite(add);
    w.erase = w.erase || erase;
}

void WindowManager::validate(Window& w, const Rect* r) {
    if (!r || r->unite(w.update) == *r) {
        w.update = {};
        w.erase = false;
    }
}

void WindowManager::updateWindow(Window& w) {
    if (!w.update.empty() && visible(w)) send(w.handle, WM_PAINT, 0, 0);
    std::vector<HWND> children = w.children;
    for (HWND c : children)
        if (Window* cw = find(c)) updateWindow(*cw);
}

void WindowManager::paintNonClient(Window& w) {
    if (!visible(w)) return;
    send(w.handle, WM_NCPAINT, 0, 0);
}

void WindowManager::compose() {
    std::vector<HWND> all = zorder_;
    all.push_back(desktop_);
    for (HWND h : all) {
        Window* w = find(h);
        if (!w || !w->surface || !(w->style & WS_VISIBLE)) continue;
        Rect d = w->surface->takeDirty();
        if (!d.empty()) screenDirty_ = screenDirty_.unite(d.offset(w->rect.left, w->rect.top));
    }
    Rect dirty = screenDirty_.intersect(screen_.bounds());
    screenDirty_ = {};
    if (dirty.empty()) return;
    // The desktop first, then the windows from the bottom up.
    std::vector<HWND> order(zorder_.rbegin(), zorder_.rend());
    order.insert(order.begin(), desktop_);
    for (HWND h : order) {
        Window* w = find(h);
        if (!w || !w->surface || !(w->style & WS_VISIBLE)) continue;
        Rect r = w->rect.intersect(dirty);
        if (r.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* src = w->surface->row(y - w->rect.top) + (r.left - w->rect.left);
            std::copy(src, src + r.width(), screen_.row(y) + r.left);
        }
    }
    host_.present(screen_, dirty);
}

// ---- messages -------------------------------------------------------------

LRESULT WindowManager::send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (!w || !w->proc) return 0;
    SpyMessage(host_.now(), hwnd, w->cls->name.c_str(), message, wParam, lParam);
    return w->proc(hwnd, message, wParam, lParam);
}

bool WindowManager::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !find(hwnd)) return false;
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(host_.now()), cursorPos_};
    posted_.push_back(m);
    return true;
}

void WindowManager::postQuit(int code) { quit_ = code; }

bool WindowManager::matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) const {
    if (filter != 0 && m.hwnd != filter) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

void WindowManager::pollHost() {
    while (!ended_) {
        std::optional<HostEvent> e = host_.wait(host_.now());
        if (!e) break;
        handleHostEvent(*e);
    }
}

void WindowManager::waitHost(std::optional<uint64_t> deadline) {
    if (ended_) return;
    std::optional<HostEvent> e = host_.wait(deadline);
    if (e) handleHostEvent(*e);
}

std::optional<uint64_t> WindowManager::nextTimerDue() const {
    std::optional<uint64_t> due;
    for (const Timer& t : timers_)
        if (!due || t.due < *due) due = t.due;
    return due;
}

bool WindowManager::findPaint(HWND hwnd, MSG* msg) {
    Window* w = find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (!w->update.empty()) {
        *msg = MSG{hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(host_.now()), cursorPos_};
        return true;
    }
    for (HWND c : w->children)
        if (findPaint(c, msg)) return true;
    return false;
}

bool WindowManager::getMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait) {
    bool polled = false;
    for (;;) {
        if (checkUnderCursor_) noteWindowUnderCursor();
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            if (!matches(*it, filter, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) posted_.erase(it);
            return true;
        }
        if (quit_ && filter == 0) {
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(*quit_), 0, static_cast<DWORD>(host_.now()), cursorPos_};
            if (remove) quit_.reset();
            return true;
        }
        for (auto it = input_.begin(); it != input_.end(); ++it) {
            if (!matches(*it, filter, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) input_.erase(it);
            return true;
        }
        for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it) {
            MSG m;
            if (findPaint(*it, &m) && matches(m, filter, filterMin, filterMax)) {
                *msg = m;
                return true;
            }
        }
        uint64_t now = host_.now();
        for (Timer& t : timers_) {
            if (t.due > now) continue;
            MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), cursorPos_};
            if (!matches(m, filter, filterMin, filterMax)) continue;
            if (remove) {
                // Ticks fall at multiples of the period; a late one is not repeated.
                uint64_t periods = (now - t.start) / t.period + 1;
                t.due = t.start + periods * t.period;
            }
            *msg = m;
            return true;
        }
        if (!wait) {
            if (!polled) {
                polled = true;
                pollHost();
                continue;
            }
            compose();
            return false;
        }
        if (ended_ && !quit_) quit_ = 0;
        if (quit_) continue;
        // Nothing to do: sleep in the host until the next input or timer.
        // Input due with a timer comes first, the host hands it out before
        // it lets the deadline pass.
        compose();
        waitHost(nextTimerDue());
    }
}

LRESULT WindowManager::dispatch(const MSG& msg) {
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    if (!find(msg.hwnd)) return 0;
    LRESULT r = send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message == WM_PAINT) {
        // A window procedure that did not paint still gets its area validated.
        if (Window* w = find(msg.hwnd)) validate(*w, nullptr);
    }
    return r;
}

bool WindowManager::translate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // Typed text arrives from the host as characters; only the keys that
    // produce control characters are turned into WM_CHAR here.
    BYTE c = 0;
    switch (msg.wParam) {
        case VK_BACK: c = 8; break;
        case VK_TAB: c = 9; break;
        case VK_RETURN: c = 13; break;
        case VK_ESCAPE: c = 27; break;
        default: return false;
    }
    UINT m = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    input_.push_front(MSG{msg.hwnd, m, c, msg.lParam, msg.time, msg.pt});
    return true;
}

// ---- input -----------------------------------------------------------------

void WindowManager::postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    input_.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(host_.now()), cursorPos_});
}

WORD WindowManager::mouseKeyFlags() const {
    WORD f = 0;
    if (keys_[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (keys_[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (keys_[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (keys_[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (keys_[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

void WindowManager::handleHostEvent(const HostEvent& e) {
    switch (e.type) {
        case HostEvent::Type::MouseMove: {
            int x = std::clamp(e.x, 0, screen_.width() - 1);
            int y = std::clamp(e.y, 0, screen_.height() - 1);
            if (x == cursorPos_.x && y == cursorPos_.y) return;
            cursorPos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            mouseEvent(WM_MOUSEMOVE, x, y);
            return;
        }
        case HostEvent::Type::ButtonDown:
        case HostEvent::Type::ButtonUp: {
            bool down = e.type == HostEvent::Type::ButtonDown;
            int x = std::clamp(e.x, 0, screen_.width() - 1);
            int y = std::clamp(e.y, 0, screen_.height() - 1);
            if (x != cursorPos_.x || y != cursorPos_.y) {
                cursorPos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
                mouseEvent(WM_MOUSEMOVE, x, y);
            }
            WORD vk = e.button == MouseButton::Left ? VK_LBUTTON : e.button == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
            keys_[vk] = down ? 0x80 : 0;
            UINT base = e.button == MouseButton::Left ? WM_LBUTTONDOWN
                        : e.button == MouseButton::Right ? WM_RBUTTONDOWN
                                                          : WM_MBUTTONDOWN;
            mouseEvent(down ? base : base + 1, x, y);
            return;
        }
        case HostEvent::Type::KeyDown: keyEvent(e.vk, true); return;
        case HostEvent::Type::KeyUp: keyEvent(e.vk, false); return;
        case HostEvent::Type::Text: {
            // The text of a key belongs to the window that got the key, even
            // when the key has moved the focus before the host's text came.
            HWND target = typingKey_ && find(typingTarget_) ? typingTarget_ : focus_ ? focus_ : active_;
            if (!target) return;
            // Text becomes WM_CHAR bytes in Shift-JIS, lead byte first.
            for (char c : cp932::FromUtf8(e.text)) postInput(target, WM_CHAR, static_cast<BYTE>(c), 1);
            return;
        }
        case HostEvent::Type::Close:
            if (active_) post(active_, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case HostEvent::Type::FocusLost: {
            hostHasFocus_ = false;
            HWND a = active_;
            if (!a) return;
            // Another program took over: the active window is told, whether it
            // likes it or not.
            send(a, WM_NCACTIVATE, FALSE, 0);
            send(a, WM_ACTIVATE, WA_INACTIVE, 0);
            send(a, WM_ACTIVATEAPP, FALSE, 0);
            return;
        }
        case HostEvent::Type::FocusGained: {
            hostHasFocus_ = true;
            HWND a = active_;
            if (!a) return;
            send(a, WM_ACTIVATEAPP, TRUE, 0);
            send(a, WM_NCACTIVATE, TRUE, 0);
            send(a, WM_ACTIVATE, WA_ACTIVE, 0);
            return;
        }
        case HostEvent::Type::End:
            ended_ = true;
            return;
    }
}

void WindowManager::mouseEvent(UINT message, int x, int y) {
    HWND target = capture_ ? capture_ : windowFromPoint(x, y);
    Window* w = find(target);
    if (!w || target == desktop_) return;
    if (!capture_) {
        WORD hit = HTCLIENT;
        if (!clientInScreen(*w).contains(x, y)) {
            Rect ws = windowInScreen(*w);
            hit = (y < ws.top + insets(*w).top && !(w->style & WS_CHILD)) ? HTCAPTION : HTERROR;
            if (hit == HTCAPTION && (w->style & WS_SYSMENU) && x < ws.left + insets(*w).left + kCaptionHeight)
                hit = HTSYSMENU;
        }
        if (!enabledChain(*w)) {
            // A disabled window takes no input but still says what the
            // cursor looks like over it.
            send(target, WM_SETCURSOR, target, MAKELPARAM(HTERROR, static_cast<WORD>(message)));
            if (message != WM_MOUSEMOVE) MessageBeep(0);
            return;
        }
        send(target, WM_SETCURSOR, target, MAKELPARAM(hit, static_cast<WORD>(message)));
        if (hit != HTCLIENT) {
            if (message == WM_LBUTTONDOWN) {
                Window* top = topLevelOf(w);
                if (top && top->handle != active_) activate(top->handle);
                if (hit == HTSYSMENU) post(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return;
        }
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
            Window* top = topLevelOf(w);
            if (top && top->handle != active_) activate(top->handle);
        }
    }
    Rect c = clientInScreen(*w);
    postInput(target, message, mouseKeyFlags(), PointParam(x - c.left, y - c.top));
}

void WindowManager::keyEvent(WORD vk, bool down) {
    bool wasDown = keys_[vk] & 0x80;
    if (down)
        keys_[vk] = static_cast<uint8_t>(0x80 | (wasDown ? keys_[vk] & 1 : (keys_[vk] ^ 1) & 1));
    else
        keys_[vk] &= 1;
    HWND target = focus_ ? focus_ : active_;
    if (down) {
        typingKey_ = vk;
        typingTarget_ = target;
    } else if (vk == typingKey_) {
        typingKey_ = 0;
    }
    if (!target) return;
    bool alt = keys_[VK_MENU] & 0x80;
    // Keys with Alt down, and Alt itself, are system keys; so is any key
    // while no window has the focus.
    bool sys = alt || vk == VK_MENU || focus_ == 0;
    if (vk == VK_MENU && !down) sys = true;
    LPARAM lp = 1;
    if (alt) lp |= KF_ALTDOWN_LPARAM;
    if (!down) lp |= KF_UP_LPARAM;
    else if (wasDown) lp |= 0x40000000;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    postInput(target, message, vk, lp);
}

void WindowManager::noteWindowUnderCursor() {
    checkUnderCursor_ = false;
    HWND under = windowFromPoint(cursorPos_.x, cursorPos_.y);
    if (under == lastUnderCursor_) return;
    lastUnderCursor_ = under;
    // A window that appears under the cursor gets a mouse move, as if the
    // cursor had moved onto it.
    if (!capture_) mouseEvent(WM_MOUSEMOVE, cursorPos_.x, cursorPos_.y);
}

// ---- timers ------------------------------------------------------------------

UINT WindowManager::setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc) {
    if (hwnd != 0 && !find(hwnd)) return 0;
    if (period == 0) period = 1;
    uint64_t now = host_.now();
    for (Timer& t : timers_) {
        if (hwnd != 0 && t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, period, proc, now, now + period};
            return id ? id : 1;
        }
    }
    if (!Accounting::instance().allow(Resource::Timer)) return 0;
    if (hwnd == 0) {
        // A timer without a window gets an identifier of its own.
        id = 1;
        for (const Timer& t : timers_)
            if (t.hwnd == 0 && t.id >= id) id = static_cast<UINT>(t.id + 1);
    }
    timers_.push_back(Timer{hwnd, id, period, proc, now, now + period});
    Accounting::instance().created(Resource::Timer);
    return id ? id : 1;
}

bool WindowManager::killTimer(HWND hwnd, UINT id) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    Accounting::instance().destroyed(Resource::Timer);
    // A tick already taken from the queue is gone with the timer.
    return true;
}

// ---- hooks -------------------------------------------------------------------

HHOOK WindowManager::setMessageFilter(HOOKPROC proc) {
    HHOOK previous = filters_.empty() ? 0 : reinterpret_cast<HHOOK>(filters_.front());
    filters_.insert(filters_.begin(), proc);
    return previous;
}

bool WindowManager::removeMessageFilter(HOOKPROC proc) {
    auto it = std::find(filters_.begin(), filters_.end(), proc);
    if (it == filters_.end()) return false;
    filters_.erase(it);
    return true;
}

LRESULT WindowManager::callNextFilter(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
    if (!next || *next == 0) return 0;
    HOOKPROC proc = reinterpret_cast<HOOKPROC>(*next);
    if (std::find(filters_.begin(), filters_.end(), proc) == filters_.end()) return 0;
    return proc(code, wParam, lParam);
}

bool WindowManager::callMessageFilter(MSG* msg, int code) {
    if (filters_.empty()) return false;
    return filters_.front()(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

// ---- focus and activation ------------------------------------------------------

HWND WindowManager::setFocus(HWND hwnd) {
    HWND old = focus_;
    if (hwnd == old) return old;
    Window* w = find(hwnd);
    if (hwnd != 0 && !w) return 0;
    if (w) {
        Window* top = topLevelOf(w);
        if (top && top->handle != active_) activate(top->handle);
        w = find(hwnd);
        if (!w) return 0;
        // The activation may have given this window the focus already.
        if (focus_ == hwnd) return find(old) ? old : 0;
    }
    HWND losing = focus_;
    if (losing && find(losing)) send(losing, WM_KILLFOCUS, hwnd, 0);
    focus_ = hwnd;
    if (hwnd && find(hwnd)) send(hwnd, WM_SETFOCUS, losing, 0);
    return find(old) ? old : 0;
}

HWND WindowManager::activate(HWND hwnd) {
    HWND old = active_;
    if (hwnd == old) return old;
    Window* w = find(hwnd);
    if (hwnd != 0 && (!w || (w->style & WS_CHILD))) return 0;
    if (old && find(old)) {
        // The window losing activation may refuse.
        if (send(old, WM_NCACTIVATE, FALSE, 0) == 0 && find(old) && visible(*find(old))) return old;
        send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    active_ = hwnd;
    if (focus_ && find(focus_) && topLevelOf(find(focus_)) && topLevelOf(find(focus_))->handle == old) {
        HWND f = focus_;
        focus_ = 0;
        send(f, WM_KILLFOCUS, 0, 0);
    }
    w = find(hwnd);
    if (w) {
        raise(*w);
        send(hwnd, WM_NCACTIVATE, TRUE, 0);
        send(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, 0));
    }
    return find(old) ? old : 0;
}

void WindowManager::activateNextAfter(HWND gone) {
    Window* g = find(gone);
    HWND next = 0;
    if (g && g->owner) {
        Window* o = find(g->owner);
        if (o && visible(*o) && !(o->style & WS_DISABLED)) next = o->handle;
    }
    if (!next) {
        for (HWND h : zorder_) {
            Window* w = find(h);
            if (h != gone && w && visible(*w) && !(w->style & WS_DISABLED)) {
                next = h;
                break;
            }
        }
    }
    // The control losing the focus hears of it, as when any window is deactivated.
    auto dropFocus = [&] {
        if (focus_ && find(focus_) && topLevelOf(find(focus_)) && topLevelOf(find(focus_))->handle == gone) {
            HWND f = focus_;
            focus_ = 0;
            send(f, WM_KILLFOCUS, 0, 0);
        }
    };
    if (!next) {
        if (active_ == gone) {
            send(gone, WM_NCACTIVATE, FALSE, 0);
            send(gone, WM_ACTIVATE, WA_INACTIVE, 0);
            active_ = 0;
            dropFocus();
        }
        return;
    }
    // The window going away cannot keep the activation.
    HWND old = active_;
    active_ = 0;
    if (old && find(old)) {
        send(old, WM_NCACTIVATE, FALSE, 0);
        send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(next, 0));
    }
    dropFocus();
    active_ = next;
    Window* n = find(next);
    raise(*n);
    send(next, WM_NCACTIVATE, TRUE, 0);
    send(next, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, 0));
}

HWND WindowManager::setCapture(HWND hwnd) {
    HWND old = capture_;
    capture_ = find(hwnd) ? hwnd : 0;
    return old;
}

int16_t WindowManager::keyState(int vk) const {
    if (vk < 0 || vk > 255) return 0;
    uint8_t k = keys_[vk];
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

// ---- cursor ---------------------------------------------------------------------

HCURSOR WindowManager::setCursor(HCURSOR cursor) {
    HCURSOR old = cursor_;
    cursor_ = cursor;
    updateCursorVisibility();
    return old;
}

int WindowManager::showCursor(bool show) {
    cursorShowCount_ += show ? 1 : -1;
    updateCursorVisibility();
    return cursorShowCount_;
}

void WindowManager::updateCursorVisibility() {
    bool shown = cursor_ != 0 && cursorShowCount_ >= 0;
    if (shown == cursorShownOnHost_) return;
    cursorShownOnHost_ = shown;
    host_.setCursorVisible(shown);
}

void WindowManager::setCursorPos(int x, int y) {
    x = std::clamp(x, 0, screen_.width() - 1);
    y = std::clamp(y, 0, screen_.height() - 1);
    if (x == cursorPos_.x && y == cursorPos_.y) return;
    cursorPos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    host_.warpCursor(x, y);
    mouseEvent(WM_MOUSEMOVE, x, y);
}

HCURSOR WindowManager::loadCursor(HINSTANCE instance, WORD id) {
    // Cursor handles are the resource numbers themselves, with the system's
    // own cursors in the high range; shapes are the host's business.
    (void)instance;
    return id;
}

UINT WindowManager::registerMessage(const std::string& name) {
    if (name.empty()) return 0;
    std::string key = Upper(name);
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    if (nextRegistered_ == 0xFFFF) return 0;
    UINT id = nextRegistered_++;
    registered_.emplace(key, id);
    return id;
}

bool WindowManager::enableTextInput(bool enable) {
    bool previous = textInput_;
    textInput_ = enable;
    host_.setTextInput(enable);
    return previous;
}

}  // namespace layer::user
