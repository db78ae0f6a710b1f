// The list box control: rows of Shift-JIS strings, sorted (LBS_SORT) or in
// the order given, each with a DWORD of item data; one selected row at most,
// or any number under LBS_EXTENDEDSEL and LBS_MULTIPLESEL (the extended
// list selects a range with Shift and adds rows with Ctrl).
// The selection moves by keys, by a typed character (the next row beginning
// with it) and by the mouse, following it while the button is held; the rows
// scroll to keep it in view, with a vertical scroll bar (WS_VSCROLL) shown
// while they do not all fit. As the list a combo box drops down (class
// "ComboLBox") it tells its combo box instead of its parent.
//
// An owner-drawn list (LBS_OWNERDRAWFIXED) draws nothing of its rows: its
// parent draws them on WM_DRAWITEM, each whole (ODA_DRAWENTIRE) when it is
// painted, and is told of each change of a row's selection (ODA_SELECT) and
// of where the focus is (ODA_FOCUS) on the row as it stands, so that a parent
// which only toggles what it drew stays right. Without LBS_HASSTRINGS its
// rows are only their item data. Rows wider than the list scroll sideways
// with the horizontal bar (WS_HSCROLL) once told their width
// (LB_SETHORIZONTALEXTENT); LBS_DISABLENOSCROLL keeps the bars shown, without
// a thumb, while there is nothing to scroll.
#include <cstring>
#include <new>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/listbox_internal.h"

