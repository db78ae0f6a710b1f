// The screen-saver shell as the program sees it: the values the entry sets
// up, the saver window's base behaviour and the password check. The entry
// itself, which runs the slide show and the configuration dialogs, is in
// entry.h.
#pragma once

#include "platform/win16.h"

// Module state, named as all of the program's is (settings.h): set up by the
// entry procedure, read across the program.
struct ShellState {
    HINSTANCE instance;
    char sectionName[40];  // the settings section, string 1007
    UINT helpMessage;      // registered under the section name; 0 when that failed
    FARPROC hookInstance;  // of HELPMESSAGEFILTERHOOKFUNCTION, while the hook is installed
    HHOOK previousHook;
    HWND saverWindow;  // the full-screen window; none in configuration mode
    FARPROC penRegistration;
};
extern ShellState Shell;

// The saver window's base procedure: input, cursor, activation, closing.
LRESULT SaverBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Non-zero when the saver may close.
BOOL CheckPassword(HWND saverWindow);
// Reads the protection flag and the stored password as the saver starts:
// what CheckPassword goes by whenever the file cannot be read later.
void KeepProtectionAtStart();
