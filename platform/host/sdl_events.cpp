#include "platform/host/sdl_events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/host/sdl_desktop_windows.h"
#include "platform/host/sdl_end_signal.h"
#include "platform/host/sdl_keyboard.h"
#include "platform/host/sdl_saver_window.h"

namespace layer {

uint64_t WaitClockMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

namespace {

// Milliseconds from now to the deadline: 0 once it has come, -1 for none.
// The sleeps take an int: a deadline further off (a timer of weeks) is slept
// towards as far as they go, and the loop looks again.
int MsUntil(std::optional<uint64_t> deadline) {
    if (!deadline) return -1;
    const uint64_t t = WaitClockMs();
    return *deadline <= t ? 0 : static_cast<int>(std::min<uint64_t>(*deadline - t, INT_MAX));
}

bool Passed(std::optional<uint64_t> deadline) { return deadline && *deadline <= WaitClockMs(); }

MouseButton Button(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
    return MouseButton::Left;
}

}  // namespace

SdlEvents::SdlEvents(const Parts& parts) : parts_(parts) { SDL_StartTextInput(); }

void SdlEvents::setTextInput(bool enabled) {
    // Off is off on the desktop too: SDL's text input stops, so no input
    // method composes, and the keys type their own characters.
    if (enabled == textInput_) return;
    textInput_ = enabled;
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

Display* SdlEvents::display() const {
    if (parts_.saver) return parts_.saver->display();
    return parts_.desks ? parts_.desks->display() : nullptr;
}

std::optional<HostEvent> SdlEvents::wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (!typed_.empty()) {
            HostEvent text = std::move(typed_.front());
            typed_.pop_front();
            return text;
        }
        // On X the end signals wake the sleep itself; elsewhere they are asked for.
        if (endSignalled_ || (!display() && EndSignalled())) {
            HostEvent end;
            end.type = HostEvent::Type::End;
            return end;
        }
        SDL_Event e;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
            (!display() && sleepOnSdl(deadline, &e))) {
            if (std::optional<HostEvent> out = translate(e)) return out;
            continue;
        }
        if (display() && sleepOnX(deadline)) continue;
        if (Passed(deadline)) return std::nullopt;
    }
}

bool SdlEvents::sleepOnSdl(std::optional<uint64_t> deadline, SDL_Event* e) {
    const int timeout = MsUntil(deadline);
    return timeout == 0 ? SDL_PollEvent(e) : SDL_WaitEventTimeout(e, timeout);
}

bool SdlEvents::sleepOnX(std::optional<uint64_t> deadline) {
    // Sleep on the X connection itself: a tick that finds nothing to read
    // costs one poll, not a round of SDL's event pumping. The end signals'
    // pipe wakes the same poll.
    Display* x = display();
    if (XEventsQueued(x, QueuedAlready) > 0) {
        SDL_PumpEvents();
        return true;
    }
    int timeout = MsUntil(deadline);
    // The saver's window is put back on the screen, on top, with the input,
    // each time the loop would sleep; until it is, the sleep is short.
    if (SaverWindow* saver = parts_.saver) {
        saver->keep();
        timeout = saver->sleepLimit(timeout);
    }
    pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {EndSignalDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (ready > 0 && (fds[1].revents & POLLIN)) endSignalled_ = true;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        SDL_PumpEvents();
        return true;
    }
    return ready != 0;  // the signal, or an interruption: look again
}

std::optional<HostEvent> SdlEvents::translate(const SDL_Event& e) {
    // A foreign window's owner keeps input and locking (an XScreenSaver
    // daemon): the saver only draws, and ends when told to.
    if (parts_.saver && parts_.saver->foreign()) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            parts_.saver->lose();
        return std::nullopt;
    }
    // The root position of an X pointer event is for SDL's event that follows it.
    if (e.type != SDL_SYSWMEVENT && e.type != SDL_MOUSEMOTION && e.type != SDL_MOUSEBUTTONDOWN &&
        e.type != SDL_MOUSEBUTTONUP)
        rootFresh_ = false;
    switch (e.type) {
        case SDL_QUIT: {
            HostEvent end;
            end.type = HostEvent::Type::End;
            return end;
        }
        case SDL_SYSWMEVENT: return fromX(e.syswm.msg);
        case SDL_MOUSEMOTION: return pointer(HostEvent::Type::MouseMove, e.motion.x, e.motion.y, e.motion.windowID);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            HostEvent out =
                pointer(e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::ButtonDown : HostEvent::Type::ButtonUp,
                        e.button.x, e.button.y, e.button.windowID);
            out.button = Button(e.button.button);
            return out;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: return key(e.key);
        case SDL_TEXTINPUT: {
            HostEvent text;
            text.type = HostEvent::Type::Text;
            text.text = e.text.text;
            return text;
        }
        case SDL_WINDOWEVENT: return windowEvent(e.window);
        default: return std::nullopt;
    }
}

std::optional<HostEvent> SdlEvents::fromX(const SDL_SysWMmsg* msg) {
    // Comes before SDL's own event of the same X event.
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x = msg->msg.x11.event;
    notePointer(x);
    if (parts_.saver) {
        if (std::optional<std::pair<int, int>> size = parts_.saver->note(x)) {
            HostEvent changed;
            changed.type = HostEvent::Type::DisplayChanged;
            changed.x = size->first;
            changed.y = size->second;
            return changed;
        }
    }
    return rawKey(x);
}

HostEvent SdlEvents::pointer(HostEvent::Type type, int x, int y, uint32_t sdlWindowId) {
    HostEvent out;
    out.type = type;
    out.x = x;
    out.y = y;
    if (parts_.desks) {
        out.window = parts_.desks->windowOf(sdlWindowId);
        pointerOnScreen(&out.x, &out.y);
        out.x = parts_.desks->scale().toLayer(out.x);
        out.y = parts_.desks->scale().toLayer(out.y);
    }
    return out;
}

