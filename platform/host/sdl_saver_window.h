// Saver mode's one window: one of ours that covers the display, or one
// another program gave us to draw into (an XScreenSaver daemon's). The
// pixels reach it the quickest way the X server takes them: straight from
// memory shared with the server, through a shared strip or the connection,
// or else through SDL's surface of the window.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/surface.h"

struct SDL_Window;

namespace layer {

class KeyboardGrab;
class SharedStrip;

class SaverWindow {
public:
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

    // The screen's memory that the X server shows as it is; null for none.
    uint32_t* screenMemory() const;
    void present(const Surface& pixels, const std::vector<Rect>& changed);

    // Holds the keyboard from now on by a grab of ours, where the window is
    // on X (elsewhere SDL's grab holds it).
    void holdKeyboard();
    // The grab of the keyboard; null where the window holds none.
    KeyboardGrab* keyboardGrab() const { return grab_.get(); }

    // The window lost what it showed: it is given the whole screen again.
    void lose() { lost_ = true; }
    bool takeLost() { return std::exchange(lost_, false); }

private:
    void putThroughConnection(const Surface& pixels, const std::vector<Rect>& changed);

    SDL_Window* window_;
    bool foreign_;
    Display* display_ = nullptr;
    ::Window xwindow_ = 0;
    GC gc_ = nullptr;                      // where the X server takes our pixels as they are
    std::unique_ptr<SharedStrip> shared_;  // the screen's memory, shown as it is
    std::unique_ptr<SharedStrip> strip_;   // a band for other pixels
    std::unique_ptr<KeyboardGrab> grab_;
    bool lost_ = false;
};

}  // namespace layer
