#include "platform/host/sdl_host.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/host/sdl_desktop_windows.h"
#include "platform/host/sdl_display.h"
#include "platform/host/sdl_end_signal.h"
#include "platform/host/sdl_events.h"
#include "platform/host/sdl_saver_window.h"
#include "platform/host/sdl_x11.h"

namespace layer {

namespace {

// Starts SDL's video; false, with the error, where it cannot start or no
// display answers.
bool StartVideo(bool saver, std::string* error) {
    // Ours before anything starts, and SDL's never: SDL's handler only notes
    // the signal for its next event pumping, which an idle saver may never do.
    CatchEndSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing a window is the system's close command, which the program
    // answers (the saver swallows it); it never ends the run behind its back.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's pixels go to the X server as they are: an accelerated
    // framebuffer would start a GL driver and its threads for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The display still sleeps while petal runs: SDL would otherwise suspend
    // the X server's own screen saver and its power saving for as long.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL opens X's input method as it starts, and X's own one reads the
    // locale's whole table of compose sequences first. The saver keeps the
    // input method off, its keys type their own characters: it starts with
    // an empty table, unless the user named one.
    const bool emptyCompose = saver && !std::getenv("XCOMPOSEFILE");
    if (emptyCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
    // No timer subsystem: the event loop keeps the program's timers, and
    // SDL's would start a thread of its own for nothing.
    const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (emptyCompose) unsetenv("XCOMPOSEFILE");
    if (started != 0) {
        *error = SDL_GetError();
        return false;
    }
    // When no display answers, SDL falls back to drivers that show nothing;
    // a saver nobody can see would run on forever. Only asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        *error = "no display answers (SDL could only start its " + driver + " driver)";
        SDL_Quit();
        return false;
    }
    return true;
}

// The window given, or the root window for kRootWindow, when the display
// SDL opens has it; 0, with the error, otherwise. Xlib would end the
// program at SDL's first request about a window that is not there.
unsigned long FindWindow(unsigned long xwindow, std::string* error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        *error = std::string("cannot open the X display ") + (name ? name : "(DISPLAY is not set)");
        return 0;
    }
    if (xwindow == SdlHost::kRootWindow) xwindow = DefaultRootWindow(display);
    bool found = false;
    {
        XErrorTrap trap(display);
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, xwindow, &attributes) && !trap.failed();
    }
    XCloseDisplay(display);
    if (found) return xwindow;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xwindow);
    *error = std::string("there is no window ") + id + " on the display";
    return 0;
}

// The whole desktop: every display's place and size together; the size
// given where SDL cannot tell.
SDL_Rect DisplayBounds(int width, int height) {
    SDL_Rect bounds{0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(i, &display) == 0) SDL_UnionRect(&bounds, &display, &bounds);
    }
    if (SDL_RectEmpty(&bounds)) bounds = {0, 0, width, height};
    return bounds;
}

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A connection of our own to the X display SDL runs on, before SDL has a
// window there; null where SDL does not run on X.
std::unique_ptr<Display, CloseDisplay> OpenXDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return nullptr;
    return std::unique_ptr<Display, CloseDisplay>(XOpenDisplay(nullptr));
}

// Monitors in the display's coordinates on a screen whose origin lies at
// origin of the display's and whose pixels the scale takes together.
std::vector<Rect> OnScreen(const std::vector<Rect>& monitors, int originX, int originY, const Scale& scale) {
    std::vector<Rect> out;
    for (const Rect& m : monitors) out.push_back(scale.toLayer(m.offset(-originX, -originY)));
    return out;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Start(bool saver, std::string* error) {
    if (!StartVideo(saver, error)) return nullptr;
    std::unique_ptr<SdlHost> host(new SdlHost);
    host->start_ = WaitClockMs();
    return host;
}

std::unique_ptr<SdlHost> SdlHost::OpenFullScreen(int width, int height, std::string* error) {
    std::unique_ptr<SdlHost> host = Start(true, error);
    if (!host) return nullptr;
    const SDL_Rect bounds = DisplayBounds(width, height);
    if (!host->takeSaverWindow(SaverWindow::MakeCovering(bounds.x, bounds.y, bounds.w, bounds.h), false, error))
        return nullptr;
    host->coverDisplay();
    if (!host->readySaverWindow(error)) return nullptr;
    host->findMonitors();
    return host;
}

std::unique_ptr<SdlHost> SdlHost::OpenInWindow(unsigned long xwindow, std::string* error) {
    xwindow = FindWindow(xwindow, error);
    if (!xwindow) return nullptr;
    std::unique_ptr<SdlHost> host = Start(true, error);
    if (!host) return nullptr;
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(xwindow)));
    if (!host->takeSaverWindow(window, true, error)) return nullptr;
    // SDL does not listen to a window it did not make: its size and
    // exposures are asked for here, its input stays its owner's.
    if (Display* display = host->saver_->display())
        XSelectInput(display, host->saver_->xwindow(), ExposureMask | StructureNotifyMask);
    if (!host->readySaverWindow(error)) return nullptr;
    return host;
}

