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
    bool trailByteNext = false;  // a typed lead byte's trail byte comes next
};

// The dialog manager's record of a dialog; null for any other window.
DialogData* DialogDataOf(HWND dialog);
// What a control says it takes of the keyboard (WM_GETDLGCODE), asked about msg.
UINT DialogCode(HWND control, const MSG* msg);
// Whether hwnd is one of the dialog's controls, or within one.
bool IsInDialog(HWND dialog, HWND hwnd);
// Whether Tab stops at the control: a tab stop, visible and enabled.
bool TakesTabStop(const Window& w);
bool IsPushButton(HWND hwnd);
// Gives a control the focus as the dialog manager does: the default push
// button follows it, and an edit's text is selected whole.
void FocusDialogControl(HWND dialog, HWND control);
// Alt+letter, or a letter where the focused control takes no characters:
// the control underlined with it is chosen. True when one was.
bool HandleMnemonic(HWND dialog, char key);

// Registers the system's control classes: button, static, edit, listbox,
// combobox, scrollbar.
void RegisterSystemClasses();

// DialogBoxParam's work on a template already found; filterCode is what the
// message filter hook hears for the dialog's messages.
int RunModalDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC dialogProc, LPARAM param,
                   int filterCode);

bool IsGroupBox(const Window& w);

// The control classes' window procedures.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Clicks a window of the button class as the mouse would; false for any other window.
bool ClickButtonControl(HWND hwnd);
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The list a combo box drops down: a list box of this class, a top-level
// window of its own, that tells its combo box what the user picked.
constexpr const char* kComboListClass = "ComboLBox";
void ComboListPicked(HWND combo, bool accept);

// Scroll bars: a window's own in its non-client area, drawn into a DC of
// the whole window; where a point of the screen falls on them (HTVSCROLL,
// HTHSCROLL or 0); and the loop that follows the mouse from a press on a bar
// (x and y in the window's own coordinates) until the button is released.
constexpr int kScrollBarSize = 17;
void PaintScrollBars(Window& w, HDC windowDC);
void RedrawScrollBar(HWND hwnd, int bar);
WORD ScrollBarHitTest(Window& w, int screenX, int screenY);
void TrackScrollBar(HWND hwnd, int bar, int x, int y);

// The help viewer behind WinHelp: a top-level window of this class.
constexpr const char* kHelpViewerClass = "HelpViewer";
LRESULT HelpViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace layer::user
