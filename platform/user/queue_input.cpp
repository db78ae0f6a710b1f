// The queue's input: host events turned into the messages a window gets.
#include "platform/user/queue.h"

#include <cstdlib>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

namespace {}  // namespace

void MessageQueue::postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    input_.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(parts_.host.now()), parts_.cursor.pos()});
}

WORD MessageQueue::mouseKeyFlags() const {
    WORD f = 0;
    if (keys_[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (keys_[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (keys_[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (keys_[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (keys_[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

void MessageQueue::handleHostEvent(const HostEvent& e) {
    switch (e.type) {
        case HostEvent::Type::MouseMove: {
            // The pointer coming into another desktop window where it was is news too.
            bool otherWindow = e.window != std::exchange(pointerWindow_, e.window);
            if (parts_.cursor.moveTo(e.x, e.y) || otherWindow)
                mouseEvent(WM_MOUSEMOVE, parts_.cursor.pos().x, parts_.cursor.pos().y, e.window);
            return;
        }
        case HostEvent::Type::ButtonDown:
        case HostEvent::Type::ButtonUp: {
            bool down = e.type == HostEvent::Type::ButtonDown;
            bool moved = parts_.cursor.moveTo(e.x, e.y);
            int x = parts_.cursor.pos().x;
            int y = parts_.cursor.pos().y;
            if (moved) mouseEvent(WM_MOUSEMOVE, x, y, e.window);
            WORD vk = e.button == MouseButton::Left    ? VK_LBUTTON
                      : e.button == MouseButton::Right ? VK_RBUTTON
                                                       : VK_MBUTTON;
            keys_[vk] = down ? 0x80 : 0;
            if (down) altAlone_ = false;
            UINT base = e.button == MouseButton::Left    ? WM_LBUTTONDOWN
                        : e.button == MouseButton::Right ? WM_RBUTTONDOWN
                                                         : WM_MBUTTONDOWN;
            mouseEvent(down ? base : base + 1, x, y, e.window);
            return;
        }
        case HostEvent::Type::KeyDown:
            if (e.held) {
                keyHeld(e.vk);
                return;
            }
            keyEvent(e.vk, true);
            return;
        case HostEvent::Type::KeyUp: keyEvent(e.vk, false); return;
        case HostEvent::Type::Text: {
            altAlone_ = false;  // a key typed it
            // With Alt held (and not Ctrl with it, which types as AltGr does)
            // a key is a system key: its character comes as WM_SYSCHAR.
            if ((keys_[VK_MENU] & 0x80) && !(keys_[VK_CONTROL] & 0x80)) return;
            // The text of a key belongs to the window that got the key, even
            // when the key has moved the focus before the host's text came.
            HWND target = typingKey_ && parts_.tree.find(typingTarget_) ? typingTarget_
                          : parts_.focus.focus()                        ? parts_.focus.focus()
                                                                        : parts_.focus.active();
            if (!target) return;
            // Text becomes WM_CHAR bytes in Shift-JIS, lead byte first.
            for (char c : cp932::FromUtf8(e.text)) postInput(target, WM_CHAR, static_cast<BYTE>(c), 1);
            return;
        }
        case HostEvent::Type::Close: {
            // The desktop's close of a window is the close command of its
            // system menu. A window kept disabled by a modal dialog cannot
            // close: its dialog comes to the front instead.
            Window* w = parts_.tree.find(e.window);
            HWND target = w && !w->isChild() && e.window != parts_.tree.desktop() ? e.window : parts_.focus.active();
            w = parts_.tree.find(target);
            if (!w) return;
            if (w->style & WS_DISABLED)
                parts_.focus.bringForward(parts_.tree.enabledPopupOf(target));
            else
                post(target, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        case HostEvent::Type::FocusLost: parts_.focus.hostFocusLost(); return;
        case HostEvent::Type::FocusGained: parts_.focus.hostFocusGained(e.window); return;
        case HostEvent::Type::Moved: {
            // The desktop moved one of our windows: the layer's rectangle follows.
            Window* w = parts_.tree.find(e.window);
            if (!w || w->isChild() || e.window == parts_.tree.desktop()) return;
            if (w->rect.left == e.x && w->rect.top == e.y) return;
            w->rect = w->rect.offset(e.x - w->rect.left, e.y - w->rect.top);
            parts_.cursor.recheck();
            send(w->handle, WM_MOVE, 0, PointParam(w->rect.left, w->rect.top));
            return;
        }
        case HostEvent::Type::DisplayChanged: displayChanged(e.x, e.y); return;
        case HostEvent::Type::End: ended_ = true; return;
    }
}

void MessageQueue::displayChanged(int width, int height) {
    // The layer's screen takes the new size, and the program's windows hear
    // of it as the platform tells them: their own sizes are theirs to change.
    gdi::SetScreenSize(width, height);
    parts_.compositor.displayChanged(width, height);
    parts_.tree.resizeDesktop(width, height);
    parts_.cursor.moveTo(parts_.cursor.pos().x, parts_.cursor.pos().y);
    parts_.cursor.recheck();
    const std::vector<HWND> windows = parts_.tree.topLevels();
    for (HWND h : windows) send(h, WM_DISPLAYCHANGE, 32, PointParam(width, height));
}

void MessageQueue::mouseEvent(UINT message, int x, int y, HWND hostWindow) {
    // On the desktop the pointer is over the window the desktop says it is,
    // whatever our idea of the stacking.
    Window* over = parts_.tree.find(hostWindow);
    bool inOver = over && !over->isChild() && (over->style & WS_VISIBLE) && over->rect.contains(x, y);
    HWND target = parts_.focus.capture() ? parts_.focus.capture()
                  : inOver               ? parts_.tree.childFromPoint(*over, x, y)
                                         : parts_.tree.windowFromPoint(x, y);
    Window* w = parts_.tree.find(target);
    if (!w || target == parts_.tree.desktop()) return;
    if (!parts_.focus.capture()) {
        WORD hit = HTCLIENT;
        if (!parts_.tree.clientInScreen(*w).contains(x, y)) {
            Rect ws = parts_.tree.windowInScreen(*w);
            hit = (y < ws.top + parts_.tree.insets(*w).top && !w->isChild()) ? HTCAPTION : HTERROR;
            if (hit == HTCAPTION && (w->style & WS_SYSMENU) &&
                x < ws.left + parts_.tree.insets(*w).left + kCaptionHeight)
                hit = HTSYSMENU;
            if (WORD bar = ScrollBarHitTest(*w, x, y)) hit = bar;
        }
        if (!parts_.tree.enabledChain(*w)) {
            // A disabled window takes no input but still says what the
            // cursor looks like over it.
            send(target, WM_SETCURSOR, target, MAKELPARAM(HTERROR, static_cast<WORD>(message)));
            if (message != WM_MOUSEMOVE) MessageBeep(0);
            // A click on a window behind a modal dialog brings the dialog to the front.
            if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
                Window* top = parts_.tree.topLevelOf(w);
                if (top && (top->style & WS_DISABLED))
                    parts_.focus.bringForward(parts_.tree.enabledPopupOf(top->handle));
            }
            return;
        }
        send(target, WM_SETCURSOR, target, MAKELPARAM(hit, static_cast<WORD>(message)));
        if (hit != HTCLIENT) {
            if (message == WM_LBUTTONDOWN) {
                Window* top = parts_.tree.topLevelOf(w);
                if (top && top->handle != parts_.focus.active()) parts_.focus.activate(top->handle);
                if (hit == HTSYSMENU) post(top->handle, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, PointParam(x, y));
                // The caption drags the window.
                if (hit == HTCAPTION && (top->style & WS_CAPTION) == WS_CAPTION)
                    post(top->handle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, PointParam(x, y));
            }
            // The scroll bars hear the left button as non-client mouse messages.
            if ((hit == HTVSCROLL || hit == HTHSCROLL) &&
                (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
                postInput(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, hit, PointParam(x, y));
            return;
        }
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
            Window* top = parts_.tree.topLevelOf(w);
            if (top && top->handle != parts_.focus.active()) parts_.focus.activate(top->handle);
        }
    }
    Rect c = parts_.tree.clientInScreen(*w);
    if (message == WM_LBUTTONDOWN) {
        // A second press soon after the first, where it was, is a double click
        // for the windows whose class asks for them.
        uint64_t now = parts_.host.now();
        bool twice = target == lastClick_ && now - lastClickTime_ <= kDoubleClickTime &&
                     std::abs(x - lastClickPos_.x) <= 2 && std::abs(y - lastClickPos_.y) <= 2;
        if (twice && (w->cls->style & CS_DBLCLKS)) {
            message = WM_LBUTTONDBLCLK;
            lastClick_ = 0;
        } else {
            lastClick_ = target;
            lastClickTime_ = now;
            lastClickPos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
    }
    postInput(target, message, mouseKeyFlags(), PointParam(x - c.left, y - c.top));
}

void MessageQueue::keyHeld(WORD vk) {
    // The key is down, but no window hears of a press: it was pressed before
    // the keyboard came here, so an Alt found held starts no tap, and the
    // release of the Alt of a mnemonic that opened another window never
    // lights that window's system box.
    keys_[vk] |= 0x80;
    altAlone_ = false;
}

void MessageQueue::keyEvent(WORD vk, bool down) {
    bool wasDown = keys_[vk] & 0x80;
    if (down)
        keys_[vk] = static_cast<uint8_t>(0x80 | (wasDown ? keys_[vk] & 1 : (keys_[vk] ^ 1) & 1));
    else
        keys_[vk] &= 1;
    if (vk == VK_MENU) {
        if (down && !wasDown) altAlone_ = true;
        if (!down) altTapped_ = std::exchange(altAlone_, false);
    } else if (down) {
        altAlone_ = false;
    }
    HWND target = parts_.focus.focus() ? parts_.focus.focus() : parts_.focus.active();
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
    bool sys = alt || vk == VK_MENU || parts_.focus.focus() == 0;
    if (vk == VK_MENU && !down) sys = true;
    LPARAM lp = 1;
    if (alt) lp |= KF_ALTDOWN_LPARAM;
    if (!down)
        lp |= KF_UP_LPARAM;
    else if (wasDown)
        lp |= KF_REPEAT_LPARAM;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    postInput(target, message, vk, lp);
}

}  // namespace layer::user
