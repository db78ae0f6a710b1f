#include "platform/user/queue.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/accounting.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/spy.h"
#include "platform/user/window_manager.h"

namespace layer::user {

namespace {

constexpr WORD MK_LBUTTON = 0x0001;
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr WORD MK_MBUTTON = 0x0010;

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

}  // namespace

// ---- messages -------------------------------------------------------------

LRESULT MessageQueue::send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = parts_.tree.find(hwnd);
    if (!w || !w->proc) return 0;
    SpyMessage(parts_.host.now(), hwnd, w->cls->name.c_str(), message, wParam, lParam);
    return w->proc(hwnd, message, wParam, lParam);
}

bool MessageQueue::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !parts_.tree.find(hwnd)) return false;
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(parts_.host.now()), parts_.cursor.pos()};
    posted_.push_back(m);
    return true;
}

void MessageQueue::postQuit(int code) { quit_ = code; }

bool MessageQueue::matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) const {
    if (filter != 0 && m.hwnd != filter) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

void MessageQueue::pollHost() {
    while (!ended_) {
        std::optional<HostEvent> e = parts_.host.wait(parts_.host.now());
        if (!e) break;
        handleHostEvent(*e);
    }
}

void MessageQueue::waitHost(std::optional<uint64_t> deadline) {
    if (ended_) return;
    std::optional<HostEvent> e = parts_.host.wait(deadline);
    if (e) handleHostEvent(*e);
}

std::optional<uint64_t> MessageQueue::nextTimerDue() const {
    std::optional<uint64_t> due;
    for (const Timer& t : timers_)
        if (!due || t.due < *due) due = t.due;
    return due;
}

bool MessageQueue::findPaint(HWND hwnd, MSG* msg) {
    Window* w = parts_.tree.find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    if (!w->update.empty()) {
        *msg = MSG{hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(parts_.host.now()), parts_.cursor.pos()};
        return true;
    }
    for (HWND c : w->children)
        if (findPaint(c, msg)) return true;
    return false;
}

bool MessageQueue::getMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait) {
    bool polled = false;
    for (;;) {
        if (parts_.cursor.needsCheck()) parts_.cursor.noteWindowUnder();
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            if (!matches(*it, filter, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) posted_.erase(it);
            return true;
        }
        if (quit_ && filter == 0) {
            *msg = MSG{
                0, WM_QUIT, static_cast<WPARAM>(*quit_), 0, static_cast<DWORD>(parts_.host.now()), parts_.cursor.pos()};
            if (remove) quit_.reset();
            return true;
        }
        for (auto it = input_.begin(); it != input_.end(); ++it) {
            if (!matches(*it, filter, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) input_.erase(it);
            return true;
        }
        for (auto it = parts_.tree.topLevels().rbegin(); it != parts_.tree.topLevels().rend(); ++it) {
            MSG m;
            if (findPaint(*it, &m) && matches(m, filter, filterMin, filterMax)) {
                *msg = m;
                return true;
            }
        }
        uint64_t now = parts_.host.now();
        for (Timer& t : timers_) {
            if (t.due > now) continue;
            MSG m{
                t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), parts_.cursor.pos()};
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
            parts_.compositor.compose();
            return false;
        }
        if (ended_ && !quit_) quit_ = 0;
        if (quit_) continue;
        // Nothing to do: sleep in the host until the next input or timer.
        // Input due with a timer comes first, the host hands it out before
        // it lets the deadline pass.
        parts_.compositor.compose();
        FlushProfileWrites();
        waitHost(nextTimerDue());
    }
}

LRESULT MessageQueue::dispatch(const MSG& msg) {
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    if (!parts_.tree.find(msg.hwnd)) return 0;
    LRESULT r = send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message == WM_PAINT) {
        // A window procedure that did not paint still gets its area validated.
        if (Window* w = parts_.tree.find(msg.hwnd)) parts_.compositor.validate(*w, nullptr);
    }
    return r;
}

