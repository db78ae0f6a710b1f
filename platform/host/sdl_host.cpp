#include "platform/host/sdl_host.h"

#include "platform/host/sdl_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace layer {

namespace {

// SIGTERM (how XScreenSaver ends its modules) and SIGINT end the run at any
// moment. The handler only makes a pipe readable; wait() watches the pipe
// beside the X connection, so the signal wakes the message loop at once, and
// one that comes before the loop first waits stays readable until it does.
// A signal handler reaches nothing but this one descriptor.
int g_endSignalWrite = -1;

void OnEndSignal(int) {
    int saved = errno;
    char byte = 1;
    // The pipe does not block: when it is full, a signal is already waiting.
    ssize_t written = write(g_endSignalWrite, &byte, 1);
    (void)written;
    errno = saved;
}

// The read end of the pipe; the handlers are set up at the first call.
int EndSignalDescriptor() {
    static const int read = [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        g_endSignalWrite = fds[1];
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // A parent may have left them blocked; one already waiting comes now.
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
        return fds[0];
    }();
    return read;
}

bool EndSignalled() {
    pollfd fd{EndSignalDescriptor(), POLLIN, 0};
    return fd.fd >= 0 && poll(&fd, 1, 0) > 0;
}

MouseButton Button(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
    return MouseButton::Left;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Open(bool saverMode, int width, int height, std::string* error) {
    // Ours before anything starts, and SDL's never: SDL's handler only notes
    // the signal for its next event pumping, which an idle saver may never do.
    EndSignalDescriptor();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing a window is the system's close command, which the program
    // answers (the saver swallows it); it never ends the run behind its back.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's pixels go to the X server as they are: an accelerated
    // framebuffer would start a GL driver and its threads for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    // When no display answers, SDL falls back to drivers that show nothing;
    // a saver nobody can see would run on forever. Only asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        *error = "no display answers (SDL could only start its " + driver + " driver)";
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SdlHost> host(new SdlHost);
    host->start_ = SDL_GetTicks64();
    // Drawing into a window someone else owns makes us an XScreenSaver module.
    const char* foreign = std::getenv("XSCREENSAVER_WINDOW");
    if (saverMode && foreign && *foreign) {
        unsigned long id = std::strtoul(foreign, nullptr, 0);
        host->window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        host->module_ = true;
    } else if (saverMode) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        }
        host->window_ = SDL_CreateWindow("petal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                         SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                             SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_INPUT_GRABBED);
    } else {
        host->window_ = SDL_CreateWindow("petal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    }
    if (!host->window_) {
        *error = SDL_GetError();
        return nullptr;
    }
    SDL_GetWindowSize(host->window_, &width, &height);
    host->width_ = width;
    host->height_ = height;
    // The window's own surface takes our pixels straight; no renderer is
    // needed for a picture that changes a few times a minute.
    if (!SDL_GetWindowSurface(host->window_)) {
        *error = SDL_GetError();
        return nullptr;
    }
    // Where the pointer really is: the window may not have it yet, so ask the
    // screen and take the window's place off.
    int x = width / 2;
    int y = height / 2;
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(host->window_, &wx, &wy);
    host->pointerX_ = x - wx;
    host->pointerY_ = y - wy;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(host->window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        host->display_ = info.info.x11.display;
        host->xwindow_ = info.info.x11.window;
        // The raw key events tell the keys SDL does not know.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // SDL does not listen to a window it did not make: its size and
        // exposures are asked for here, its input stays the daemon's.
        if (host->module_) XSelectInput(host->display_, host->xwindow_, ExposureMask | StructureNotifyMask);
    }
    SDL_StartTextInput();
    return host;
}

SdlHost::~SdlHost() {
    audio_.reset();  // before SDL goes
    // Taken off the screen first: SDL leaves full screen before it destroys
    // a window, and a mapped window waits a tenth of a second for a window
    // manager's answer that may never come.
    if (display_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
        XUnmapWindow(display_, xwindow_);
        XSync(display_, False);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

uint64_t SdlHost::now() { return SDL_GetTicks64() - start_; }

int64_t SdlHost::calendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<HostEvent> SdlHost::translate(const SDL_Event& e) {
    // An XScreenSaver module leaves input and locking to the daemon: it only
    // draws, and ends when told to.
    if (module_) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            presentAll();
        return std::nullopt;
    }
    HostEvent out;
    switch (e.type) {
        case SDL_QUIT:
            out.type = HostEvent::Type::End;
            return out;
        case SDL_MOUSEMOTION:
            out.type = HostEvent::Type::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return out;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::ButtonDown : HostEvent::Type::ButtonUp;
            out.button = Button(e.button.button);
            out.x = e.button.x;
            out.y = e.button.y;
            return out;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The X key symbol, when the raw event came first, names the keys SDL only numbers.
            WORD vk = VirtualKeyOfXKeysym(std::exchange(rawKeysym_, 0));
            if (vk == 0) vk = VirtualKey(e.key.keysym);
            out.type = e.type == SDL_KEYDOWN ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
            out.vk = vk;
            // With the input method off SDL sends no text: the key's own character is typed.
            std::string text = std::exchange(rawText_, "");
            if (e.type == SDL_KEYDOWN && !textInput_) typed(display_ ? text : TextOfKey(e.key.keysym));
            return out;
        }
        case SDL_SYSWMEVENT:
            return rawKey(*e.syswm.msg);
        case SDL_TEXTINPUT:
            out.type = HostEvent::Type::Text;
            out.text = e.text.text;
            return out;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out.type = HostEvent::Type::Close; return out;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.type = HostEvent::Type::FocusLost; return out;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = HostEvent::Type::FocusGained; return out;
                case SDL_WINDOWEVENT_EXPOSED: presentAll(); return std::nullopt;
                default: return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

std::optional<HostEvent> SdlHost::rawKey(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XEvent x = msg.msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
    rawKeysym_ = XLookupKeysym(&x.xkey, 0);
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
    out.vk = VirtualKeyOfXKeysym(std::exchange(rawKeysym_, 0));
    if (out.vk == 0) out.vk = VK_NOCODE;
    std::string text = std::exchange(rawText_, "");
    if (out.type == HostEvent::Type::KeyDown && !textInput_) typed(text);
    return out;
}

void SdlHost::typed(const std::string& text) {
    if (text.empty()) return;
    HostEvent e;
    e.type = HostEvent::Type::Text;
    e.text = text;
    typed_.push_back(std::move(e));
}

std::optional<HostEvent> SdlHost::wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (!typed_.empty()) {
            HostEvent text = std::move(typed_.front());
            typed_.pop_front();
            return text;
        }
        if (EndSignalled()) {
            HostEvent end;
            end.type = HostEvent::Type::End;
            return end;
        }
        SDL_Event e;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            if (std::optional<HostEvent> out = translate(e)) return out;
            continue;
        }
        uint64_t t = now();
        bool due = deadline && *deadline <= t;
        int timeout = due ? 0 : deadline ? static_cast<int>(*deadline - t) : -1;
        if (!display_) {
            if (due ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) {
                if (std::optional<HostEvent> out = translate(e)) return out;
                continue;
            }
            if (due || (deadline && *deadline <= now())) return std::nullopt;
            continue;
        }
        // Sleep on the X connection itself: a tick that finds nothing to
        // read costs one poll, not a round of SDL's event pumping. The end
        // signals' pipe wakes the same poll.
        if (XEventsQueued(display_, QueuedAlready) > 0) {
            SDL_PumpEvents();
            continue;
        }
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {EndSignalDescriptor(), POLLIN, 0}};
        int ready = poll(fds, 2, timeout);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            SDL_PumpEvents();
            continue;
        }
        if (ready != 0) continue;  // the signal, or an interruption: look again
        if (due || (deadline && *deadline <= now())) return std::nullopt;
    }
}

