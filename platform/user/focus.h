// Activation of the top-level windows, the keyboard focus and the mouse
// capture.
#pragma once

#include "platform/user/user.h"

namespace layer::user {

struct Parts;

class Focus {
public:
    explicit Focus(Parts& parts) : parts_(parts) {}
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;

    HWND setFocus(HWND hwnd);
    HWND focus() const { return focus_; }
    HWND activate(HWND hwnd);
    HWND active() const { return active_; }
    // Hands the activation on from a window going away or hidden.
    void activateNextAfter(HWND gone);
    HWND setCapture(HWND hwnd);
    HWND capture() const { return capture_; }

    // A window hidden loses the focus without being told.
    void dropFocusOf(HWND hwnd);
    // A window destroyed holds nothing any more.
    void forget(HWND hwnd);

    // The host's own focus: whether our windows have the keyboard at all.
    bool hostHasFocus() const { return hostHasFocus_; }
    void hostFocusLost();
    // The host's keyboard came back, to this window of ours when it says.
    void hostFocusGained(HWND window = 0);
    // Activates the window, or, when it is active already, has the desktop
    // bring it to the front again.
    void bringForward(HWND hwnd);

private:
    Parts& parts_;
    HWND focus_ = 0;
    HWND active_ = 0;
    HWND capture_ = 0;
    bool hostHasFocus_ = true;
};

}  // namespace layer::user
