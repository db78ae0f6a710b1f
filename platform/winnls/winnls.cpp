#include "platform/winnls/winnls.h"

#include "platform/user/window_manager.h"

BOOL WINNLSEnableIME(HWND, BOOL enable) {
    // One switch for the whole program: the host's text input.
    return layer::user::WindowManager::current().enableTextInput(enable != 0);
}