std::unique_ptr<SdlHost> SdlHost::OpenDesktopWindows(int width, int height, std::string* error) {
    std::unique_ptr<SdlHost> host = Start(false, error);
    if (!host) return nullptr;
    // The layer's screen is the display, taken by the scale; its windows
    // come one by one.
    const SDL_Rect bounds = DisplayBounds(width, height);
    std::string note;
    std::unique_ptr<Display, CloseDisplay> x = OpenXDisplay();
    const Scale scale(DesktopScale(x.get(), &note));
    if (!note.empty()) std::fprintf(stderr, "petal: %s\n", note.c_str());
    host->width_ = scale.toLayer(bounds.w);
    host->height_ = scale.toLayer(bounds.h);
    host->monitors_ = OnScreen(DisplayMonitors(x.get()), 0, 0, scale);
    host->desks_ = std::make_unique<DesktopWindows>(scale);
    SDL_GetGlobalMouseState(&host->pointerX_, &host->pointerY_);
    host->pointerX_ = scale.toLayer(host->pointerX_);
    host->pointerY_ = scale.toLayer(host->pointerY_);
    // The X events themselves, for where the pointer was on the screen
    // and for the keys SDL does not know.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // The click that gives a window the keyboard is a click all the same:
    // SDL would drop it, and a caption drag from another program's window
    // would never start.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    host->events_ = std::make_unique<SdlEvents>(SdlEvents::Parts{.desks = host->desks_.get()});
    return host;
}

void SdlHost::findMonitors() {
    // The picture goes on each monitor the window covers.
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(saver_->sdl(), &wx, &wy);
    monitors_ = OnScreen(DisplayMonitors(saver_->display()), wx, wy, Scale());
}

bool SdlHost::takeSaverWindow(SDL_Window* window, bool foreign, std::string* error) {
    if (!window) {
        *error = SDL_GetError();
        return false;
    }
    saver_ = std::make_unique<SaverWindow>(window, foreign);
    // The raw key events tell the keys SDL does not know.
    if (saver_->display()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void SdlHost::coverDisplay() {
    if (saver_->display()) {
        saver_->cover();
        return;
    }
    // Elsewhere full screen is the desktop's to give, and SDL holds the
    // keyboard as well as the mouse, so that the desktop's shortcuts give
    // it to no other program.
    SDL_Window* window = saver_->sdl();
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetWindowGrab(window, SDL_TRUE);
}

bool SdlHost::readySaverWindow(std::string* error) {
    SDL_GetWindowSize(saver_->sdl(), &width_, &height_);
    if (!saver_->connect(width_, height_, error)) return false;
    // Where the pointer really is: the window may not have it yet, so ask the
    // screen and take the window's place off.
    int x = width_ / 2;
    int y = height_ / 2;
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(saver_->sdl(), &wx, &wy);
    pointerX_ = x - wx;
    pointerY_ = y - wy;
    events_ = std::make_unique<SdlEvents>(SdlEvents::Parts{.saver = saver_.get()});
    return true;
}

SdlHost::~SdlHost() {
    audio_.reset();  // before SDL goes
    for (auto& [key, cursor] : cursors_) SDL_FreeCursor(cursor);
    desks_.reset();
    saver_.reset();
    SDL_Quit();
}

uint64_t SdlHost::now() { return WaitClockMs() - start_; }

int64_t SdlHost::calendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<HostEvent> SdlHost::wait(std::optional<uint64_t> deadline) {
    // The events keep the wait clock, which started before ours.
    if (deadline) *deadline += start_;
    std::optional<HostEvent> e = events_->wait(deadline);
    if (e && e->type == HostEvent::Type::DisplayChanged) {
        width_ = e->x;
        height_ = e->y;
        findMonitors();
    }
    return e;
}

void SdlHost::present(const Surface& pixels, const std::vector<Rect>& changed) {
    if (saver_) saver_->present(pixels, changed);
}

bool SdlHost::screenLost() { return saver_ && saver_->takeLost(); }

uint32_t* SdlHost::screenMemory() { return saver_ ? saver_->screenMemory() : nullptr; }

void SdlHost::createWindow(const DesktopWindow& window) {
    if (desks_) desks_->create(window);
}

void SdlHost::destroyWindow(HWND hwnd) {
    if (desks_) desks_->destroy(hwnd);
}

void SdlHost::showWindow(HWND hwnd, bool visible) {
    if (desks_) desks_->show(hwnd, visible);
}

void SdlHost::moveWindow(HWND hwnd, const Rect& rect) {
    if (desks_) desks_->move(hwnd, rect);
}

void SdlHost::setWindowTitle(HWND hwnd, const std::string& title) {
    if (desks_) desks_->setTitle(hwnd, title);
}

void SdlHost::activateWindow(HWND hwnd) {
    if (desks_) desks_->activate(hwnd);
}

void SdlHost::presentWindow(HWND hwnd, const Surface& pixels, const Rect& dirty) {
    if (desks_) desks_->present(hwnd, pixels, dirty);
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
                SDL_Surface* picture =
                    SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(shape.pixels.data()), shape.width,
                                                       shape.height, 32, shape.width * 4, SDL_PIXELFORMAT_ARGB8888);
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
    if (desks_)
        SDL_WarpMouseGlobal(desks_->scale().toDisplay(x), desks_->scale().toDisplay(y));
    else
        SDL_WarpMouseInWindow(saver_->sdl(), x, y);
}

void SdlHost::setTextInput(bool enabled) { events_->setTextInput(enabled); }

}  // namespace layer
