// The saver on its own on X holds the keyboard and the pointer: the
// desktop's own shortcuts (Alt+Tab) would hand the keyboard, and a password
// typed at the prompt, to another program's window, and a click would go to
// whatever another program put over the saver. SDL lets both go whenever the
// focus comes or goes, and another program may hold them as we start: they
// are asked for until they are ours, and again whenever the server may have
// let them go.
#pragma once

#include <X11/Xlib.h>

namespace layer {

class InputGrab {
public:
    InputGrab(Display* display, ::Window window) : display_(display), window_(window) {}

    // Asks for the keyboard and the pointer unless they are ours already;
    // the window is on the screen.
    void hold();
    // The longest the event loop may sleep, given how long it would: until
    // both are ours, a tick, so that they are asked for again.
    int sleepLimit(int timeoutMs) const;
    // Notes an X event after which they may no longer be ours.
    void note(const XEvent& event);

private:
    static constexpr int kRetryMs = 100;

    Display* display_;
    ::Window window_;
    bool held_ = false;
    bool refusalTold_ = false;  // another program's holding the keyboard was told once
};

}  // namespace layer
