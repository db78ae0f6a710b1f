// The screen-saver shell: the program's entry, the saver window and its
// base behaviour, password protection.
#pragma once

#include "platform/win16.h"

// Module state set by the entry procedure and read across the program.
struct ShellState {
    HINSTANCE instance;
    char sectionName[40];  // the settings section, string 1007
    UINT helpMessage;      // registered under the section name; 0 when that failed
    FARPROC hookInstance;  // of HELPMESSAGEFILTERHOOKFUNCTION, while the hook is installed
    HHOOK previousHook;
    HWND saverWindow;      // the full-screen window; none in configuration mode
    FARPROC penRegistration;
};
extern ShellState g_shell;

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
BOOL RunConfiguration(HINSTANCE instance, BOOL ownedByActiveWindow);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);

// The saver window's base procedure: input, cursor, activation, closing.
LRESULT SaverBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Non-zero when the saver may close.
BOOL CheckPassword(HWND saverWindow);
// Reads the protection flag and the stored password as the saver starts:
// what CheckPassword goes by whenever the file cannot be read later.
void KeepProtectionAtStart();