void SdlHost::present(const Surface& screen, const Rect& dirty) {
    last_ = &screen;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    if (target->w != screen.width() || target->h != screen.height()) {
        // A window that changed its size after the start (an XScreenSaver
        // daemon's) shows the whole screen scaled to it.
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(screen.data()), screen.width(),
                                                                screen.height(), 32, screen.width() * 4,
                                                                SDL_PIXELFORMAT_RGB888);
        if (!whole) return;
        SDL_BlitScaled(whole, nullptr, target, nullptr);
        SDL_FreeSurface(whole);
        SDL_UpdateWindowSurface(window_);
        return;
    }
    Rect r = dirty.intersect(Rect{0, 0, target->w, target->h}).intersect(screen.bounds());
    if (r.empty()) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(screen.data()), screen.width(),
                                                             screen.height(), 32, screen.width() * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_Rect area{r.left, r.top, r.width(), r.height()};
    SDL_Rect to = area;
    SDL_BlitSurface(source, &area, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

void SdlHost::presentAll() {
    if (last_) present(*last_, last_->bounds());
}

void SdlHost::initialCursor(int* x, int* y) const {
    *x = pointerX_;
    *y = pointerY_;
}

void SdlHost::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::warpCursor(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

void SdlHost::setTextInput(bool enabled) {
    // Off is off on the desktop too: SDL's text input stops, so no input
    // method composes, and the keys type their own characters.
    if (enabled == textInput_) return;
    textInput_ = enabled;
    if (enabled)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace layer