HostEvent SdlEvents::key(const SDL_KeyboardEvent& e) {
    // The X key symbol, when the raw event came first, names the keys SDL only numbers.
    WORD vk = VirtualKeyOfXKeysym(std::exchange(rawKeysym_, 0));
    if (vk == 0) vk = VirtualKey(e.keysym);
    HostEvent out;
    out.type = e.type == SDL_KEYDOWN ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
    out.vk = vk;
    // SDL lets every key go when one of its windows loses the keyboard, and
    // presses again, with no X event of their own, those still down when
    // the next one gains it: the Alt of a mnemonic that opened a dialog.
    const bool fromX = std::exchange(rawKeySeen_, false);
    if (fromX) keyboardCame_ = false;
    out.held = e.type == SDL_KEYDOWN && !fromX && keyboardCame_;
    // With the input method off SDL sends no text: the key's own character is typed.
    std::string text = std::exchange(rawText_, "");
    if (e.type == SDL_KEYDOWN && !textInput_ && !out.held) typed(display() ? text : TextOfKey(e.keysym));
    return out;
}

std::optional<HostEvent> SdlEvents::windowEvent(const SDL_WindowEvent& e) {
    HostEvent out;
    out.window = parts_.desks ? parts_.desks->windowOf(e.windowID) : 0;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: out.type = HostEvent::Type::Close; return out;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The keyboard going from one of our windows to another is no
            // loss to the program.
            if (parts_.desks && focusStaysWithUs()) return std::nullopt;
            out.type = HostEvent::Type::FocusLost;
            return out;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            keyboardCame_ = true;
            out.type = HostEvent::Type::FocusGained;
            return out;
        case SDL_WINDOWEVENT_MOVED:
            if (!out.window) return std::nullopt;
            out.type = HostEvent::Type::Moved;
            out.x = parts_.desks->scale().toLayer(e.data1);
            out.y = parts_.desks->scale().toLayer(e.data2);
            return out;
        case SDL_WINDOWEVENT_EXPOSED:
            // A desktop window's surface still holds its pixels; the saver's
            // window is given the screen again.
            if (!(parts_.desks && parts_.desks->showAgain(out.window)) && parts_.saver) parts_.saver->lose();
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<HostEvent> SdlEvents::rawKey(XEvent x) {
    if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
    rawKeysym_ = XLookupKeysym(&x.xkey, 0);
    rawKeySeen_ = true;
    if (x.type == KeyPress) {
        char bytes[16];
        int length = XLookupString(&x.xkey, bytes, sizeof bytes, nullptr, nullptr);
        bool modified = x.xkey.state & (ControlMask | Mod1Mask);
        rawText_ = modified ? "" : TextOfLatin1(bytes, length);
    }
    // SDL's own key event follows the raw one at once, unless SDL does not
    // know the key; then the raw event is the only news of it.
    uint8_t code = static_cast<uint8_t>(x.xkey.keycode);
    HostEvent out;
    if (x.type == KeyPress) {
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            (next.type == SDL_KEYDOWN || next.type == SDL_KEYUP))
            return std::nullopt;
        rawKeys_.set(code);
        out.type = HostEvent::Type::KeyDown;
    } else {
        if (!rawKeys_.test(code)) return std::nullopt;
        rawKeys_.reset(code);
        out.type = HostEvent::Type::KeyUp;
    }
    rawKeySeen_ = false;
    out.vk = VirtualKeyOfXKeysym(std::exchange(rawKeysym_, 0));
    if (out.vk == 0) out.vk = VK_NOCODE;
    std::string text = std::exchange(rawText_, "");
    if (out.type == HostEvent::Type::KeyDown && !textInput_) typed(text);
    return out;
}

void SdlEvents::typed(const std::string& text) {
    if (text.empty()) return;
    HostEvent e;
    e.type = HostEvent::Type::Text;
    e.text = text;
    typed_.push_back(std::move(e));
}

bool SdlEvents::focusStaysWithUs() {
    // The desktop takes the keyboard from one window and gives it to the
    // next in one go: the gain is already on its way.
    SDL_PumpEvents();
    SDL_Event pending[32];
    int n = SDL_PeepEvents(pending, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
            parts_.desks->windowOf(pending[i].window.windowID))
            return true;
    return false;
}

void SdlEvents::pointerOnScreen(int* x, int* y) {
    // SDL gives a position in the window as the window was at the last
    // motion: wrong once the window has moved under the pointer, as a caption
    // drag moves it. The X event itself says where on the screen it was; a
    // motion that came through XInput2 does not, and the pointer's place now
    // is asked for instead (SDL's own answer to that may be an old one).
    if (std::exchange(rootFresh_, false)) {
        *x = rootX_;
        *y = rootY_;
        return;
    }
    ::Window root = 0;
    ::Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (Display* d = display())
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &windowX, &windowY, &buttons);
}

void SdlEvents::notePointer(const XEvent& x) {
    if (x.type == MotionNotify) {
        rootX_ = x.xmotion.x_root;
        rootY_ = x.xmotion.y_root;
    } else if (x.type == ButtonPress || x.type == ButtonRelease) {
        rootX_ = x.xbutton.x_root;
        rootY_ = x.xbutton.y_root;
    } else if (x.type == EnterNotify || x.type == LeaveNotify) {
        rootX_ = x.xcrossing.x_root;
        rootY_ = x.xcrossing.y_root;
    } else {
        rootFresh_ = false;
        return;
    }
    rootFresh_ = true;
}

}  // namespace layer
