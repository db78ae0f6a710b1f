// The combo box, drop-down list style: a field that shows the selected row
// and a button with an arrow; the rows live in a list box of class
// "ComboLBox", a top-level window of its own that drops down below the field
// (above it when the screen ends) and holds the mouse while it is down. The
// height the combo box was made with is the dropped list's; the window itself
// is as tall as the field. A row picked in the dropped list (a click or
// Enter) becomes the selection; Escape or a click elsewhere leaves it as it
// was.
#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/monitor.h"
#include "platform/user/style.h"

namespace layer::user {

namespace {

// With rows 16 high the field is 24 high.
constexpr int kFieldPadding = 8;  // the field's height over a row's
constexpr int kTextMargin = 2;

// State of one combo box. Rows and current selection aren't here: the list window holds them and
// is asked by message whenever they are needed.
struct ComboData : ControlData {
    // Zero until Create has stored it, and again after WM_DESTROY.
    HWND list = 0;
    int listHeight = 0;  // the height asked for at creation
    bool dropped = false;
    // The row selected when the list dropped: what a cancel goes back to, and what CloseUp
    // compares with to see whether the selection changed.
    int selectionAtDrop = -1;
    bool focused = false;
};

// The state belongs to the window, so the reference dies with it. After a call that can run the
// parent's code, look the window up by handle and fetch this again.
ComboData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ComboData>();
    return static_cast<ComboData&>(*w.control);
}

// Answers CB_ERR when there is no list, as during creation and destruction. It is negative, so
// callers treat it like "no row selected" or a failed query.
LRESULT ToList(ComboData& d, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindow(d.list) ? SendMessage(d.list, message, wParam, lParam) : CB_ERR;
}

int Selection(ComboData& d) { return static_cast<int>(ToList(d, LB_GETCURSEL, 0, 0)); }

void Notify(Window& w, WORD code) { SendMessage(w.parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code)); }

void Redraw(Window& w) { InvalidateRect(w.handle, nullptr, FALSE); }

