// The program's entry: the mode chosen by the command line, the saver
// window or the configuration dialog, and the F1 hook over both.
#pragma once

#include "platform/win16.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// The whole command line asks for the saver: "/s", "-s" or "s", in either case.
BOOL IsSaverSwitch(LPCSTR commandLine);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
BOOL RunConfiguration(HINSTANCE instance, BOOL ownedByActiveWindow);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);
