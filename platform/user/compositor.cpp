#include "platform/user/compositor.h"

#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/user/window_manager.h"

namespace layer::user {

Compositor::Compositor(Parts& parts, int width, int height)
    : parts_(parts), bounds_{0, 0, width, height}, desktopWindows_(parts.host.desktopWindows()) {
    dirty_.add(bounds_);
}

std::unique_ptr<Surface> Compositor::surfaceFor(const Window& w, const Rect& rect) {
    const int width = std::max(1, rect.width());
    const int height = std::max(1, rect.height());
    // The window gives up its own claim first; otherwise a resize of the window that holds the
    // host's memory would be refused that memory by the next test.
    if (onHostMemory_ == w.handle) onHostMemory_ = 0;
    uint32_t* memory = onHostMemory_ || rect != bounds_ ? nullptr : parts_.host.screenMemory();
    if (!memory) return std::make_unique<Surface>(Surface::Uniform(width, height, 0));
    onHostMemory_ = w.handle;
    return std::make_unique<Surface>(Surface::Over(memory, width, height, 0));
}

void Compositor::structureChanged(const Rect& screenRect) {
    // The cursor is only marked for a recheck here; the mouse move itself comes later, from
    // noteWindowUnder().
    dirty_.add(screenRect.intersect(bounds_));
    parts_.cursor.recheck();
}

void Compositor::displayChanged(int width, int height) {
    // The host's memory is of the old size and goes when a window asks for
    // the new: the window that draws into it keeps its pixels in memory of
    // its own until then.
    if (Window* w = parts_.tree.find(onHostMemory_)) w->surface = std::make_unique<Surface>(*w->surface);
    onHostMemory_ = 0;
    bounds_ = {0, 0, width, height};
    screen_.reset();
    dirty_.add(bounds_);
}

HDC Compositor::getDC(Window& w, bool clientOnly) {
    Window* top = parts_.tree.topLevelOf(&w);
    if (!top || !top->surface) return 0;
    Rect topScreen = top->rect;
    Rect area = clientOnly ? parts_.tree.clientInScreen(w) : parts_.tree.windowInScreen(w);
    // Clip to every ancestor's client area.
    Rect clip = area;
    Window* p = w.isChild() ? parts_.tree.find(w.parent) : nullptr;
    while (p) {
        clip = clip.intersect(parts_.tree.clientInScreen(*p));
        p = p->isChild() ? parts_.tree.find(p->parent) : nullptr;
    }
    clip = clip.offset(-topScreen.left, -topScreen.top);
    HDC hdc = gdi::CreateSurfaceDC(top->surface.get(), area.left - topScreen.left, area.top - topScreen.top, clip);
    if (hdc) dcs_[hdc] = w.handle;
    return hdc;
}

void Compositor::releaseDC(HDC hdc) {
    if (dcs_.erase(hdc)) gdi::ReleaseSurfaceDC(hdc);
}

HWND Compositor::windowOf(HDC hdc) const {
    auto it = dcs_.find(hdc);
    return it == dcs_.end() ? 0 : it->second;
}

void Compositor::invalidate(Window& w, const Rect* r, bool erase) {
    Rect c = parts_.tree.clientRect(w);
    Rect add = r ? r->intersect(c) : c;
    if (add.empty()) return;
    w.update = w.update.unite(add);
    w.erase = w.erase || erase;
}

void Compositor::validate(Window& w, const Rect* r) {
    // The update area goes only when the rectangle holds all of it. With 0,0-100,100 pending,
    // validating 0,0-50,100 changes nothing.
    if (!r || r->unite(w.update) == *r) {
        w.update = {};
        w.erase = false;
    }
}

void Compositor::updateWindow(Window& w) {
    if (!w.update.empty() && parts_.tree.visible(w)) parts_.queue.send(w.handle, WM_PAINT, 0, 0);
    // Copied, and each handle looked up again, because a paint handler may create or destroy
    // children during the loop.
    std::vector<HWND> children = w.children;
    for (HWND c : children)
        if (Window* cw = parts_.tree.find(c)) updateWindow(*cw);
}

void Compositor::paintNonClient(Window& w) {
    if (!parts_.tree.visible(w)) return;
    parts_.queue.send(w.handle, WM_NCPAINT, 0, 0);
}

void Compositor::compose() {
    if (desktopWindows_) {
        composeDesktopWindows();
        return;
    }
    if (parts_.host.screenLost()) dirty_.add(bounds_);
    // The windows that show, top first; the desktop lies under them all.
    shown_.clear();
    for (HWND h : parts_.tree.topLevels()) {
        Window* w = parts_.tree.find(h);
        if (w && w->surface && (w->style & WS_VISIBLE)) shown_.push_back(w);
    }
    if (Window* desk = parts_.tree.find(parts_.tree.desktop()); desk && desk->surface) shown_.push_back(desk);
    // What a window wrote counts where no window above it covers it.
    for (size_t i = 0; i < shown_.size(); ++i) {
        Window& w = *shown_[i];
        w.surface->takeDirtyRects(written_);
        for (const Rect& written : written_) {
            seen_.assign(1, written.offset(w.rect.left, w.rect.top).intersect(bounds_));
            for (size_t above = 0; above < i && !seen_.empty(); ++above) {
                left_.clear();
                for (const Rect& r : seen_) SubtractRect(r, shown_[above]->rect, left_);
                seen_.swap(left_);
            }
            for (const Rect& r : seen_) dirty_.add(r);
        }
    }
    dirty_.take(changed_);
    if (changed_.empty() || shown_.empty()) return;
    // A window that covers the screen alone is the screen: its pixels are
    // shown as they are, and nothing is composed.
    const Window& top = *shown_.front();
    if (top.rect == bounds_) {
        screen_.reset();
        parts_.host.present(*top.surface, changed_);
        return;
    }
    if (!screen_) {
        screen_ = std::make_unique<Surface>(Surface::Unfilled(bounds_.width(), bounds_.height()));
        changed_.assign(1, bounds_);
    }
    // Each part comes from the topmost window there; what it leaves, from
    // the windows below.
    open_ = changed_;
    for (const Window* w : shown_) {
        left_.clear();
        for (const Rect& r : open_) {
            const Rect piece = r.intersect(w->rect);
            if (piece.empty()) {
                left_.push_back(r);
                continue;
            }
            for (int y = piece.top; y < piece.bottom; ++y) {
                const uint32_t* src = w->surface->row(y - w->rect.top) + (piece.left - w->rect.left);
                std::copy(src, src + piece.width(), screen_->row(y) + piece.left);
            }
            SubtractRect(r, w->rect, left_);
        }
        open_.swap(left_);
        if (open_.empty()) break;
    }
    parts_.host.present(*screen_, changed_);
}

void Compositor::composeDesktopWindows() {
    // Each window shows its own pixels on the desktop; there is no screen.
    dirty_.clear();
    for (HWND h : parts_.tree.topLevels()) {
        Window* w = parts_.tree.find(h);
        if (!w || !w->surface || !(w->style & WS_VISIBLE)) continue;
        Rect d = w->surface->takeDirty();
        if (std::find(unshown_.begin(), unshown_.end(), h) != unshown_.end()) d = w->surface->bounds();
        if (!d.empty()) parts_.host.presentWindow(h, *w->surface, d);
    }
    // Shown once their pixels are there, so that no empty window flashes up.
    std::vector<HWND> fresh;
    fresh.swap(unshown_);
    for (HWND h : fresh) {
        Window* w = parts_.tree.find(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        parts_.host.showWindow(h, true);
        if (h == parts_.focus.active()) parts_.host.activateWindow(h);
    }
}

void Compositor::topLevelCreated(const Window& w) {
    if (!desktopWindows_) return;
    DesktopWindow d;
    d.hwnd = w.handle;
    d.owner = w.owner;
    // Only windows with a caption are moved and activated by the user.
    d.kind = (w.style & WS_CAPTION) == WS_CAPTION ? DesktopWindow::Kind::Framed : DesktopWindow::Kind::Popup;
    d.rect = w.rect;
    d.title = cp932::ToUtf8(w.text);
    parts_.host.createWindow(d);
}

void Compositor::topLevelDestroyed(HWND hwnd) {
    // Needed with or without desktop windows: a claim left behind would keep the host's memory
    // from every later window.
    if (onHostMemory_ == hwnd) onHostMemory_ = 0;
    if (!desktopWindows_) return;
    std::erase(unshown_, hwnd);
    parts_.host.destroyWindow(hwnd);
}

void Compositor::topLevelShown(const Window& w, bool visible) {
    if (!desktopWindows_) return;
    // Removed first, so that showing twice leaves one entry and hiding cancels a show still
    // waiting.
    std::erase(unshown_, w.handle);
    if (visible)
        unshown_.push_back(w.handle);
    else
        parts_.host.showWindow(w.handle, false);
}

void Compositor::topLevelMoved(const Window& w) {
    if (desktopWindows_) parts_.host.moveWindow(w.handle, w.rect);
}

void Compositor::topLevelRetitled(const Window& w) {
    if (desktopWindows_) parts_.host.setWindowTitle(w.handle, cp932::ToUtf8(w.text));
}

void Compositor::topLevelActivated(HWND hwnd) {
    // A window not on the desktop yet is brought forward when it shows.
    if (!desktopWindows_ || std::find(unshown_.begin(), unshown_.end(), hwnd) != unshown_.end()) return;
    parts_.host.activateWindow(hwnd);
}

}  // namespace layer::user
