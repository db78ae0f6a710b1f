// How the user chooses rows of a list box: the arrow and page keys move the
// selection (in a list of many, the caret, choosing as Shift and Ctrl say),
// Space chooses in a list of many, a typed character moves to the next row
// beginning with it, and the mouse chooses the row it presses, following it
// while the button is held and scrolling when it is held above or below the
// rows. A list dropped down for a combo box tells its combo box instead.
#include <algorithm>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/kernel.h"
#include "platform/user/listbox_internal.h"

namespace layer::user::listbox {

namespace {

constexpr UINT kScrollTimer = 0xFFF1;  // scrolls while the held mouse is above or below
constexpr UINT kScrollPeriod = 100;

// In a list of many selections the choice that the keys held make.
Pick PickFromKeys(const Window& w, bool byKey) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    if (w.style & LBS_MULTIPLESEL) return byKey ? Pick::CaretOnly : Pick::Toggle;
    if (shift) return Pick::Range;
    if (control) return byKey ? Pick::CaretOnly : Pick::Toggle;
    return Pick::Alone;
}

void ChooseMany(Window& w, int index, Pick pick) {
    ListBoxData& d = DataOf(w);
    if (!d.rows.valid(index)) return;
    bool changed = d.rows.choose(index, pick, GetKeyState(VK_CONTROL) < 0);
    Redraw(w);
    ScrollIntoView(w, index);
    if (changed) NotifyParent(w, LBN_SELCHANGE);
}

// Space chooses the caret's row in a list of many: alone, as the end of a
// range with Shift, or added or taken away with Ctrl (or in a plain list
// of many).
bool SpaceKey(Window& w) {
    if (!ManySelected(w)) return false;
    ListBoxData& d = DataOf(w);
    if (d.rows.count() == 0) return true;
    int at = std::max(d.rows.selection(), 0);
    if (GetKeyState(VK_SHIFT) < 0)
        ChooseMany(w, at, Pick::Range);
    else if ((w.style & LBS_MULTIPLESEL) || GetKeyState(VK_CONTROL) < 0)
        ChooseMany(w, at, Pick::Toggle);
    else
        ChooseMany(w, at, Pick::Alone);
    return true;
}

// The row at a client y, and whether y is above (-1) or below (1) the rows shown.
int RowAt(Window& w, int y, int* outside) {
    ListBoxData& d = DataOf(w);
    int rows = RowsShown(w);
    *outside = y < 0 ? -1 : y >= rows * d.rowHeight ? 1 : 0;
    int row = std::clamp(y < 0 ? -1 : y / d.rowHeight, -1, rows);
    return d.rows.top() + row;
}

// The held mouse selects the row under it; above or below the rows shown it
// scrolls, one row each move and each tick of the timer.
void TrackTo(Window& w, int y) {
    ListBoxData& d = DataOf(w);
    int outside = 0;
    int index = RowAt(w, y, &outside);
    if (outside)
        SetTimer(w.handle, kScrollTimer, kScrollPeriod, nullptr);
    else
        KillTimer(w.handle, kScrollTimer);
    if (d.rows.count() == 0) return;
    index = std::clamp(index, 0, d.rows.count() - 1);
    // Dragging over an extended list selects the rows from where the
    // button went down.
    if (ManySelected(w) && !(w.style & LBS_MULTIPLESEL)) {
        if (index != d.rows.selection()) ChooseMany(w, index, Pick::Range);
        return;
    }
    if (ManySelected(w)) return;
    Choose(w, index);
}

bool InsideClient(Window& w, LPARAM lParam) {
    RECT r;
    GetClientRect(w.handle, &r);
    int x = static_cast<int16_t>(LOWORD(lParam));
    int y = static_cast<int16_t>(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

void EndTracking(Window& w) {
    DataOf(w).tracking = false;
    KillTimer(w.handle, kScrollTimer);
}

// A press while this list is dropped down (it holds the mouse): in the rows
// it selects, on the scroll bar it scrolls, anywhere else it closes the list.
void DroppedPress(Window& w, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    if (InsideClient(w, lParam)) {
        d.tracking = true;
        TrackTo(w, static_cast<int16_t>(HIWORD(lParam)));
        return;
    }
    POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(w.handle, &p);
    if (ScrollBarHitTest(w, p.x, p.y) == HTVSCROLL) {
        HWND hwnd = w.handle;
        Rect ws = WindowManager::current().windowInScreen(w);
        TrackScrollBar(hwnd, SB_VERT, p.x - ws.left, p.y - ws.top);
        return;
    }
    ComboListPicked(d.combo, false);
}

// A press in the list: the focus comes to it, the mouse is held, and a
// press on a row chooses it; a double click there tells the parent.
void Press(Window& w, UINT message, LPARAM lParam) {
    HWND hwnd = w.handle;
    if (DataOf(w).combo) {
        DroppedPress(w, lParam);
        return;
    }
    if (!DataOf(w).focused) SetFocus(hwnd);
    Window* self = FindWindow(hwnd);
    if (!self) return;
    ListBoxData& d = DataOf(*self);
    int outside = 0;
    int row = RowAt(*self, static_cast<int16_t>(HIWORD(lParam)), &outside);
    d.tracking = true;
    SetCapture(hwnd);
    if (!d.rows.valid(row) || outside) return;
    Choose(*self, row);
    if (message == WM_LBUTTONDBLCLK && (self = FindWindow(hwnd))) NotifyParent(*self, LBN_DBLCLK);
}

// The timer of a mouse held above or below the rows: one row further that way.
void ScrollTick(Window& w) {
    ListBoxData& d = DataOf(w);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(w.handle, &p);
    int outside = 0;
    RowAt(w, p.y, &outside);
    if (!outside) {
        KillTimer(w.handle, kScrollTimer);
        return;
    }
    int next = d.rows.selection() < 0 ? d.rows.top() : d.rows.selection() + outside;
    if (d.rows.valid(next)) Choose(w, next);
}

// The button let go: a dropped list picks the row it is over.
void Release(Window& w, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    bool wasTracking = d.tracking;
    EndTracking(w);
    if (d.combo) {
        int outside = 0;
        int row = RowAt(w, static_cast<int16_t>(HIWORD(lParam)), &outside);
        if (InsideClient(w, lParam) && d.rows.valid(row)) ComboListPicked(d.combo, true);
        return;
    }
    if (wasTracking) ReleaseCapture();
}

}  // namespace

void Choose(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!d.rows.valid(index)) return;
    if (ManySelected(w)) {
        ChooseMany(w, index, PickFromKeys(w, false));
        return;
    }
    bool changed = index != d.rows.selection();
    HWND hwnd = w.handle;
    SetSelection(w, index);
    Window* still = FindWindow(hwnd);
    if (changed && still) NotifyParent(*still, LBN_SELCHANGE);
}

bool KeyDown(Window& w, WPARAM vk) {
    if (vk == VK_SPACE) return SpaceKey(w);
    ListBoxData& d = DataOf(w);
    std::optional<int> to = d.rows.rowForKey(vk, std::max(1, RowsShown(w) - 1));
    if (!to) return false;
    if (*to < 0) return true;
    if (ManySelected(w))
        ChooseMany(w, *to, PickFromKeys(w, true));
    else
        Choose(w, *to);
    return true;
}

// A typed character, or a double-byte one whole, moves to the next row
// beginning with it. A lead byte waits for its trail byte; a byte that
// cannot trail it drops it and is typed on its own. In a list of many the
// row is chosen alone (the caret moves in a plain list of many): the Shift
// that typed a capital makes no range.
void TypeChar(Window& w, BYTE c) {
    ListBoxData& d = DataOf(w);
    char typed[2] = {static_cast<char>(c), 0};
    size_t length = 1;
    if (d.pendingLead >= 0 && cp932::IsTrailByte(c)) {
        typed[0] = static_cast<char>(d.pendingLead);
        typed[1] = static_cast<char>(c);
        length = 2;
    }
    d.pendingLead = -1;
    if (length == 1 && IsDBCSLeadByte(c)) {
        d.pendingLead = c;
        return;
    }
    if (length == 1 && c < 0x20) return;
    if (!HasStrings(w)) return;
    int found = d.rows.findPrefix(d.rows.selection(), std::string_view(typed, length));
    if (found == LB_ERR) return;
    if (ManySelected(w))
        ChooseMany(w, found, (w.style & LBS_MULTIPLESEL) ? Pick::CaretOnly : Pick::Alone);
    else
        Choose(w, found);
}

LRESULT MouseMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: Press(w, message, lParam); return 0;
        case WM_MOUSEMOVE:
            // A dropped list follows the mouse while the button is held,
            // also when it went down on the combo box.
            if (d.tracking || (d.combo && GetKeyState(VK_LBUTTON) < 0))
                TrackTo(w, static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        case WM_TIMER:
            if (wParam == kScrollTimer) ScrollTick(w);
            return 0;
        case WM_LBUTTONUP: Release(w, lParam); return 0;
        default: return DefWindowProc(w.handle, message, wParam, lParam);
    }
}

void FocusLost(Window& w) {
    ListBoxData& d = DataOf(w);
    d.pendingLead = -1;
    if (d.tracking && !d.combo) {
        EndTracking(w);
        ReleaseCapture();
    }
}

}  // namespace layer::user::listbox
