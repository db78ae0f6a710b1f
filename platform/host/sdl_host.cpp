#include "platform/host/sdl_host.h"

#include "platform/host/sdl_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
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

// Whether a window manager of today's desktops runs on the display: it names
// its own window on the root window, and that window names itself again.
bool WindowManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    auto named = [&](Window on, Window* found) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                     &value) == Success &&
                  type == XA_WINDOW && format == 32 && count == 1;
        if (ok) *found = *reinterpret_cast<Window*>(value);
        if (value) XFree(value);
        return ok;
    };
    Window wm = None;
    Window again = None;
    if (!named(DefaultRootWindow(display), &wm)) return false;
    // A window manager that has gone left its window named on the root, and
    // asking a window that is gone is an X error: errors are caught meanwhile.
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool runs = named(wm, &again) && again == wm;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

// Copies the changed parts of the pixels into the window and shows them.
void Blit(SDL_Window* window, const Surface& pixels, const std::vector<Rect>& changed) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), pixels.width(),
                                                             pixels.height(), 32, pixels.width() * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    std::vector<SDL_Rect> areas;
    for (const Rect& c : changed) {
        Rect r = c.intersect(Rect{0, 0, target->w, target->h}).intersect(pixels.bounds());
        if (r.empty()) continue;
        SDL_Rect area{r.left, r.top, r.width(), r.height()};
        SDL_Rect to = area;
        SDL_BlitSurface(source, &area, target, &to);
        areas.push_back(area);
    }
    SDL_FreeSurface(source);
    if (!areas.empty()) SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
}

// The visual of a window that takes the program's pixels as they are: 24
// bits of colour, each pixel held in 32; null for any other. SDL gives a
// window of direct colour the identity ramp, as its own surface needs.
Visual* OurPixelsVisual(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.depth != 24 || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 ||
        a.visual->green_mask != 0x00FF00 || a.visual->blue_mask != 0x0000FF)
        return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool fits = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == 24) fits = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return fits ? a.visual : nullptr;
}

bool g_xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

}  // namespace

// Memory shared with the X server, rows of the screen's width. The saver's
// window draws straight into one of the screen's size, which the server
// then shows as it is; other pixels bound for the window (the screen
// composed while the password prompt shows) pass through a strip of a few
// rows, a band at a time. Nothing goes through the connection itself.
class SdlHost::SharedStrip {
public:
    static constexpr size_t kStripBytes = 4 << 20;

    // Null where the X server shares no memory with us (a remote display).
    static std::unique_ptr<SharedStrip> Open(Display* display, Visual* visual, int width, int rows) {
        if (!XShmQueryExtension(display)) return nullptr;
        std::unique_ptr<SharedStrip> strip(new SharedStrip(display));
        strip->image_ = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &strip->segment_, width, rows);
        if (!strip->image_ || strip->image_->bits_per_pixel != 32) return nullptr;
        strip->segment_.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(strip->image_->bytes_per_line) * rows, IPC_CREAT | 0600);
        if (strip->segment_.shmid < 0) return nullptr;
        void* memory = shmat(strip->segment_.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(strip->segment_.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        strip->segment_.shmaddr = strip->image_->data = static_cast<char*>(memory);
        strip->segment_.readOnly = False;
        // A server that cannot reach our memory refuses it with an error.
        XSync(display, False);
        g_xFailed = false;
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteXError);
        strip->attached_ = XShmAttach(display, &strip->segment_) && (XSync(display, False), !g_xFailed);
        XSetErrorHandler(previous);
        // Gone with the last of us to let go of it, however the run ends.
        shmctl(strip->segment_.shmid, IPC_RMID, nullptr);
        if (!strip->attached_) return nullptr;
        strip->rows_ = rows;
        return strip;
    }

    ~SharedStrip() {
        if (attached_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
        }
        if (segment_.shmaddr) shmdt(segment_.shmaddr);
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }

    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(image_->data); }

    // Shows parts of the memory where they are on the window.
    void show(Window window, GC gc, const std::vector<Rect>& parts) {
        const Rect all{0, 0, image_->width, rows_};
        for (const Rect& part : parts) {
            const Rect r = part.intersect(all);
            if (!r.empty()) XShmPutImage(display_, window, gc, image_, r.left, r.top, r.left, r.top, r.width(), r.height(), False);
        }
        XFlush(display_);
    }

    // Sends parts of other pixels to the window, through the memory.
    void put(Window window, GC gc, const Surface& pixels, const std::vector<Rect>& parts) {
        const size_t line = static_cast<size_t>(image_->bytes_per_line);
        for (const Rect& part : parts) {
            const Rect r = part.intersect(pixels.bounds()).intersect({0, 0, image_->width, INT_MAX});
            for (int top = r.top; top < r.bottom;) {
                // The server reads the strip when it gets to the request:
                // rows it may not have read yet are not written over.
                if (used_ == rows_) {
                    XSync(display_, False);
                    used_ = 0;
                }
                const int rows = std::min(rows_ - used_, r.bottom - top);
                for (int i = 0; i < rows; ++i)
                    std::memcpy(image_->data + line * static_cast<size_t>(used_ + i), pixels.row(top + i) + r.left,
                                static_cast<size_t>(r.width()) * 4);
                XShmPutImage(display_, window, gc, image_, 0, used_, r.left, top, r.width(), rows, False);
                used_ += rows;
                top += rows;
            }
        }
        XFlush(display_);
        // The next present starts at the top of the strip, once the server
        // has read what this one sent.
        if (used_ > 0) used_ = rows_;
    }

