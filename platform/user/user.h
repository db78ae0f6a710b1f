// USER: windows, messages, timers, hooks, focus and activation, the cursor,
// the dialog manager and its controls, as the program calls them.
#pragma once

#include "platform/types.h"
#include "platform/user/constants.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using FARPROC = void (*)();  // any procedure, as a far address
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
using HHOOK = intptr_t;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    LPARAM itemData;
};

constexpr HWND HWND_DESKTOP = 0;

// Module and instance.
int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int bufferMax);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
int GetSystemMetrics(int index);
UINT RegisterWindowMessage(LPCSTR name);
DWORD GetTickCount();
DWORD GetCurrentTime();

// Procedure instances of the program's callbacks: a cast each way, as the
// platform's far procedure addresses were.
template <typename P>
FARPROC MakeProcInstanceOf(P proc, HINSTANCE instance) {
    return MakeProcInstance(reinterpret_cast<FARPROC>(proc), instance);
}
template <typename P>
P ProcAs(FARPROC proc) {
    return reinterpret_cast<P>(proc);
}

// Classes and windows.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmdShow);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Moves, sizes, shows or hides (SWP_...); the z-order is kept.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
HWND WindowFromPoint(POINT point);
HWND GetParent(HWND hwnd);
HWND GetDesktopWindow();
// A window related to hwnd (GW_...): the first, last, next or previous of
// its siblings in z-order (the top-level windows are the desktop's
// children, top first), its owner, or its child on top; 0 for none.
HWND GetWindow(HWND hwnd, UINT relation);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// GWL_WNDPROC: a procedure is wider than a LONG here, so the window's
// procedure is set as a procedure (as MakeProcInstance gives it), and the
// one it replaces comes back the same way; null for another index, a null
// procedure or no such window, which change nothing.
FARPROC SetWindowLong(HWND hwnd, int index, FARPROC proc);
WORD GetWindowWord(HWND hwnd, int index);
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int bufferMax);
int GetWindowTextLength(HWND hwnd);
int GetClassName(HWND hwnd, LPSTR buffer, int bufferMax);
// GCW_HCURSOR of the window's class: every window of the class shows the
// new cursor from then on. The previous value; 0 for another index.
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Painting.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);

// Messages.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL InSendMessage();

// Timers.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Hooks.
HHOOK SetWindowsHook(int filterType, HOOKPROC proc);
BOOL UnhookWindowsHook(int filterType, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook);
BOOL CallMsgFilter(MSG* msg, int code);

// Focus, activation, input state.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
void MessageBeep(UINT type);

// The cursor.
HCURSOR SetCursor(HCURSOR cursor);
// A system cursor (instance 0, IDC_...) or one of the program's cursor
// resources by number; 0 when the program has no such cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Releases a cursor the program loaded; FALSE for any other handle.
BOOL DestroyCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);

// Dialogs.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM param);
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LONG GetDialogBaseUnits();
void MapDialogRect(HWND dialog, RECT* rect);

// The dialog-directory functions. DlgDirList lists the directory and
// pattern of pathPattern ("D:\\PICS\\*.BMP", "*.*", "D:", "SUB\\"; patterns
// parted by semicolons list what any finds, "*.JPG;*.PNG") into list
// listId as the file types ask (files as "A.BMP", directories "[SUB]" and
// "[..]", drives "[-d-]"), making that directory current and showing it,
// in lower case, in static staticId (0: none). pathPattern keeps its pattern.
// FALSE, with nothing changed, when the directory is not there.
int DlgDirList(HWND dialog, LPSTR pathPattern, int listId, int staticId, UINT fileType);
// The selected row of list listId as a path: a directory as "SUB\\", a
// drive as "d:" (TRUE), a file as its name (FALSE); at most 127 bytes.
BOOL DlgDirSelect(HWND dialog, LPSTR path, int listId);

// Icons: the system's own (IDI_HAND, IDI_EXCLAMATION, IDI_QUESTION,
// IDI_ASTERISK, IDI_APPLICATION), 32 x 32.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// Scroll positions and ranges: of a window's bars (SB_HORZ, SB_VERT) or of a
// control that is a bar itself (SB_CTL).
int GetScrollPos(HWND hwnd, int bar);
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);
void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);

// The system menu: a window's Move and Close, greyed and enabled by command
// (MF_BYCOMMAND, SC_MOVE, SC_CLOSE) or by position (MF_BYPOSITION).
// GetSystemMenu with revert TRUE puts the menu back as it was made and gives
// 0. EnableMenuItem gives the previous state, GetMenuState the state
// (MF_GRAYED, MF_DISABLED, MF_SEPARATOR); both -1 for an item the menu does
// not have.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);

// A modal message box owned by owner: MB_OK, MB_OKCANCEL or MB_YESNO with
// one of the MB_ICON... icons. Gives the button chosen (IDOK ...), 0 when
// the box cannot be made.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Help: HELP_CONTEXT shows topic data of the help file in the help viewer
// (one for all callers, the topic replaced); HELP_QUIT closes the viewer.
// FALSE when the file or the topic cannot be found.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

// Monitors, as the platform's later versions tell a program of them: each
// monitor's rectangle on the screen (its work area is the same: no task bar
// takes a part of it), the first the primary. A handle stays good while the
// monitors stay as they are.
using HMONITOR = HANDLE;
struct MONITORINFO {
    DWORD cbSize;  // sizeof(MONITORINFO), set by the caller
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;  // MONITORINFOF_PRIMARY
};
constexpr DWORD MONITORINFOF_PRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
// Called for each monitor with its handle, the DC given to
// EnumDisplayMonitors and the monitor's rectangle; FALSE stops the calls.
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC hdc, RECT* rect, LPARAM data);
// Each monitor in turn. Without a DC the rectangles are the screen's;
// with a window's DC they are the monitors' parts of its client area, in
// the DC's coordinates (the DC itself is handed on as it is). A clip, in
// the same coordinates, narrows them further; a monitor outside is left out.
BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The monitor that holds most of the window.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
