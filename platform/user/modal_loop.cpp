/*
 * Pulls messages for modal loops, passing a quit on to the loops outside, and holds the mouse
 * capture for one window as long as a ModalCapture object lives.
 */
#include "platform/user/modal_loop.h"

namespace layer::user {

bool NextModalMessage(MSG* msg) {
    if (GetMessage(msg, 0, 0, 0)) return true;
    PostQuitMessage(static_cast<int>(msg->wParam));
    return false;
}

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

ModalCapture::ModalCapture(HWND hwnd) : hwnd_(hwnd), previous_(SetCapture(hwnd)) {}

ModalCapture::~ModalCapture() {
    if (GetCapture() == hwnd_) SetCapture(IsWindow(previous_) ? previous_ : 0);
}

}  // namespace layer::user