namespace layer::user {

namespace listbox {

ListBoxData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ListBoxData>();
    return static_cast<ListBoxData&>(*w.control);
}

void NotifyParent(Window& w, WORD code) {
    if (DataOf(w).combo) return;
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(w.style & LBS_NOTIFY)) return;
    if (w.isChild()) SendMessage(w.parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

}  // namespace listbox

namespace {

using namespace listbox;

constexpr int kMostItems = 0x7FFF;  // indices are 16-bit

int InsertAt(Window& w, int index, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    if (d.rows.count() >= kMostItems) return LB_ERRSPACE;
    ListRow row;
    try {
        if (HasStrings(w))
            row.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        else
            row.data = lParam;
        d.rows.insert(index, std::move(row));
    } catch (const std::bad_alloc&) {
        NotifyParent(w, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    UpdateScrollBars(w);
    Redraw(w);
    return index;
}

int Add(Window& w, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int index = d.rows.count();
    if ((w.style & LBS_SORT) && HasStrings(w)) {
        // After the rows that sort before it or equal to it, as the platform did.
        index = d.rows.sortedPlace(lParam ? reinterpret_cast<const char*>(lParam) : "");
    }
    return InsertAt(w, index, lParam);
}

int Delete(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!d.rows.valid(index)) return LB_ERR;
    d.rows.erase(index);
    KeepTop(w);
    UpdateScrollBars(w);
    Redraw(w);
    return d.rows.count();
}

void Reset(Window& w) {
    DataOf(w).rows.clear();
    UpdateScrollBars(w);
    Redraw(w);
}

// LB_FINDSTRING's search: rows beginning with the text, or, in a list
// without strings, rows whose data is the value.
int Find(Window& w, int start, LPARAM key) {
    ListBoxData& d = DataOf(w);
    if (!HasStrings(w)) return d.rows.findData(start, key);
    return d.rows.findPrefix(start, key ? std::string_view(reinterpret_cast<const char*>(key)) : std::string_view());
}

LRESULT GetText(Window& w, int index, char* out) {
    ListBoxData& d = DataOf(w);
    if (!d.rows.valid(index) || !out) return LB_ERR;
    if (!HasStrings(w)) {
        std::memcpy(out, &d.rows[index].data, sizeof(DWORD));
        return sizeof(DWORD);
    }
    const std::string& t = d.rows[index].text;
    std::memcpy(out, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

// LB_SETSEL: a row, or every row with index -1; the parent is not told.
LRESULT SetSel(Window& w, bool select, int index) {
    if (!ManySelected(w) || !DataOf(w).rows.mark(index, select)) return LB_ERR;
    Redraw(w);
    return LB_OKAY;
}

// The list's geometry: its rows' height and rectangles, its tab stops, and
// how wide its rows are.
LRESULT ViewMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int index = static_cast<int16_t>(wParam);
    switch (message) {
        case LB_GETITEMHEIGHT: return d.rowHeight;
        case LB_GETITEMRECT:
            if (!d.rows.valid(index) || !lParam) return LB_ERR;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(w, index);
            return LB_OKAY;
        case LB_SETTABSTOPS: return SetTabStops(w, wParam, reinterpret_cast<const int16_t*>(lParam));
        case LB_SETHORIZONTALEXTENT:
            d.extent = wParam;
            UpdateScrollBars(w);
            Redraw(w);
            return 0;
        case LB_GETHORIZONTALEXTENT: return d.extent;
        default: return DefWindowProc(w.handle, message, wParam, lParam);
    }
}

// What is selected, and the first row shown; the parent is told of none of it.
LRESULT SelectionMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int index = static_cast<int16_t>(wParam);
    switch (message) {
        case LB_SETCURSEL: {
            bool valid = d.rows.valid(index);
            SetSelection(w, index);
            return valid ? index : LB_ERR;
        }
        case LB_GETCURSEL: return d.rows.selection();
        case LB_SETSEL: return SetSel(w, wParam != 0, static_cast<int>(static_cast<int16_t>(LOWORD(lParam))));
        case LB_GETSEL:
            if (!d.rows.valid(index)) return LB_ERR;
            return d.rows.selected(index, ManySelected(w));
        case LB_GETSELCOUNT: return ManySelected(w) ? d.rows.markedCount() : LB_ERR;
        case LB_GETSELITEMS:
            if (!ManySelected(w) || !lParam) return LB_ERR;
            return d.rows.markedRows(static_cast<int>(wParam), reinterpret_cast<int16_t*>(lParam));
        case LB_SELECTSTRING: {
            int found = Find(w, index, lParam);
            if (found != LB_ERR) SetSelection(w, found);
            return found;
        }
        case LB_GETTOPINDEX: return d.rows.top();
        case LB_SETTOPINDEX:
            if (!d.rows.valid(index)) return LB_ERR;
            SetTop(w, index);
            return LB_OKAY;
        default: return ViewMessage(w, message, wParam, lParam);
    }
}

// The rows: put in, taken out, read and searched. Item data is as wide as
// an LPARAM, so it can refer to memory.
LRESULT RowMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int index = static_cast<int16_t>(wParam);
    switch (message) {
        case LB_ADDSTRING: return Add(w, lParam);
        case LB_INSERTSTRING:
            if (index == -1) index = d.rows.count();
            if (index < 0 || index > d.rows.count()) return LB_ERR;
            return InsertAt(w, index, lParam);
        case LB_DELETESTRING: return Delete(w, index);
        case LB_RESETCONTENT: Reset(w); return LB_OKAY;
        case LB_GETCOUNT: return d.rows.count();
        case LB_GETTEXT: return GetText(w, index, reinterpret_cast<char*>(lParam));
        case LB_GETTEXTLEN:
            if (!d.rows.valid(index)) return LB_ERR;
            return HasStrings(w) ? static_cast<LRESULT>(d.rows[index].text.size()) : sizeof(DWORD);
        case LB_FINDSTRING: return Find(w, index, lParam);
        case LB_GETITEMDATA:
            if (!d.rows.valid(index)) return LB_ERR;
            return d.rows[index].data;
        case LB_SETITEMDATA:
            if (!d.rows.valid(index)) return LB_ERR;
            d.rows[index].data = lParam;
            return LB_OKAY;
        default: return SelectionMessage(w, message, wParam, lParam);
    }
}

void Create(Window& w, const CREATESTRUCT* cs) {
    ListBoxData& d = DataOf(w);
    d.scrollBar = w.style & WS_VSCROLL;
    d.hScrollBar = w.style & WS_HSCROLL;
    if (w.cls && w.cls->name == kComboListClass && cs)
        d.combo = static_cast<HWND>(reinterpret_cast<uintptr_t>(cs->lpCreateParams));
    if (HDC hdc = GetDC(w.handle)) {
        TEXTMETRIC tm{};
        if (GetTextMetrics(hdc, &tm) && tm.tmHeight > 0) d.rowHeight = tm.tmHeight;
        if (tm.tmAveCharWidth > 0) d.charWidth = tm.tmAveCharWidth;
        ReleaseDC(w.handle, hdc);
    }
    UpdateScrollBars(w);
    // A list shows whole rows only, unless told otherwise: its height, with
    // the scroll bars that show from the start, is cut to a whole number of
    // rows, never to none. A combo box sizes its own list.
    RECT client;
    GetClientRect(w.handle, &client);
    const int spare = client.bottom % d.rowHeight;
    if (!(w.style & LBS_NOINTEGRALHEIGHT) && !d.combo && cs && spare > 0 && client.bottom > d.rowHeight)
        SetWindowPos(w.handle, 0, 0, 0, cs->cx, cs->cy - spare, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first row shown and the bars follow the rows and the height, drawn anew.
void Refit(Window& w) {
    KeepTop(w);
    UpdateScrollBars(w);
    Redraw(w);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE: Create(*w, reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: Redraw(*w); return 0;
        case WM_SIZE: Refit(*w); return 0;
        case WM_SETFOCUS:
            SetFocused(*w, true);
            if ((w = FindWindow(hwnd))) NotifyParent(*w, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            FocusLost(*w);
            SetFocused(*w, false);
            if ((w = FindWindow(hwnd))) NotifyParent(*w, LBN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            if (KeyDown(*w, wParam)) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_CHAR: TypeChar(*w, static_cast<BYTE>(wParam)); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_TIMER:
        case WM_LBUTTONUP: return MouseMessage(*w, message, wParam, lParam);
        case WM_VSCROLL: VerticalScroll(*w, wParam, lParam); return 0;
        case WM_HSCROLL: HorizontalScroll(*w, wParam, lParam); return 0;
        case WM_SETREDRAW:
            // Many rows at once (a directory listed) draw once, at the end.
            DataOf(*w).noRedraw = wParam == FALSE;
            if (wParam != FALSE) Refit(*w);
            return 0;
        default: return RowMessage(*w, message, wParam, lParam);
    }
}

}  // namespace layer::user
