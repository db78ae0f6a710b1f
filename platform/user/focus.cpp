#include "platform/user/focus.h"

#include "platform/user/window_manager.h"

namespace layer::user {

HWND Focus::setFocus(HWND hwnd) {
    HWND old = focus_;
    if (hwnd == old) return old;
    Window* w = parts_.tree.find(hwnd);
    if (hwnd != 0 && !w) return 0;
    if (w) {
        Window* top = parts_.tree.topLevelOf(w);
        if (top && top->handle != active_) activate(top->handle);
        w = parts_.tree.find(hwnd);
        if (!w) return 0;
        // The activation may have given this window the focus already.
        if (focus_ == hwnd) return parts_.tree.find(old) ? old : 0;
    }
    HWND losing = focus_;
    if (losing && parts_.tree.find(losing)) parts_.queue.send(losing, WM_KILLFOCUS, hwnd, 0);
    focus_ = hwnd;
    if (hwnd && parts_.tree.find(hwnd)) parts_.queue.send(hwnd, WM_SETFOCUS, losing, 0);
    return parts_.tree.find(old) ? old : 0;
}

HWND Focus::activate(HWND hwnd) {
    HWND old = active_;
    if (hwnd == old) return old;
    Window* w = parts_.tree.find(hwnd);
    if (hwnd != 0 && (!w || w->isChild())) return 0;
    if (old && parts_.tree.find(old)) {
        // The window losing activation may refuse.
        if (parts_.queue.send(old, WM_NCACTIVATE, FALSE, 0) == 0 && parts_.tree.find(old) &&
            parts_.tree.visible(*parts_.tree.find(old)))
            return old;
        parts_.queue.send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    active_ = hwnd;
    if (focus_ && parts_.tree.find(focus_) && parts_.tree.topLevelOf(parts_.tree.find(focus_)) &&
        parts_.tree.topLevelOf(parts_.tree.find(focus_))->handle == old) {
        HWND f = focus_;
        focus_ = 0;
        parts_.queue.send(f, WM_KILLFOCUS, 0, 0);
    }
    w = parts_.tree.find(hwnd);
    if (w) {
        parts_.tree.raise(*w);
        parts_.compositor.topLevelActivated(hwnd);
        parts_.queue.send(hwnd, WM_NCACTIVATE, TRUE, 0);
        parts_.queue.send(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, 0));
    }
    return parts_.tree.find(old) ? old : 0;
}

void Focus::activateNextAfter(HWND gone) {
    Window* g = parts_.tree.find(gone);
    HWND next = 0;
    if (g && g->owner) {
        Window* o = parts_.tree.find(g->owner);
        if (o && parts_.tree.visible(*o) && !(o->style & WS_DISABLED)) next = o->handle;
    }
    if (!next) {
        for (HWND h : parts_.tree.topLevels()) {
            Window* w = parts_.tree.find(h);
            if (h != gone && w && parts_.tree.visible(*w) && !(w->style & WS_DISABLED)) {
                next = h;
                break;
            }
        }
    }
    // The control losing the focus hears of it, as when any window is deactivated.
    auto dropFocus = [&] {
        if (focus_ && parts_.tree.find(focus_) && parts_.tree.topLevelOf(parts_.tree.find(focus_)) &&
            parts_.tree.topLevelOf(parts_.tree.find(focus_))->handle == gone) {
            HWND f = focus_;
            focus_ = 0;
            parts_.queue.send(f, WM_KILLFOCUS, 0, 0);
        }
    };
    if (!next) {
        if (active_ == gone) {
            parts_.queue.send(gone, WM_NCACTIVATE, FALSE, 0);
            parts_.queue.send(gone, WM_ACTIVATE, WA_INACTIVE, 0);
            active_ = 0;
            dropFocus();
        }
        return;
    }
    // The window going away cannot keep the activation.
    HWND old = active_;
    active_ = 0;
    if (old && parts_.tree.find(old)) {
        parts_.queue.send(old, WM_NCACTIVATE, FALSE, 0);
        parts_.queue.send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(next, 0));
    }
    dropFocus();
    active_ = next;
    Window* n = parts_.tree.find(next);
    parts_.tree.raise(*n);
    parts_.compositor.topLevelActivated(next);
    parts_.queue.send(next, WM_NCACTIVATE, TRUE, 0);
    parts_.queue.send(next, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, 0));
}

HWND Focus::setCapture(HWND hwnd) {
    HWND old = capture_;
    capture_ = parts_.tree.find(hwnd) ? hwnd : 0;
    return old;
}

void Focus::dropFocusOf(HWND hwnd) {
    if (focus_ && focus_ == hwnd) focus_ = 0;
}

void Focus::forget(HWND hwnd) {
    if (focus_ == hwnd) focus_ = 0;
    if (capture_ == hwnd) capture_ = 0;
    if (active_ == hwnd) active_ = 0;
}

void Focus::hostFocusLost() {
    hostHasFocus_ = false;
    // What holds the mouse (a menu, a move, a dropped list) lets go.
    if (capture_) parts_.queue.post(capture_, WM_CANCELMODE, 0, 0);
    HWND a = active_;
    if (!a) return;
    // Another program took over: the active window is told, whether it
    // likes it or not.
    parts_.queue.send(a, WM_NCACTIVATE, FALSE, 0);
    parts_.queue.send(a, WM_ACTIVATE, WA_INACTIVE, 0);
    parts_.queue.send(a, WM_ACTIVATEAPP, FALSE, 0);
}

void Focus::bringForward(HWND hwnd) {
    if (!parts_.tree.find(hwnd)) return;
    if (hwnd != active_)
        activate(hwnd);
    else
        parts_.compositor.topLevelActivated(hwnd);
}

void Focus::hostFocusGained(HWND window) {
    bool had = hostHasFocus_;
    hostHasFocus_ = true;
    // The desktop may give the keyboard to any of our windows: one kept
    // disabled by a modal dialog hands it on to the dialog.
    Window* w = parts_.tree.find(window);
    // A popup (a menu, a dropped list) never takes the activation: its owner keeps it.
    while (w && !w->isChild() && (w->style & WS_CAPTION) != WS_CAPTION && w->owner) w = parts_.tree.find(w->owner);
    window = w ? w->handle : 0;
    if (w && !w->isChild() && window != parts_.tree.desktop()) {
        HWND target = (w->style & WS_DISABLED) ? parts_.tree.enabledPopupOf(window) : window;
        if (target && target != active_) {
            activate(target);
            return;
        }
        if (target && target != window) parts_.compositor.topLevelActivated(target);
    }
    HWND a = active_;
    if (!a || had) return;
    parts_.queue.send(a, WM_ACTIVATEAPP, TRUE, 0);
    parts_.queue.send(a, WM_NCACTIVATE, TRUE, 0);
    parts_.queue.send(a, WM_ACTIVATE, WA_ACTIVE, 0);
}

}  // namespace layer::user
