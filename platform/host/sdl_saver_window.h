// Saver mode's one window: one of ours that covers the display, or one
// another program gave us to draw into (an XScreenSaver daemon's). The
// pixels reach it the quickest way the X server takes them: straight from
// memory shared with the server, through a shared strip or the connection,
// or else through SDL's surface of the window.
//
// Ours on X is one window managers leave alone, as screen lockers make
// theirs, and nothing hides it: unmapped, it maps itself again; covered, it
// comes back on top; destroyed, it is made again; and each time it takes the
// keyboard and the pointer back.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/surface.h"

struct SDL_Window;

namespace layer {

class InputGrab;
class SharedStrip;

class SaverWindow {
public:
    // A window of ours over the given part of the display, hidden; null,
    // with SDL's error, where none can be made.
    static SDL_Window* MakeCovering(int x, int y, int width, int height);

    // Takes the window over; foreign: another program's, which keeps the
    // input.
    SaverWindow(SDL_Window* window, bool foreign);
    ~SaverWindow();
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    bool foreign() const { return foreign_; }
    // The X connection and window; null and 0 where SDL does not run on X.
    Display* display() const { return display_; }
    ::Window xwindow() const { return xwindow_; }

    // Readies the way pixels go to the window, of the size given; false,
    // with the error, where none does.
    bool connect(int width, int height, std::string* error);

    // The screen's memory that the X server shows as it is, of the
    // window's size; null for none. Once the screen took a new size, the
    // next call gives memory of it, and the old goes.
    uint32_t* screenMemory();
    void present(const Surface& pixels, const std::vector<Rect>& changed);

    // Shows our window on X on top of every other and takes the keyboard
    // and the pointer; it keeps them from now on.
    void cover();
    // Notes an X event that may have hidden the window or taken the input.
    // When it tells of the screen's new size the window covers the new
    // screen at once, and the size is given.
    std::optional<std::pair<int, int>> note(const XEvent& event);
    // What is due before the event loop sleeps: the window made again, on
    // the screen, on top, with the input.
    void keep();
    // The longest the event loop may sleep, given how long it would, until
    // something is due again.
    int sleepLimit(int timeoutMs) const;

    // The window lost what it showed: it is given the whole screen again.
    void lose() { lost_ = true; }
    bool takeLost() { return std::exchange(lost_, false); }

private:
    static constexpr uint64_t kTickMs = 100;

    void takeXWindow();
    // The memory shared with the server, of the window's size.
    void shareMemory();
    std::optional<std::pair<int, int>> followScreen(int width, int height);
    void remake();
    // SDL lets the window go, also one another client destroyed.
    void letGo();
    void putThroughConnection(const Surface& pixels, const std::vector<Rect>& changed);

    SDL_Window* window_;
    bool foreign_;
    Display* display_ = nullptr;
    ::Window xwindow_ = 0;
    Visual* visual_ = nullptr;             // of a window that takes our pixels as they are
    GC gc_ = nullptr;                      // where the X server takes our pixels as they are
    std::unique_ptr<SharedStrip> shared_;  // the screen's memory, shown as it is
    std::unique_ptr<SharedStrip> strip_;   // a band for other pixels
    std::unique_ptr<InputGrab> grab_;      // while it covers the display on X
    int width_ = 0;
    int height_ = 0;
    bool memoryStale_ = false;  // the shared memory is of the screen's old size
    bool mapped_ = false;
    bool refocus_ = false;    // the keyboard's focus is due to come back to it
    bool covered_ = false;    // another window is over it
    uint64_t raisedAt_ = 0;   // when it last came back on top, on WaitClockMs()
    bool destroyed_ = false;  // by another client
    bool lost_ = false;
};

}  // namespace layer
