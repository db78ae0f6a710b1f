// The loop that a modal piece of the window system runs while it has the
// mouse or the keyboard (a dialog, the system menu, the lit system box, a
// scroll bar's tracking, a window's move): it takes the messages one at a
// time and hands each to the piece's own handling, until that handling says
// the loop is over or the run ends.
#pragma once

#include "platform/user/user.h"

namespace layer::user {

// The next message for a modal loop; false when the run is ending, the quit
// posted again so that the loops outside end too.
bool NextModalMessage(MSG* msg);

// Runs until over(msg) says the message it was handed ends the loop.
template <typename Over>
void RunModalLoop(Over over) {
    MSG msg;
    while (NextModalMessage(&msg))
        if (over(msg)) return;
}

// Keys and the mouse, which a modal loop keeps to itself.
bool IsInputMessage(UINT message);

// The mouse held by one window while its loop runs. When the loop is over
// and the window still holds it, the window that held it before gets it
// back, if it is still there.
class ModalCapture {
public:
    explicit ModalCapture(HWND hwnd);
    ~ModalCapture();
    ModalCapture(const ModalCapture&) = delete;
    ModalCapture& operator=(const ModalCapture&) = delete;

private:
    HWND hwnd_;
    HWND previous_;
};

}  // namespace layer::user
