// What the dialog manager keeps for each dialog, and what the window manager
// needs to know of the controls.
#pragma once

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

bool IsGroupBox(const Window& w);

// The control classes' window procedures.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Drawing shared by the controls and the non-client area.
void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled);
void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color);
void DrawBevel(HDC hdc, const RECT& rect, bool pressed);

}  // namespace layer::user