std::string SelectedText(ComboData& d) {
    int sel = Selection(d);
    if (sel < 0) return {};
    LRESULT length = ToList(d, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (length < 0) return {};
    // One byte more than the length, for the terminator that LB_GETTEXT writes, then cut off
    // again: "abc" needs 4 bytes and ends up with size 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ToList(d, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int RowHeight(ComboData& d) {
    LRESULT h = ToList(d, LB_GETITEMHEIGHT, 0, 0);
    // The fallback also keeps Drop from dividing by zero.
    return h > 0 ? static_cast<int>(h) : 16;
}

void Drop(Window& w) {
    ComboData& d = DataOf(w);
    if (d.dropped || !IsWindow(d.list)) return;
    HWND hwnd = w.handle;
    d.selectionAtDrop = Selection(d);
    Notify(w, CBN_DROPDOWN);
    Window* self = FindWindow(hwnd);
    if (!self) return;
    ComboData& data = DataOf(*self);
    RECT field;
    GetWindowRect(hwnd, &field);
    // Whole rows within the height asked for, and their border.
    int row = RowHeight(data);
    int rows = std::max(1, (data.listHeight - 2) / row);
    int height = rows * row + 2;
    int y = field.bottom;
    // Above the field when the field's monitor ends first.
    const Rect monitor = MonitorArea(hwnd);
    if (y + height > monitor.bottom && field.top - height >= monitor.top) y = field.top - height;
    SetWindowPos(data.list, HWND_TOP, field.left, y, field.right - field.left, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SendMessage(data.list, LB_SETCURSEL, static_cast<WPARAM>(data.selectionAtDrop), 0);
    data.dropped = true;
    SetCapture(data.list);
    Redraw(*self);
}

// Hides the list and settles the selection: accept keeps the row the list is on now, otherwise the
// row from before the drop comes back.
void CloseUp(Window& w, bool accept) {
    ComboData& d = DataOf(w);
    if (!d.dropped) return;
    // Cleared before anything else, so a call that comes back here through the messages sent below
    // returns at once.
    d.dropped = false;
    HWND hwnd = w.handle;
    // Releases the mouse only if the list still has it, so another window's capture isn't ended.
    if (GetCapture() == d.list) ReleaseCapture();
    SetWindowPos(d.list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    int now = Selection(d);
    // Dropped on row 2 and moved to row 5: accepting leaves 5 and counts as a change; cancelling
    // sets 2 again, and the parent gets no CBN_SELCHANGE.
    if (!accept && now != d.selectionAtDrop) {
        ToList(d, LB_SETCURSEL, static_cast<WPARAM>(d.selectionAtDrop), 0);
        now = d.selectionAtDrop;
    }
    bool changed = now != d.selectionAtDrop;
    Redraw(w);
    Notify(w, CBN_CLOSEUP);
    // The CBN_CLOSEUP handler may have destroyed the window, so the handle is checked before the
    // second message.
    if (changed && FindWindow(hwnd)) Notify(*FindWindow(hwnd), CBN_SELCHANGE);
}

// A key or character for the rows; while the list is closed the selection
// changes at once and the parent hears of it.
void ToRows(Window& w, UINT message, WPARAM wParam) {
    ComboData& d = DataOf(w);
    HWND hwnd = w.handle;
    int before = Selection(d);
    ToList(d, message, wParam, 0);
    Window* self = FindWindow(hwnd);
    if (!self) return;
    Redraw(*self);
    // While the list is down, moving through the rows isn't reported here; CloseUp reports the
    // outcome once.
    if (!DataOf(*self).dropped && Selection(DataOf(*self)) != before) Notify(*self, CBN_SELCHANGE);
}

bool IsRowKey(WPARAM vk) {
    switch (vk) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT: return true;
        default: return false;
    }
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    ComboData& d = DataOf(w);
    const RECT& r = paint.client();
    bool enabled = !(w.style & WS_DISABLED);
    FrameSolid(hdc, r, kText);
    // The field, sunk in by a shadow line at its top and left.
    int buttonLeft = std::max<int>(1, r.right - kScrollBarSize);
    RECT field = RectOf(1, 1, buttonLeft, r.bottom - 1);
    FillSolid(hdc, field, kFace);
    FillSolid(hdc, RectOf(field.left, field.top, field.right, field.top + 1), kGreyText);
    FillSolid(hdc, RectOf(field.left, field.top, field.left + 1, field.bottom), kGreyText);
    RECT text = RectOf(field.left + kTextMargin, field.top + kTextMargin, field.right - kTextMargin + 1,
                       field.bottom - kTextMargin + 1);
    bool highlight = d.focused && !d.dropped;
    if (highlight) FillSolid(hdc, text, kSelection);
    RECT inner = text;
    inner.left = static_cast<int16_t>(inner.left + kTextMargin);
    std::string selected = SelectedText(d);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, !enabled ? kGreyText : highlight ? kSelectedText : kText);
    DrawText(hdc, selected.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (d.focused) DrawFocusRect(hdc, &text);
    // The button: a bevel with an arrow over a bar.
    RECT button = RectOf(buttonLeft - 1, 0, r.right, r.bottom);
    FrameSolid(hdc, button, kText);
    DrawBevel(hdc, RectOf(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1), false);
    COLORREF arrow = enabled ? kText : kGreyText;
    int cx = (button.left + button.right) / 2;
    int top = (button.top + button.bottom) / 2 - 3;
    for (int i = 0; i < 4; ++i) FillSolid(hdc, RectOf(cx - 3 + i, top + i, cx + 4 - i, top + i + 1), arrow);
    FillSolid(hdc, RectOf(cx - 3, top + 5, cx + 4, top + 6), arrow);
}

// Makes the list window with the styles that concern rows, then shrinks the combo box to its
// field. False makes WM_CREATE return -1, which stops the creation.
bool Create(Window& w, const CREATESTRUCT* cs) {
    ComboData& d = DataOf(w);
    d.listHeight = cs ? cs->cy : 0;
    DWORD style = WS_POPUP | WS_BORDER | LBS_NOTIFY;
    if (w.style & WS_VSCROLL) style |= WS_VSCROLL;
    if (w.style & CBS_SORT) style |= LBS_SORT;
    if (w.style & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
    if (w.style & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
    // The bars are the list's; the field has none of its own.
    w.style &= ~(WS_VSCROLL | WS_HSCROLL);
    HWND hwnd = w.handle;
    // The combo box goes in twice: as the owner, and as the creation parameter, which the list's
    // WM_CREATE can read. The size is at least 1 by 1, even if the combo box was made with zero.
    HWND list = CreateWindowEx(WS_EX_TOPMOST, kComboListClass, "", style, 0, 0, std::max(1, w.rect.width()),
                               std::max(1, d.listHeight), hwnd, 0, w.instance,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd)));
    Window* self = FindWindow(hwnd);
    if (!list || !self) return false;
    ComboData& data = DataOf(*self);
    // Stored before RowHeight is called, which asks this list and would otherwise return the
    // fallback of 16.
    data.list = list;
    MoveWindow(hwnd, self->rect.left, self->rect.top, self->rect.width(), RowHeight(data) + kFieldPadding, FALSE);
    return true;
}

}  // namespace

// Takes a handle, so a combo box that is already gone is passed over.
void ComboListPicked(HWND combo, bool accept) {
    if (Window* w = FindWindow(combo)) CloseUp(*w, accept);
}

namespace {

void ToggleDrop(Window& w) {
    if (DataOf(w).dropped)
        CloseUp(w, true);
    else
        Drop(w);
}

// F4, or Alt with Down or Up, drops the list or closes it taking the row
// picked; while it is down, Enter takes the row and Escape leaves it. The
// arrow and page keys go through the rows.
LRESULT KeyMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboData& d = DataOf(w);
    if (message == WM_SYSKEYDOWN) {
        if ((wParam != VK_DOWN && wParam != VK_UP) || !(lParam & KF_ALTDOWN_LPARAM))
            return DefWindowProc(w.handle, message, wParam, lParam);
        ToggleDrop(w);
        return 0;
    }
    if (wParam == VK_F4)
        ToggleDrop(w);
    else if (d.dropped && wParam == VK_RETURN)
        CloseUp(w, true);
    else if (d.dropped && wParam == VK_ESCAPE)
        CloseUp(w, false);
    else if (IsRowKey(wParam))
        ToRows(w, WM_KEYDOWN, wParam);
    else
        return DefWindowProc(w.handle, message, wParam, lParam);
    return 0;
}

// The field's text is the selected row's.
LRESULT GetText(ComboData& d, WPARAM size, char* buffer) {
    if (size == 0 || !buffer) return 0;
    std::string text = SelectedText(d);
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// The messages of the rows and the selection, passed on to the list; the
// field shows what changed.
LRESULT RowMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboData& d = DataOf(w);
    switch (message) {
        case CB_GETCOUNT: return ToList(d, LB_GETCOUNT, wParam, lParam);
        case CB_GETCURSEL: return ToList(d, LB_GETCURSEL, wParam, lParam);
        case CB_GETLBTEXT: return ToList(d, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN: return ToList(d, LB_GETTEXTLEN, wParam, lParam);
        case CB_FINDSTRING: return ToList(d, LB_FINDSTRING, wParam, lParam);
        case CB_GETITEMDATA: return ToList(d, LB_GETITEMDATA, wParam, lParam);
        case CB_SETITEMDATA: return ToList(d, LB_SETITEMDATA, wParam, lParam);
        case CB_ADDSTRING:
        case CB_INSERTSTRING:
        case CB_DELETESTRING:
        case CB_RESETCONTENT:
        case CB_SETCURSEL:
        case CB_SELECTSTRING: {
            UINT forward = message == CB_ADDSTRING      ? LB_ADDSTRING
                           : message == CB_INSERTSTRING ? LB_INSERTSTRING
                           : message == CB_DELETESTRING ? LB_DELETESTRING
                           : message == CB_RESETCONTENT ? LB_RESETCONTENT
                           : message == CB_SETCURSEL    ? LB_SETCURSEL
                                                        : LB_SELECTSTRING;
            HWND hwnd = w.handle;
            LRESULT result = ToList(d, forward, wParam, lParam);
            Window* self = FindWindow(hwnd);
            if (!self) return result;
            Redraw(*self);
            if (result == CB_ERRSPACE) Notify(*self, CBN_ERRSPACE);
            return result;
        }
        default: return DefWindowProc(w.handle, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    ComboData& d = DataOf(*w);
    switch (message) {
        case WM_CREATE: return Create(*w, reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
        case WM_DESTROY:
            if (IsWindow(d.list)) DestroyWindow(d.list);
            d.list = 0;
            return 0;
        case WM_GETDLGCODE: {
            // While the list is down, Enter and Escape are the list's.
            const MSG* msg = reinterpret_cast<const MSG*>(lParam);
            bool listKey = d.dropped && msg && msg->message == WM_KEYDOWN &&
                           (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (listKey ? DLGC_WANTMESSAGE : 0);
        }
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE:
            if (!wParam) CloseUp(*w, false);
            if ((w = FindWindow(hwnd))) Redraw(*w);
            return 0;
        case WM_SETFOCUS:
            d.focused = true;
            Redraw(*w);
            Notify(*w, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            CloseUp(*w, false);
            if (!(w = FindWindow(hwnd))) return 0;
            DataOf(*w).focused = false;
            Redraw(*w);
            Notify(*w, CBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!d.focused) SetFocus(hwnd);
            if ((w = FindWindow(hwnd)) && GetFocus() == hwnd) Drop(*w);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return KeyMessage(*w, message, wParam, lParam);
        case WM_CHAR: ToRows(*w, WM_CHAR, wParam); return 0;
        case WM_GETTEXT: return GetText(d, wParam, reinterpret_cast<char*>(lParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(SelectedText(d).size());
        case CB_SHOWDROPDOWN:
            if (wParam)
                Drop(*w);
            else
                CloseUp(*w, true);
            return TRUE;
        case CB_GETDROPPEDSTATE: return d.dropped;
        default: return RowMessage(*w, message, wParam, lParam);
    }
}

}  // namespace layer::user
