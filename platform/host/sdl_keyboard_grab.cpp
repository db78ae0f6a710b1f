#include "platform/host/sdl_keyboard_grab.h"

#include <cstdio>

namespace layer {

void KeyboardGrab::hold() {
    if (held_) return;
    const int status = XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    held_ = status == GrabSuccess;
    // A window not on the screen yet (a window manager taking it in) is
    // no refusal.
    if ((status == AlreadyGrabbed || status == GrabFrozen) && !refusalTold_) {
        std::fprintf(stderr, "petal: another program holds the keyboard; the saver takes it once it is let go\n");
        refusalTold_ = true;
    }
}

int KeyboardGrab::sleepLimit(int timeoutMs) const {
    if (!held_ && (timeoutMs < 0 || timeoutMs > kRetryMs)) return kRetryMs;
    return timeoutMs;
}

void KeyboardGrab::note(const XEvent& event) {
    // The server lets the keyboard go when the window leaves the screen (a
    // window manager taking it in unmaps it) and tells of grabs coming and
    // going with focus events: after any of them the keyboard is asked for
    // again, which costs nothing more when it is still ours.
    if ((event.type == FocusIn || event.type == FocusOut || event.type == UnmapNotify || event.type == MapNotify) &&
        event.xany.window == window_)
        held_ = false;
}

}  // namespace layer
