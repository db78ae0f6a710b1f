// The message queue: messages sent, posted, got and dispatched; timers;
// message filters.
#include "platform/user/queue.h"

#include <algorithm>

#include "platform/accounting.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/spy.h"

namespace layer::user {

// ---- messages -------------------------------------------------------------

LRESULT MessageQueue::send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window procedure is called directly, without passing through the queue. A window that is
    // gone or has no procedure answers 0.
    Window* w = parts_.tree.find(hwnd);
    if (!w || !w->proc) return 0;
    SpyMessage(parts_.host.now(), hwnd, w->cls->name.c_str(), message, wParam, lParam);
    return w->proc(hwnd, message, wParam, lParam);
}

bool MessageQueue::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handle 0 is accepted and makes a message that belongs to no window; any other handle must
    // name a living window.
    if (hwnd != 0 && !parts_.tree.find(hwnd)) return false;
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(parts_.host.now()), parts_.cursor.pos()};
    posted_.push_back(m);
    return true;
}

// The quit code is kept apart from the posted messages, so getMessage hands out those that match
// its filter first. A second call before it is taken replaces the code.
void MessageQueue::postQuit(int code) { quit_ = code; }

bool MessageQueue::matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) const {
    if (filter != 0 && m.hwnd != filter) return false;
    // Both bounds at zero mean no limit on the message number. The window filter above is exact: a
    // child's messages do not match its parent.
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

void MessageQueue::pollHost() {
    while (!ended_) {
        // The deadline is the present moment, so this collects what the host has ready without
        // sleeping for more.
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
    // A hidden window ends the search for its whole branch, so its children get no paint message
    // either.
    if (!w || !(w->style & WS_VISIBLE)) return false;
    // WM_PAINT is made up from the update area and never stored, so it comes back until that area
    // is validated. A parent is found before its children.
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
    // Each pass looks in a fixed order: posted messages, the quit, input, painting, then timers.
    // After new host events the search starts again from the top, so a lower kind never overtakes
    // a higher one that matches the filter.
    for (;;) {
        if (parts_.cursor.needsCheck()) parts_.cursor.noteWindowUnder();
        for (auto it = posted_.begin(); it != posted_.end(); ++it) {
            if (!matches(*it, filter, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) posted_.erase(it);
            return true;
        }
        // Only a call without a window filter sees the quit; the message range is not applied to
        // it.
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
            // With a start at 1000, a period of 100 and the time at 1250, periods is 3 and the
            // next tick is due at 1300; the ticks of 1100 and 1200 come out as one. A peek that
            // does not remove leaves the timer due.
            if (remove) {
                // Ticks fall at multiples of the period; a late one is not repeated.
                uint64_t periods = (now - t.start) / t.period + 1;
                t.due = t.start + periods * t.period;
            }
            *msg = m;
            return true;
        }
        if (!wait) {
            // A call that does not wait polls the host once and searches a second time before it
            // reports that there is nothing.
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
    // A timer with a procedure bypasses the window procedure, so it also works without a window.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    if (!parts_.tree.find(msg.hwnd)) return 0;
    LRESULT r = send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // The window is looked up again because its procedure may have destroyed it. An area left
    // unvalidated would make findPaint return the same message endlessly.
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
                // Shift and Caps Lock cancel each other: with both on the letter is small, with
                // just one it is a capital.
                bool capital = ((keys_[VK_SHIFT] & 0x80) != 0) != ((keys_[VK_CAPITAL] & 1) != 0);
                c = static_cast<BYTE>(capital ? msg.wParam : msg.wParam - 'A' + 'a');
            } else {
                return false;
            }
    }
    // The character goes to the front of the input, so it comes before any key or mouse event that
    // followed its key.
    input_.push_front(MSG{msg.hwnd, sys ? WM_SYSCHAR : WM_CHAR, c, msg.lParam, msg.time, msg.pt});
    return true;
}

// ---- timers ------------------------------------------------------------------

UINT MessageQueue::setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc) {
    if (hwnd != 0 && !parts_.tree.find(hwnd)) return 0;
    // getMessage divides by the period, so it must not be zero.
    if (period == 0) period = 1;
    uint64_t now = parts_.host.now();
    for (Timer& t : timers_) {
        // Setting a window's timer again under the same identifier restarts it in place, and no
        // further timer is counted.
        if (hwnd != 0 && t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, period, proc, now, now + period};
            // 0 means failure to the caller, so a timer with identifier 0 reports 1, though it is
            // still stored and killed under 0.
            return id ? id : 1;
        }
    }
    if (!Accounting::instance().allow(Resource::Timer)) return 0;
    if (hwnd == 0) {
        // A timer without a window gets an identifier of its own.
        id = 1;
        // The new identifier is one above the highest in use: with 1 and 3 taken it becomes 4, and
        // the gap at 2 stays.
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
    // The identifiers are gathered first because killTimer erases from timers_, which would upset
    // a loop running over it.
    std::vector<UINT> ids;
    for (const Timer& t : timers_)
        if (t.hwnd == hwnd) ids.push_back(t.id);
    for (UINT id : ids) killTimer(hwnd, id);
}

// ---- hooks -------------------------------------------------------------------

HHOOK MessageQueue::setMessageFilter(HOOKPROC proc) {
    // The handle of a hook is the address of its procedure, and the newest stands first. The
    // caller gets the one before it, or 0, to pass on to callNextFilter.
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
    // The next procedure is called only while it is still installed; a handle whose hook was
    // removed gives 0.
    if (std::find(filters_.begin(), filters_.end(), proc) == filters_.end()) return 0;
    return proc(code, wParam, lParam);
}

bool MessageQueue::callMessageFilter(MSG* msg, int code) {
    if (filters_.empty()) return false;
    // Only the newest filter is called here; older ones run when it passes the message on. A
    // nonzero answer is reported as true.
    return filters_.front()(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

int16_t MessageQueue::keyState(int vk) const {
    if (vk < 0 || vk > 255) return 0;
    uint8_t k = keys_[vk];
    // The held bit moves to the sign bit, so the result is negative while the key is down: 0x81
    // becomes 0x8001, down and toggled.
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

UINT MessageQueue::registerMessage(const std::string& name) {
    if (name.empty()) return 0;
    // Names that differ only in case share one message number.
    std::string key = text::FoldCase(name);
    auto it = registered_.find(key);
    if (it != registered_.end()) return it->second;
    // 0xFFFF is never given out. Once the numbers run out new names get 0, while those already
    // registered are still found above.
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
