#include "platform/host/sdl_input_grab.h"

#include <cstdio>

namespace layer {

void InputGrab::hold() {
    if (held_) return;
    const int keyboard = XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    // The pointer's events go where they would; only none go elsewhere.
    const int pointer = XGrabPointer(display_, window_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    held_ = keyboard == GrabSuccess && pointer == GrabSuccess;
    if ((keyboard == AlreadyGrabbed || keyboard == GrabFrozen) && !refusalTold_) {
        std::fprintf(stderr, "petal: another program holds the keyboard; the saver takes it once it is let go\n");
        refusalTold_ = true;
    }
}

int InputGrab::sleepLimit(int timeoutMs) const {
    if (!held_ && (timeoutMs < 0 || timeoutMs > kRetryMs)) return kRetryMs;
    return timeoutMs;
}

void InputGrab::note(const XEvent& event) {
    // The server lets both go when the window leaves the screen, and tells
    // of the keyboard's grabs coming and going with focus events (SDL lets
    // go of the pointer with the keyboard): after any of them both are
    // asked for again, which costs nothing more when they are still ours.
    if ((event.type == FocusIn || event.type == FocusOut || event.type == UnmapNotify || event.type == MapNotify) &&
        event.xany.window == window_)
        held_ = false;
}

}  // namespace layer
