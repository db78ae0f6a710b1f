// What the SDL host asks of X itself, beside SDL: the X window under an SDL
// window, and requests whose failure is an answer rather than the end.
#pragma once

#include <X11/Xlib.h>

#include <optional>

struct SDL_Window;

namespace layer {

struct XWindowOfSdl {
    Display* display = nullptr;
    ::Window window = 0;
};

// The X connection and window of an SDL window; nothing where SDL does not
// run on X.
std::optional<XWindowOfSdl> XWindowOf(SDL_Window* window);

// Another client may destroy a window of ours at any moment, and each
// request on it from then on fails, before we can hear that it went: from
// now on, for as long as the process runs, errors about this window are
// answers rather than the end of the program. Others still go to the
// handler that was in place.
void ForgiveErrorsAbout(::Window window);

// Catches the errors of the X requests made while it lives, which would
// otherwise end the program. The requests sent before it are answered
// first, those made meanwhile before it goes. One at a time.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request made so far failed; waits for their answers.
    bool failed();

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace layer