bool MessageQueue::translate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    bool sys = msg.message == WM_SYSKEYDOWN;
    // Typed text arrives from the host as characters; here only the keys
    // that produce control characters become WM_CHAR, and with Alt held the
    // letters and digits become WM_SYSCHAR (the host's text is not typed then).
    BYTE c = 0;
    switch (msg.wParam) {
        case VK_BACK: c = 8; break;
        case VK_TAB: c = 9; break;
        case VK_RETURN: c = 13; break;
        case VK_ESCAPE: c = 27; break;
        case VK_SPACE:
            // Alt+Space opens the system menu; a plain space is typed text.
            if (!sys) return false;
            c = ' ';
            break;
        default:
            if (sys && msg.wParam >= '0' && msg.wParam <= '9') {
                c = static_cast<BYTE>(msg.wParam);
            } else if (sys && msg.wParam >= 'A' && msg.wParam <= 'Z') {
                bool capital = ((keys_[VK_SHIFT] & 0x80) != 0) != ((keys_[VK_CAPITAL] & 1) != 0);
                c = static_cast<BYTE>(capital ? msg.wParam : msg.wParam - 'A' + 'a');
            } else {
                return false;
            }
    }
    input_.push_front(MSG{msg.hwnd, sys ? WM_SYSCHAR : WM_CHAR, c, msg.lParam, msg.time, msg.pt});
    return true;
}

// ---- input -----------------------------------------------------------------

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
    for (HWND h : windows)
        send(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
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

// ---- timers ------------------------------------------------------------------

UINT MessageQueue::setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc) {
    if (hwnd != 0 && !parts_.tree.find(hwnd)) return 0;
    if (period == 0) period = 1;
    uint64_t now = parts_.host.now();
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

bool MessageQueue::killTimer(HWND hwnd, UINT id) {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    Accounting::instance().destroyed(Resource::Timer);
    // A tick already taken from the queue is gone with the timer.
    return true;
}

void MessageQueue::killTimersOf(HWND hwnd) {
    std::vector<UINT> ids;
    for (const Timer& t : timers_)
        if (t.hwnd == hwnd) ids.push_back(t.id);
    for (UINT id : ids) killTimer(hwnd, id);
}

// ---- hooks -------------------------------------------------------------------

HHOOK MessageQueue::setMessageFilter(HOOKPROC proc) {
    HHOOK previous = filters_.empty() ? 0 : reinterpret_cast<HHOOK>(filters_.front());
    filters_.insert(filters_.begin(), proc);
    return previous;
}

bool MessageQueue::removeMessageFilter(HOOKPROC proc) {
    auto it = std::find(filters_.begin(), filters_.end(), proc);
    if (it == filters_.end()) return false;
    filters_.erase(it);
    return true;
}

LRESULT MessageQueue::callNextFilter(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
    if (!next || *next == 0) return 0;
    HOOKPROC proc = reinterpret_cast<HOOKPROC>(*next);
    if (std::find(filters_.begin(), filters_.end(), proc) == filters_.end()) return 0;
    return proc(code, wParam, lParam);
}

bool MessageQueue::callMessageFilter(MSG* msg, int code) {
    if (filters_.empty()) return false;
    return filters_.front()(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

int16_t MessageQueue::keyState(int vk) const {
    if (vk < 0 || vk > 255) return 0;
    uint8_t k = keys_[vk];
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

UINT MessageQueue::registerMessage(const std::string& name) {
    if (name.empty()) return 0;
    std::string key = text::FoldCase(name);
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    if (nextRegistered_ == 0xFFFF) return 0;
    UINT id = nextRegistered_++;
    registered_.emplace(key, id);
    return id;
}

bool MessageQueue::enableTextInput(bool enable) {
    bool previous = textInput_;
    textInput_ = enable;
    parts_.host.setTextInput(enable);
    return previous;
}

}  // namespace layer::user
