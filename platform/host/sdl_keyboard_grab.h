// The saver on its own on X holds the keyboard as well as the mouse: the
// desktop's own shortcuts (Alt+Tab) would hand it, and a password typed at
// the prompt, to another program's window. SDL asks for it once and lets it
// go when the window manager moves the focus, and another program may hold
// it as we start: the grab is asked for again until it is ours, and again
// whenever the server may have let it go.
#pragma once

#include <X11/Xlib.h>

namespace layer {

class KeyboardGrab {
public:
    KeyboardGrab(Display* display, ::Window window) : display_(display), window_(window) {}

    // Asks for the keyboard unless it is ours already.
    void hold();
    // The longest the event loop may sleep, given how long it would: until
    // the keyboard is ours, a tick, so that it is asked for again.
    int sleepLimit(int timeoutMs) const;
    // Notes an X event after which the keyboard may no longer be ours.
    void note(const XEvent& event);

private:
    static constexpr int kRetryMs = 100;

    Display* display_;
    ::Window window_;
    bool held_ = false;
    bool refusalTold_ = false;  // another program's holding it was told once
};

}  // namespace layer
