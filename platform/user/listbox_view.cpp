// What a list box shows of its rows: the rows in view and how they scroll,
// up and down by rows and sideways by pixels, with the bars that show while
// there is something to scroll; the rows painted, or drawn by the parent of
// an owner-drawn list, which is told of each change of a row's selection
// and of the focus as it happens.
#include <algorithm>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/user/listbox_internal.h"

namespace layer::user::listbox {

namespace {

constexpr int kMargin = 2;           // pixels left of the text
constexpr int kDefaultTabUnits = 2;  // LB_SETTABSTOPS without stops, in dialog units

int MaxTop(Window& w) { return DataOf(w).rows.maxTop(RowsShown(w)); }

int MaxLeft(Window& w) { return std::max(0, DataOf(w).extent - ClientWidth(w)); }

// A bar's range: shown while there is something to scroll, or always, with
// nothing to scroll and no thumb, under LBS_DISABLENOSCROLL.
void SetBar(Window& w, int bar, int maximum, int position) {
    if (maximum == 0 && (w.style & LBS_DISABLENOSCROLL)) {
        w.scroll[bar] = Window::Scroll{0, 0, 0};
        RedrawScrollBar(w.handle, bar);
        return;
    }
    SetScrollRange(w.handle, bar, 0, maximum, FALSE);
    SetScrollPos(w.handle, bar, position, TRUE);
}

void SetLeft(Window& w, int left) {
    ListBoxData& d = DataOf(w);
    left = std::clamp(left, 0, MaxLeft(w));
    if (left == d.left) return;
    d.left = left;
    Redraw(w);
    if (d.hScrollBar) SetScrollPos(w.handle, SB_HORZ, left, TRUE);
}

// Asks the parent to draw a row of an owner-drawn list.
void DrawItem(Window& w, HDC hdc, int index, UINT action) {
    ListBoxData& d = DataOf(w);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = w.id;
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = action;
    dis.itemState = static_cast<UINT>((index == d.rows.selection() ? ODS_SELECTED : 0) |
                                      (d.focused && index == d.rows.caret() ? ODS_FOCUS : 0) |
                                      (w.style & WS_DISABLED ? ODS_DISABLED : 0));
    dis.hwndItem = w.handle;
    dis.hDC = hdc;
    dis.rcItem = ItemRect(w, index);
    dis.itemData = d.rows[index].data;
    SendMessage(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&dis));
}

bool Shown(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    return d.rows.valid(index) && index >= d.rows.top() && index < d.rows.top() + RowsShown(w) + 1;
}

// Tells the parent of one change on the rows shown, drawing at once.
void DrawChange(Window& w, std::initializer_list<std::pair<int, UINT>> changes) {
    HWND hwnd = w.handle;
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    for (auto [index, action] : changes) {
        Window* still = FindWindow(hwnd);
        if (!still) break;
        if (Shown(*still, index)) DrawItem(*still, hdc, index, action);
    }
    ReleaseDC(hwnd, hdc);
}

void PaintOwnerDrawn(Window& w, HDC hdc, const RECT& client) {
    HWND hwnd = w.handle;
    for (int i = DataOf(w).rows.top(), y = 0; y < client.bottom; ++i, y += DataOf(w).rowHeight) {
        Window* still = FindWindow(hwnd);
        if (!still || !DataOf(*still).rows.valid(i)) break;
        DrawItem(*still, hdc, i, ODA_DRAWENTIRE);
    }
}

void PaintRow(Window& w, HDC hdc, int i, const RECT& row) {
    ListBoxData& d = DataOf(w);
    bool enabled = !(w.style & WS_DISABLED);
    bool selected = d.rows.selected(i, ManySelected(w));
    if (selected) FillSolid(hdc, row, kSelection);
    SetTextColor(hdc, selected ? kSelectedText : enabled ? kText : kGreyText);
    const std::string& text = d.rows[i].text;
    if (w.style & LBS_USETABSTOPS) {
        TabbedTextOut(hdc, kMargin - d.left, row.top, text.c_str(), static_cast<int>(text.size()),
                      static_cast<int>(d.tabStops.size()), d.tabStops.data(), kMargin - d.left);
    } else {
        RECT box = row;
        box.left = static_cast<int16_t>(kMargin - d.left);
        DrawText(hdc, text.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (d.focused && i == d.rows.caret()) DrawFocusRect(hdc, &row);
}

}  // namespace

int RowsShown(Window& w) {
    ListBoxData& d = DataOf(w);
    RECT r;
    GetClientRect(w.handle, &r);
    return std::max(1, r.bottom / d.rowHeight);
}

int ClientWidth(Window& w) {
    RECT r;
    GetClientRect(w.handle, &r);
    return r.right;
}

void Redraw(Window& w) {
    if (!DataOf(w).noRedraw) InvalidateRect(w.handle, nullptr, FALSE);
}

// The vertical bar comes or goes first: it changes the width the rows have.
void UpdateScrollBars(Window& w) {
    ListBoxData& d = DataOf(w);
    if (d.noRedraw) return;
    if (d.scrollBar) SetBar(w, SB_VERT, MaxTop(w), d.rows.top());
    if (!d.hScrollBar) return;
    d.left = std::clamp(d.left, 0, MaxLeft(w));
    SetBar(w, SB_HORZ, MaxLeft(w), d.left);
}

void SetTop(Window& w, int top) {
    if (!DataOf(w).rows.setTop(top, RowsShown(w))) return;
    Redraw(w);
    UpdateScrollBars(w);
}

void KeepTop(Window& w) {
    ListBoxData& d = DataOf(w);
    d.rows.setTop(d.rows.top(), RowsShown(w));
}

void ScrollIntoView(Window& w, int index) { SetTop(w, DataOf(w).rows.topShowing(index, RowsShown(w))); }

void VerticalScroll(Window& w, WPARAM code, LPARAM lParam) {
    int top = DataOf(w).rows.top();
    int page = std::max(1, RowsShown(w) - 1);
    switch (code) {
        case SB_LINEUP: SetTop(w, top - 1); break;
        case SB_LINEDOWN: SetTop(w, top + 1); break;
        case SB_PAGEUP: SetTop(w, top - page); break;
        case SB_PAGEDOWN: SetTop(w, top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(w, static_cast<int16_t>(LOWORD(lParam))); break;
        case SB_TOP: SetTop(w, 0); break;
        case SB_BOTTOM: SetTop(w, MaxTop(w)); break;
        default: break;
    }
}

void HorizontalScroll(Window& w, WPARAM code, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int width = ClientWidth(w);
    switch (code) {
        case SB_LINELEFT: SetLeft(w, d.left - d.charWidth); break;
        case SB_LINERIGHT: SetLeft(w, d.left + d.charWidth); break;
        case SB_PAGELEFT: SetLeft(w, d.left - width); break;
        case SB_PAGERIGHT: SetLeft(w, d.left + width); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetLeft(w, static_cast<int16_t>(LOWORD(lParam))); break;
        case SB_LEFT: SetLeft(w, 0); break;
        case SB_RIGHT: SetLeft(w, MaxLeft(w)); break;
        default: break;
    }
}

// Tab stops in dialog units, kept in pixels: none gives every two units, one
// a stop every so many units, more each stop; stops must go forwards.
BOOL SetTabStops(Window& w, int count, const int16_t* stops) {
    ListBoxData& d = DataOf(w);
    if (!(w.style & LBS_USETABSTOPS) || count < 0 || (count > 0 && !stops)) return FALSE;
    int unit = LOWORD(GetDialogBaseUnits());
    std::vector<int16_t> pixels;
    if (count == 0) pixels.push_back(static_cast<int16_t>(kDefaultTabUnits * unit / 4));
    for (int i = 0; i < count; ++i) {
        if (stops[i] <= 0 || (i > 0 && stops[i] <= stops[i - 1])) return FALSE;
        pixels.push_back(static_cast<int16_t>(std::min(stops[i] * unit / 4, 0x7FFF)));
    }
    d.tabStops = std::move(pixels);
    Redraw(w);
    return TRUE;
}

RECT ItemRect(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    int y = (index - d.rows.top()) * d.rowHeight;
    int width = std::max(ClientWidth(w), d.extent);
    return RectOf(-d.left, y, width - d.left, y + d.rowHeight);
}

// The parent of an owner-drawn list hears of each change as it is drawn,
// and may destroy the list meanwhile: after each, the list is looked for
// again.
void SetSelection(Window& w, int index) {
    HWND hwnd = w.handle;
    ListBoxData& d = DataOf(w);
    if (!d.rows.valid(index)) index = -1;
    if (index != d.rows.selection()) {
        int old = d.rows.selection();
        int oldCaret = d.rows.caret();
        if (OwnerDrawn(w) && d.focused) {
            // The focus leaves its row before the selection moves, and comes
            // to the new one after it.
            DrawChange(w, {{oldCaret, ODA_FOCUS}});
            if (!FindWindow(hwnd)) return;
            d.focused = false;
            d.rows.setSelection(index);
            DrawChange(w, {{old, ODA_SELECT}, {index, ODA_SELECT}});
            if (!FindWindow(hwnd)) return;
            d.focused = true;
            DrawChange(w, {{d.rows.caret(), ODA_FOCUS}});
        } else if (OwnerDrawn(w)) {
            d.rows.setSelection(index);
            DrawChange(w, {{old, ODA_SELECT}, {index, ODA_SELECT}});
        } else {
            d.rows.setSelection(index);
            Redraw(w);
        }
    }
    if (Window* still = FindWindow(hwnd)) ScrollIntoView(*still, index);
}

void SetFocused(Window& w, bool focused) {
    ListBoxData& d = DataOf(w);
    d.focused = focused;
    if (OwnerDrawn(w))
        DrawChange(w, {{d.rows.caret(), ODA_FOCUS}});
    else
        Redraw(w);
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    ListBoxData& d = DataOf(w);
    const RECT& r = paint.client();
    FillSolid(hdc, r, kFace);
    if (OwnerDrawn(w)) {
        PaintOwnerDrawn(w, hdc, r);
        return;
    }
    SetBkMode(hdc, TRANSPARENT);
    for (int i = d.rows.top(), y = 0; i < d.rows.count() && y < r.bottom; ++i, y += d.rowHeight)
        PaintRow(w, hdc, i, RectOf(0, y, r.right, y + d.rowHeight));
}

}  // namespace layer::user::listbox
