// The system menu, as far as programs reach it: its close command can be
// disabled and enabled by command, and the menu restored. A disabled close
// command leaves the system box and Alt+F4 without effect and greys the box.
#include "platform/user/window_manager.h"

using layer::user::Window;
using layer::user::WindowManager;

namespace {

// A window's system menu has a handle of its own: the window's handle with
// the top bit set, as window handles never reach it.
constexpr HMENU kSystemMenuBit = 0x8000;

Window* WindowOfMenu(HMENU menu) {
    if (!(menu & kSystemMenuBit)) return nullptr;
    return WindowManager::current().find(static_cast<HWND>(menu & ~kSystemMenuBit));
}

void SetCloseEnabled(Window& w, bool enabled) {
    if (w.systemCloseEnabled == enabled) return;
    w.systemCloseEnabled = enabled;
    WindowManager::current().paintNonClient(w);
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = WindowManager::current().find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        SetCloseEnabled(*w, true);
        return 0;
    }
    return static_cast<HMENU>(hwnd | kSystemMenuBit);
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    Window* w = WindowOfMenu(menu);
    // Only the close command is kept, and only by command.
    if (!w || (flags & MF_BYPOSITION) || id != SC_CLOSE) return -1;
    BOOL previous = w->systemCloseEnabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED;
    SetCloseEnabled(*w, !(flags & (MF_GRAYED | MF_DISABLED)));
    return previous;
}
