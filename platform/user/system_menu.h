// The system menu of a window: the commands it offers (Move and Close for
// the program's framed windows, each one that can be greyed), and the pop-up
// menu that shows them below the system box, chosen by mouse or keyboard.
#pragma once

#include <vector>

#include "platform/user/windows.h"

namespace layer::user {

// The window's menu, made with its default commands when first asked for.
std::vector<MenuItem>& SystemMenuOf(Window& w);
// Whether the menu has the command and it may be chosen.
bool SystemCommandEnabled(Window& w, UINT command);

// The class of pop-up menus, registered with the system's classes.
constexpr const char* kMenuClass = "#32768";
LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the window's system menu below its system box and follows the
// mouse and the keyboard until a command is chosen or the menu is left; a
// chosen command is posted to the window as WM_SYSCOMMAND. byMouse: opened
// by a press on the box, which a second press there soon after makes a
// double click, the close command.
void TrackSystemMenu(HWND hwnd, bool byMouse);

// The keyboard in the menus, as a tap of Alt leaves it: the system box lit
// until Enter, Down or Space opens the system menu, or Escape, Alt, a click
// or another window leaves.
void TrackMenuMode(HWND hwnd);

}  // namespace layer::user
