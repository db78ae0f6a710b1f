// What the list box control keeps for each list, and the pieces of it that
// its files share: the window procedure and the messages (listbox.cpp),
// what shows of the rows and how they scroll (listbox_view.cpp), and the
// user's choice of rows by the keys and the mouse (listbox_input.cpp). The
// rows and the selection themselves are a ListRows.
#pragma once

#include <vector>

#include "platform/user/dialog_internal.h"
#include "platform/user/list_rows.h"

namespace layer::user::listbox {

struct ListBoxData : ControlData {
    ListRows rows;
    int rowHeight = 16;
    int charWidth = 8;              // the font's average character: a sideways line
    bool scrollBar = false;         // asked for WS_VSCROLL; the bar shows while the rows do not fit
    bool hScrollBar = false;        // asked for WS_HSCROLL; the bar shows while the extent does not fit
    int extent = 0;                 // LB_SETHORIZONTALEXTENT: how wide the rows are, in pixels
    int left = 0;                   // how far the rows are scrolled sideways, in pixels
    std::vector<int16_t> tabStops;  // LBS_USETABSTOPS: pixels; none, the text's default
    bool focused = false;
    bool tracking = false;  // the left button went down in the list and is held
    int pendingLead = -1;   // the lead byte of a typed double-byte character
    HWND combo = 0;         // the combo box this list drops down for
    bool noRedraw = false;  // WM_SETREDRAW FALSE: changes are drawn when it is TRUE again
};

ListBoxData& DataOf(Window& w);

inline bool HasStrings(const Window& w) { return !(w.style & LBS_OWNERDRAWFIXED) || (w.style & LBS_HASSTRINGS); }
inline bool OwnerDrawn(const Window& w) { return (w.style & LBS_OWNERDRAWFIXED) != 0; }
inline bool ManySelected(const Window& w) { return (w.style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }

// Tells the parent, unless the list is a combo box's.
void NotifyParent(Window& w, WORD code);

// What shows (listbox_view.cpp).
int RowsShown(Window& w);  // whole rows the client area holds, at least one
int ClientWidth(Window& w);
void Redraw(Window& w);
// The bars' ranges follow the rows and the extent.
void UpdateScrollBars(Window& w);
void SetTop(Window& w, int top);
// The first row shown kept to the rows, after they or the height changed;
// nothing is drawn.
void KeepTop(Window& w);
void ScrollIntoView(Window& w, int index);
void VerticalScroll(Window& w, WPARAM code, LPARAM lParam);
void HorizontalScroll(Window& w, WPARAM code, LPARAM lParam);
BOOL SetTabStops(Window& w, int count, const int16_t* stops);
// A row's rectangle in client coordinates, as wide as the rows are and
// moved with the sideways scroll.
RECT ItemRect(Window& w, int index);
// The one selected row, shown as it moves (an owner-drawn list's parent
// told of each change), and brought into view; the parent hears of no choice.
void SetSelection(Window& w, int index);
void SetFocused(Window& w, bool focused);
void Paint(Window& w);

// The user's choice (listbox_input.cpp).
// Selects a row as the user did: the parent hears of a change.
void Choose(Window& w, int index);
bool KeyDown(Window& w, WPARAM vk);
void TypeChar(Window& w, BYTE c);
LRESULT MouseMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam);
// The focus goes: a half-typed character is forgotten, a held mouse let go.
void FocusLost(Window& w);

}  // namespace layer::user::listbox
