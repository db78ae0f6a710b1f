// What the dialog manager keeps for each dialog, and what the window manager
// needs to know of the controls.
#pragma once

#include "platform/user/style.h"
#include "platform/user/window_manager.h"

namespace layer::user {

struct DialogData {
    DLGPROC proc = nullptr;
    LRESULT msgResult = 0;
    bool ended = false;
    int result = 0;
    WORD defId = IDOK;
    HWND savedFocus = 0;
};

// Registers the system's control classes: button, static, edit, listbox, combobox.
void RegisterSystemClasses();

// DialogBoxParam's work on a template already found; filterCode is what the
// message filter hook hears for the dialog's messages.
int RunModalDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC dialogProc, LPARAM param,
                   int filterCode);

bool IsGroupBox(const Window& w);

// The control classes' window procedures.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The help viewer behind WinHelp: a top-level window of this class.
constexpr const char* kHelpViewerClass = "HelpViewer";
LRESULT HelpViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace layer::user