private:
    explicit SharedStrip(Display* display) : display_(display) {}

    Display* display_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int rows_ = 0;
    int used_ = 0;  // rows of the strip the server may still read
};

namespace {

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
    // SDL opens X's input method as it starts, and X's own one reads the
    // locale's whole table of compose sequences first. The saver keeps the
    // input method off, its keys type their own characters: it starts with
    // an empty table, unless the user named one.
    const bool emptyCompose = saverMode && !std::getenv("XCOMPOSEFILE");
    if (emptyCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    if (emptyCompose) unsetenv("XCOMPOSEFILE");
    if (started != 0) {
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
    if (!saverMode) {
        // The layer's screen is the display; its windows come one by one.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            width = bounds.w;
            height = bounds.h;
        }
        host->desktopWindows_ = true;
        host->width_ = width;
        host->height_ = height;
        SDL_GetGlobalMouseState(&host->pointerX_, &host->pointerY_);
        // The X events themselves, for where the pointer was on the screen
        // and for the keys SDL does not know.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // The click that gives a window the keyboard is a click all the same:
        // SDL would drop it, and a caption drag from another program's window
        // would never start.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_StartTextInput();
        return host;
    }
    // Drawing into a window someone else owns makes us an XScreenSaver module.
    const char* foreign = std::getenv("XSCREENSAVER_WINDOW");
    if (foreign && *foreign) {
        unsigned long id = std::strtoul(foreign, nullptr, 0);
        host->window_ = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        host->module_ = true;
    } else {
        // Made at the display's place and size, shown below once it is known
        // whether a window manager runs.
        SDL_Rect bounds{0, 0, width, height};
        SDL_GetDisplayBounds(0, &bounds);
        host->window_ = SDL_CreateWindow("petal", bounds.x, bounds.y, bounds.w, bounds.h,
                                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
    }
    if (!host->window_) {
        *error = SDL_GetError();
        return nullptr;
    }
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
    if (!host->module_) {
        // Full screen is the window manager's to give: SDL asks it and waits
        // a tenth of a second for an answer that, without one, never comes.
        // Without a window manager the window covers the display as it is.
        if (!host->display_ || WindowManagerRuns(host->display_))
            SDL_SetWindowFullscreen(host->window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(host->window_);
        // The keyboard is held as well as the mouse: the desktop's own
        // shortcuts (Alt+Tab) would hand it, and a password typed at the
        // prompt, to another program's window. On X we hold it ourselves:
        // SDL asks for it once and lets it go when the window manager moves
        // the focus, and another program may hold it as we start.
        if (host->display_)
            host->wantsKeyboard_ = true;
        else
            SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
        SDL_SetWindowGrab(host->window_, SDL_TRUE);
        host->holdKeyboard();
    }
    SDL_GetWindowSize(host->window_, &width, &height);
    host->width_ = width;
    host->height_ = height;
    // The X server takes the pixels straight from the layer's surfaces;
    // otherwise they go through the window's own surface. No renderer is
    // needed for a picture that changes a few times a minute.
    Visual* visual = host->display_ && !host->module_ ? OurPixelsVisual(host->display_, host->xwindow_) : nullptr;
    if (visual) {
        host->gc_ = XCreateGC(host->display_, host->xwindow_, 0, nullptr);
        // Neither takes memory before it is written.
        host->shared_ = SharedStrip::Open(host->display_, visual, width, height);
        const int rows = std::max(1, static_cast<int>(SharedStrip::kStripBytes / (static_cast<size_t>(width) * 4)));
        host->strip_ = SharedStrip::Open(host->display_, visual, width, rows);
    } else if (!SDL_GetWindowSurface(host->window_)) {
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
    SDL_StartTextInput();
    return host;
}

SdlHost::~SdlHost() {
    audio_.reset();  // before SDL goes
    for (auto& [key, cursor] : cursors_) SDL_FreeCursor(cursor);
    for (auto& [hwnd, window] : desks_) SDL_DestroyWindow(window);
    // Taken off the screen first: SDL leaves full screen before it destroys
    // a window, and a mapped window waits a tenth of a second for a window
    // manager's answer that may never come.
    if (window_ && display_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
        XUnmapWindow(display_, xwindow_);
        XSync(display_, False);
    }
    strip_.reset();
    shared_.reset();
    if (gc_) XFreeGC(display_, gc_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

uint64_t SdlHost::now() { return SDL_GetTicks64() - start_; }

void SdlHost::holdKeyboard() {
    if (!wantsKeyboard_ || keyboardHeld_) return;
    const int status = XGrabKeyboard(display_, xwindow_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    keyboardHeld_ = status == GrabSuccess;
    // A window not on the screen yet (a window manager taking it in) is
    // no refusal.
    if ((status == AlreadyGrabbed || status == GrabFrozen) && !keyboardRefusalTold_) {
        std::fprintf(stderr, "petal: another program holds the keyboard; the saver takes it once it is let go\n");
        keyboardRefusalTold_ = true;
    }
}

int64_t SdlHost::calendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<HostEvent> SdlHost::translate(const SDL_Event& e) {
    // An XScreenSaver module leaves input and locking to the daemon: it only
    // draws, and ends when told to.
    if (module_) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            lost_ = true;
        return std::nullopt;
    }
    // The root position of an X pointer event is for SDL's event that follows it.
    if (e.type != SDL_SYSWMEVENT && e.type != SDL_MOUSEMOTION && e.type != SDL_MOUSEBUTTONDOWN &&
        e.type != SDL_MOUSEBUTTONUP)
        rootFresh_ = false;
    HostEvent out;
    switch (e.type) {
        case SDL_QUIT:
            out.type = HostEvent::Type::End;
            return out;
        case SDL_SYSWMEVENT:
            // Comes before SDL's own event of the same X event.
            if (!e.syswm.msg) return std::nullopt;
            notePointer(*e.syswm.msg);
            noteKeyboardGrab(*e.syswm.msg);
            return rawKey(*e.syswm.msg);
        case SDL_MOUSEMOTION:
            out.type = HostEvent::Type::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            if (desktopWindows_) {
                out.window = windowOf(e.motion.windowID);
                pointerOnScreen(&out.x, &out.y);
            }
            return out;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::ButtonDown : HostEvent::Type::ButtonUp;
            out.button = Button(e.button.button);
            out.x = e.button.x;
            out.y = e.button.y;
            if (desktopWindows_) {
                out.window = windowOf(e.button.windowID);
                pointerOnScreen(&out.x, &out.y);
            }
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
        case SDL_TEXTINPUT:
            out.type = HostEvent::Type::Text;
            out.text = e.text.text;
            return out;
        case SDL_WINDOWEVENT:
            out.window = windowOf(e.window.windowID);
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out.type = HostEvent::Type::Close; return out;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The keyboard going from one of our windows to another
                    // is no loss to the program.
                    if (desktopWindows_ && focusStaysWithUs()) return std::nullopt;
                    out.type = HostEvent::Type::FocusLost;
                    return out;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = HostEvent::Type::FocusGained; return out;
                case SDL_WINDOWEVENT_MOVED:
                    if (!out.window) return std::nullopt;
                    out.type = HostEvent::Type::Moved;
                    out.x = e.window.data1;
                    out.y = e.window.data2;
                    return out;
                case SDL_WINDOWEVENT_EXPOSED:
                    // A desktop window's surface still holds its pixels;
                    // the saver's window is given the screen again.
                    if (SDL_Window* w = desk(out.window))
                        SDL_UpdateWindowSurface(w);
                    else
                        lost_ = true;
                    return std::nullopt;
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
        // Until the keyboard is ours, it is asked for each time the loop
        // would sleep, and the sleep lasts a tick at most.
        holdKeyboard();
        if (wantsKeyboard_ && !keyboardHeld_ && (timeout < 0 || timeout > kKeyboardRetryMs)) timeout = kKeyboardRetryMs;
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

uint32_t* SdlHost::screenMemory() { return shared_ ? shared_->pixels() : nullptr; }

void SdlHost::present(const Surface& pixels, const std::vector<Rect>& changed) {
    if (!window_ || changed.empty()) return;
    if (shared_ && pixels.data() == shared_->pixels()) {
        shared_->show(xwindow_, gc_, changed);
        return;
    }
    if (strip_) {
        strip_->put(xwindow_, gc_, pixels, changed);
        return;
    }
    if (gc_) {
        // The X server takes the pixels as they are, through the connection.
        XImage image{};
        image.width = pixels.width();
        image.height = pixels.height();
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels.data()));
        image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = image.byte_order;
        image.bitmap_pad = 32;
        image.depth = 24;
        image.bytes_per_line = pixels.width() * 4;
        image.bits_per_pixel = 32;
        image.red_mask = 0xFF0000;
        image.green_mask = 0x00FF00;
        image.blue_mask = 0x0000FF;
        if (!XInitImage(&image)) return;
        for (const Rect& c : changed) {
            const Rect r = c.intersect(pixels.bounds());
            if (!r.empty()) XPutImage(display_, xwindow_, gc_, &image, r.left, r.top, r.left, r.top, r.width(), r.height());
        }
        XFlush(display_);
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    if (target->w != pixels.width() || target->h != pixels.height()) {
        // A window that changed its size after the start (an XScreenSaver
        // daemon's) shows the whole screen scaled to it.
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), pixels.width(),
                                                                pixels.height(), 32, pixels.width() * 4,
                                                                SDL_PIXELFORMAT_RGB888);
        if (!whole) return;
        SDL_BlitScaled(whole, nullptr, target, nullptr);
        SDL_FreeSurface(whole);
        SDL_UpdateWindowSurface(window_);
        return;
    }
    Blit(window_, pixels, changed);
}

HWND SdlHost::windowOf(uint32_t sdlWindowId) const {
    for (const auto& [hwnd, window] : desks_)
        if (SDL_GetWindowID(window) == sdlWindowId) return hwnd;
    return 0;
}

SDL_Window* SdlHost::desk(HWND hwnd) const {
    auto it = desks_.find(hwnd);
    return it == desks_.end() ? nullptr : it->second;
}

void SdlHost::pointerOnScreen(int* x, int* y) {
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
    if (display_) XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, x, y, &windowX, &windowY, &buttons);
}

void SdlHost::noteKeyboardGrab(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11 || !wantsKeyboard_) return;
    // The server lets the keyboard go when the window leaves the screen (a
    // window manager taking it in unmaps it) and tells of grabs coming and
    // going with focus events: after any of them the keyboard is asked for
    // again, which costs nothing more when it is still ours.
    const XEvent& x = msg.msg.x11.event;
    if ((x.type == FocusIn || x.type == FocusOut || x.type == UnmapNotify || x.type == MapNotify) &&
        x.xany.window == xwindow_)
        keyboardHeld_ = false;
}

void SdlHost::notePointer(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg.msg.x11.event;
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

bool SdlHost::focusStaysWithUs() {
    // The desktop takes the keyboard from one window and gives it to the
    // next in one go: the gain is already on its way.
    SDL_PumpEvents();
    SDL_Event pending[32];
    int n = SDL_PeepEvents(pending, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED && windowOf(pending[i].window.windowID))
            return true;
    return false;
}

void SdlHost::createWindow(const DesktopWindow& window) {
    if (!desktopWindows_ || desks_.count(window.hwnd)) return;
    // The layer draws the frame and caption: the desktop adds none. A
    // drop-down list is a popup the desktop leaves alone, above the rest.
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (window.kind == DesktopWindow::Kind::Popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else if (window.owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
    const Rect& r = window.rect;
    SDL_Window* w = SDL_CreateWindow(window.title.c_str(), r.left, r.top, std::max(1, r.width()),
                                     std::max(1, r.height()), flags);
    if (!w) {
        std::fprintf(stderr, "petal: cannot open a window: %s\n", SDL_GetError());
        return;
    }
    // An owned window stays above its owner, as the desktop keeps a transient.
    if (SDL_Window* owner = desk(window.owner)) SDL_SetWindowModalFor(w, owner);
    desks_[window.hwnd] = w;
    if (window.kind == DesktopWindow::Kind::Popup) popups_.insert(window.hwnd);
    if (!display_) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) display_ = info.info.x11.display;
    }
}

void SdlHost::destroyWindow(HWND hwnd) {
    auto it = desks_.find(hwnd);
    if (it == desks_.end()) return;
    SDL_DestroyWindow(it->second);
    desks_.erase(it);
    popups_.erase(hwnd);
}

void SdlHost::showWindow(HWND hwnd, bool visible) {
    SDL_Window* w = desk(hwnd);
    if (!w) return;
    // A popup shown leaves the keyboard where it is. Without a window
    // manager SDL gives every window it shows the keyboard, and the keyboard
    // would go nowhere when the popup goes: X maps a popup of ours itself.
    if (display_ && popups_.count(hwnd)) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
            if (visible)
                XMapRaised(display_, info.info.x11.window);
            else
                XUnmapWindow(display_, info.info.x11.window);
            XFlush(display_);
            return;
        }
    }
    if (visible)
        SDL_ShowWindow(w);
    else
        SDL_HideWindow(w);
}

void SdlHost::moveWindow(HWND hwnd, const Rect& rect) {
    SDL_Window* w = desk(hwnd);
    if (!w) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    if (x != rect.left || y != rect.top) SDL_SetWindowPosition(w, rect.left, rect.top);
    if (width != std::max(1, rect.width()) || height != std::max(1, rect.height()))
        SDL_SetWindowSize(w, std::max(1, rect.width()), std::max(1, rect.height()));
}

void SdlHost::setWindowTitle(HWND hwnd, const std::string& title) {
    if (SDL_Window* w = desk(hwnd)) SDL_SetWindowTitle(w, title.c_str());
}

void SdlHost::activateWindow(HWND hwnd) {
    // A popup stays above the others by itself and never takes the keyboard.
    SDL_Window* w = desk(hwnd);
    if (w && !popups_.count(hwnd) && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) SDL_RaiseWindow(w);
}

void SdlHost::presentWindow(HWND hwnd, const Surface& pixels, const Rect& dirty) {
    if (SDL_Window* w = desk(hwnd)) Blit(w, pixels, {dirty});
}

void SdlHost::initialCursor(int* x, int* y) const {
    *x = pointerX_;
    *y = pointerY_;
}

void SdlHost::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::setCursorLook(const CursorLook& shape) {
    auto key = std::make_pair(shape.kind, shape.kind == CursorLook::Kind::Picture ? shape.id : 0);
    SDL_Cursor*& cursor = cursors_[key];
    if (!cursor) {
        switch (shape.kind) {
            case CursorLook::Kind::Arrow: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
            case CursorLook::Kind::IBeam: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM); break;
            case CursorLook::Kind::Wait: cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); break;
            case CursorLook::Kind::Picture: {
                if (shape.pixels.size() != static_cast<size_t>(shape.width) * shape.height) break;
                SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                    const_cast<uint32_t*>(shape.pixels.data()), shape.width, shape.height, 32, shape.width * 4,
                    SDL_PIXELFORMAT_ARGB8888);
                if (!picture) break;
                cursor = SDL_CreateColorCursor(picture, shape.hotX, shape.hotY);
                SDL_FreeSurface(picture);
                break;
            }
        }
    }
    if (cursor) {
        SDL_SetCursor(cursor);
    } else {
        cursors_.erase(key);  // the desktop's own cursor stays
    }
}

void SdlHost::warpCursor(int x, int y) {
    if (desktopWindows_)
        SDL_WarpMouseGlobal(x, y);
    else
        SDL_WarpMouseInWindow(window_, x, y);
}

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
