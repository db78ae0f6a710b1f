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
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/style.h"

namespace layer::user {

namespace {

constexpr int kMargin = 2;  // pixels left of the text
constexpr int kMostItems = 0x7FFF;  // indices are 16-bit
constexpr int kDefaultTabUnits = 2;  // LB_SETTABSTOPS without stops, in dialog units
constexpr UINT kScrollTimer = 0xFFF1;  // scrolls while the held mouse is above or below
constexpr UINT kScrollPeriod = 100;

struct Item {
    std::string text;
    LPARAM data = 0;
    bool selected = false;  // in a list of many selections
};

// The rows in their order. Each row lives on its own and the order is a
// list of pointers, so that a row put in or taken out moves pointers, never
// texts: filling a sorted list one row at a time, even in its worst order,
// stays quick.
class RowList {
public:
    RowList() = default;
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;
    ~RowList() { clear(); }

    int size() const { return static_cast<int>(rows_.size()); }
    Item& operator[](int index) { return *rows_[static_cast<size_t>(index)]; }

    // May throw std::bad_alloc, leaving the list as it was.
    void insert(int index, Item item) {
        auto row = std::make_unique<Item>(std::move(item));
        rows_.insert(rows_.begin() + index, row.get());
        row.release();
    }
    void erase(int index) {
        delete rows_[static_cast<size_t>(index)];
        rows_.erase(rows_.begin() + index);
    }
    void clear() {
        for (Item* row : rows_) delete row;
        rows_.clear();
    }

    // The first row that sorts after text, as the platform put a new row
    // after the rows equal to it.
    int upperBound(const char* text) const {
        auto at = std::upper_bound(rows_.begin(), rows_.end(), text,
                                   [](const char* t, const Item* row) { return lstrcmpi(t, row->text.c_str()) < 0; });
        return static_cast<int>(at - rows_.begin());
    }

    template <typename Visit>
    void forEach(Visit visit) {
        for (Item* row : rows_) visit(*row);
    }

private:
    std::vector<Item*> rows_;
};

struct ListBoxData : ControlData {
    RowList items;
    int selection = -1;   // the one selected row; in a list of many, the caret
    int anchor = -1;      // where a range selected with Shift starts
    int top = 0;          // the first row shown
    int rowHeight = 16;
    int charWidth = 8;    // the font's average character: a sideways line
    bool scrollBar = false;  // asked for WS_VSCROLL; the bar shows while the rows do not fit
    bool hScrollBar = false;   // asked for WS_HSCROLL; the bar shows while the extent does not fit
    int extent = 0;            // LB_SETHORIZONTALEXTENT: how wide the rows are, in pixels
    int left = 0;              // how far the rows are scrolled sideways, in pixels
    std::vector<int16_t> tabStops;  // LBS_USETABSTOPS: pixels; none, the text's default
    bool focused = false;
    bool tracking = false;   // the left button went down in the list and is held
    int pendingLead = -1;    // the lead byte of a typed double-byte character
    HWND combo = 0;          // the combo box this list drops down for
    bool noRedraw = false;   // WM_SETREDRAW FALSE: changes are drawn when it is TRUE again
};

ListBoxData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ListBoxData>();
    return static_cast<ListBoxData&>(*w.control);
}

bool HasStrings(const Window& w) {
    return !(w.style & LBS_OWNERDRAWFIXED) || (w.style & LBS_HASSTRINGS);
}

bool OwnerDrawn(const Window& w) { return (w.style & LBS_OWNERDRAWFIXED) != 0; }

int Count(ListBoxData& d) { return d.items.size(); }
bool ManySelected(const Window& w) { return (w.style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }
bool Valid(ListBoxData& d, int index) { return index >= 0 && index < Count(d); }

int Rows(Window& w) {
    ListBoxData& d = DataOf(w);
    RECT r;
    GetClientRect(w.handle, &r);
    return std::max(1, r.bottom / d.rowHeight);
}

int MaxTop(Window& w) { return std::max(0, Count(DataOf(w)) - Rows(w)); }

int ClientWidth(Window& w) {
    RECT r;
    GetClientRect(w.handle, &r);
    return r.right;
}

int MaxLeft(Window& w) { return std::max(0, DataOf(w).extent - ClientWidth(w)); }

void Redraw(Window& w) {
    if (!DataOf(w).noRedraw) InvalidateRect(w.handle, nullptr, FALSE);
}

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

// The bars' ranges follow the rows. The vertical bar comes or goes first: it
// changes the width the rows have.
void UpdateScrollBar(Window& w) {
    ListBoxData& d = DataOf(w);
    if (d.noRedraw) return;
    if (d.scrollBar) SetBar(w, SB_VERT, MaxTop(w), d.top);
    if (!d.hScrollBar) return;
    d.left = std::clamp(d.left, 0, MaxLeft(w));
    SetBar(w, SB_HORZ, MaxLeft(w), d.left);
}

void SetTop(Window& w, int top) {
    ListBoxData& d = DataOf(w);
    top = std::clamp(top, 0, MaxTop(w));
    if (top == d.top) return;
    d.top = top;
    Redraw(w);
    UpdateScrollBar(w);
}

void SetLeft(Window& w, int left) {
    ListBoxData& d = DataOf(w);
    left = std::clamp(left, 0, MaxLeft(w));
    if (left == d.left) return;
    d.left = left;
    Redraw(w);
    if (d.hScrollBar) SetScrollPos(w.handle, SB_HORZ, left, TRUE);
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

void ScrollIntoView(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!Valid(d, index)) return;
    int rows = Rows(w);
    if (index < d.top)
        SetTop(w, index);
    else if (index >= d.top + rows)
        SetTop(w, index - rows + 1);
}

void Notify(Window& w, WORD code) {
    if (DataOf(w).combo) return;
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(w.style & LBS_NOTIFY)) return;
    if (w.style & WS_CHILD) SendMessage(w.parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

// The row that shows the focus while the list has it: the selected one, or
// the first.
int Caret(ListBoxData& d) {
    if (d.selection >= 0) return d.selection;
    return Count(d) > 0 ? 0 : -1;
}

// A row's rectangle in client coordinates, as wide as the rows are and moved
// with the sideways scroll.
RECT ItemRect(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    int y = (index - d.top) * d.rowHeight;
    int width = std::max(ClientWidth(w), d.extent);
    return RECT{static_cast<int16_t>(-d.left), static_cast<int16_t>(y), static_cast<int16_t>(width - d.left),
                static_cast<int16_t>(y + d.rowHeight)};
}

// Asks the parent to draw a row of an owner-drawn list.
void DrawItem(Window& w, HDC hdc, int index, UINT action) {
    ListBoxData& d = DataOf(w);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = w.id;
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = action;
    dis.itemState = static_cast<UINT>((index == d.selection ? ODS_SELECTED : 0) |
                                      (d.focused && index == Caret(d) ? ODS_FOCUS : 0) |
                                      (w.style & WS_DISABLED ? ODS_DISABLED : 0));
    dis.hwndItem = w.handle;
    dis.hDC = hdc;
    dis.rcItem = ItemRect(w, index);
    dis.itemData = d.items[index].data;
    SendMessage(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&dis));
}

bool Shown(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    return Valid(d, index) && index >= d.top && index < d.top + Rows(w) + 1;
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

void SetSelection(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!Valid(d, index)) index = -1;
    if (index != d.selection) {
        int old = d.selection;
        int oldCaret = Caret(d);
        if (OwnerDrawn(w) && d.focused) {
            // The focus leaves its row before the selection moves, and comes
            // to the new one after it.
            DrawChange(w, {{oldCaret, ODA_FOCUS}});
            d.focused = false;
            d.selection = index;
            DrawChange(w, {{old, ODA_SELECT}, {index, ODA_SELECT}});
            d.focused = true;
            DrawChange(w, {{Caret(d), ODA_FOCUS}});
        } else if (OwnerDrawn(w)) {
            d.selection = index;
            DrawChange(w, {{old, ODA_SELECT}, {index, ODA_SELECT}});
        } else {
            d.selection = index;
            Redraw(w);
        }
    }
    ScrollIntoView(w, index);
}

void SetFocused(Window& w, bool focused) {
    ListBoxData& d = DataOf(w);
    d.focused = focused;
    if (OwnerDrawn(w))
        DrawChange(w, {{Caret(d), ODA_FOCUS}});
    else
        Redraw(w);
}

// Rows first to last (either way round) selected, every other row not, or
// left as it is with keep; true when any row changed.
bool SelectRange(ListBoxData& d, int first, int last, bool keep) {
    if (first > last) std::swap(first, last);
    bool changed = false;
    for (int i = 0; i < Count(d); ++i) {
        bool in = i >= first && i <= last;
        if (!in && keep) continue;
        if (d.items[i].selected != in) {
            d.items[i].selected = in;
            changed = true;
        }
    }
    return changed;
}

// In a list of many selections the user's choice of a row: alone, a range
// from the anchor (Shift), one row more or less (Ctrl), or only the caret
// moved (Ctrl with a key).
enum class Pick { Alone, Range, Toggle, CaretOnly };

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
    if (!Valid(d, index)) return;
    bool changed = false;
    switch (pick) {
        case Pick::Alone:
            changed = SelectRange(d, index, index, false);
            d.anchor = index;
            break;
        case Pick::Range:
            if (!Valid(d, d.anchor)) d.anchor = index;
            changed = SelectRange(d, d.anchor, index, GetKeyState(VK_CONTROL) < 0);
            break;
        case Pick::Toggle:
            d.items[index].selected = !d.items[index].selected;
            d.anchor = index;
            changed = true;
            break;
        case Pick::CaretOnly:
            break;
    }
    d.selection = index;
    Redraw(w);
    ScrollIntoView(w, index);
    if (changed) Notify(w, LBN_SELCHANGE);
}

// Selects a row as the user did: the parent hears of a change.
void Choose(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!Valid(d, index)) return;
    if (ManySelected(w)) {
        ChooseMany(w, index, PickFromKeys(w, false));
        return;
    }
    bool changed = index != d.selection;
    SetSelection(w, index);
    if (changed) Notify(w, LBN_SELCHANGE);
}

// LB_SETSEL: a row, or every row with index -1; the parent is not told.
LRESULT SetSel(Window& w, bool select, int index) {
    ListBoxData& d = DataOf(w);
    if (!ManySelected(w)) return LB_ERR;
    if (index == -1) {
        d.items.forEach([select](Item& item) { item.selected = select; });
    } else {
        if (!Valid(d, index)) return LB_ERR;
        d.items[index].selected = select;
        d.selection = index;
        d.anchor = index;
    }
    Redraw(w);
    return LB_OKAY;
}

LRESULT SelCount(Window& w) {
    if (!ManySelected(w)) return LB_ERR;
    ListBoxData& d = DataOf(w);
    LRESULT count = 0;
    d.items.forEach([&count](const Item& item) { count += item.selected ? 1 : 0; });
    return count;
}

// LB_GETSELITEMS: the selected rows in ascending order, at most max.
LRESULT SelItems(Window& w, int max, int16_t* out) {
    if (!ManySelected(w) || !out) return LB_ERR;
    ListBoxData& d = DataOf(w);
    int n = 0;
    for (int i = 0; i < Count(d) && n < max; ++i)
        if (d.items[i].selected) out[n++] = static_cast<int16_t>(i);
    return n;
}

int InsertAt(Window& w, int index, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    if (Count(d) >= kMostItems) return LB_ERRSPACE;
    Item item;
    try {
        if (HasStrings(w))
            item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        else
            item.data = lParam;
        d.items.insert(index, std::move(item));
    } catch (const std::bad_alloc&) {
        Notify(w, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    if (d.selection >= index) ++d.selection;
    if (d.anchor >= index) ++d.anchor;
    UpdateScrollBar(w);
    Redraw(w);
    return index;
}

int Add(Window& w, LPARAM lParam) {
    ListBoxData& d = DataOf(w);
    int index = Count(d);
    if ((w.style & LBS_SORT) && HasStrings(w)) {
        // After the rows that sort before it or equal to it, as the platform did.
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        index = d.items.upperBound(text);
    }
    return InsertAt(w, index, lParam);
}

int Delete(Window& w, int index) {
    ListBoxData& d = DataOf(w);
    if (!Valid(d, index)) return LB_ERR;
    d.items.erase(index);
    if (d.selection == index)
        d.selection = -1;
    else if (d.selection > index)
        --d.selection;
    if (d.anchor == index)
        d.anchor = -1;
    else if (d.anchor > index)
        --d.anchor;
    d.top = std::clamp(d.top, 0, MaxTop(w));
    UpdateScrollBar(w);
    Redraw(w);
    return Count(d);
}

void Reset(Window& w) {
    ListBoxData& d = DataOf(w);
    d.items.clear();
    d.selection = -1;
    d.anchor = -1;
    d.top = 0;
    UpdateScrollBar(w);
    Redraw(w);
}

// Whether a row's text begins with prefix: ASCII letters in either case,
// double-byte characters whole and exact.
bool BeginsWith(const std::string& text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        BYTE a = static_cast<BYTE>(text[i]);
        BYTE b = static_cast<BYTE>(prefix[i]);
        if (IsDBCSLeadByte(a)) {
            if (a != b || i + 1 >= prefix.size() || text[i + 1] != prefix[i + 1]) return false;
            ++i;
            continue;
        }
        auto fold = [](BYTE c) { return c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - 'a' + 'A') : c; };
        if (fold(a) != fold(b)) return false;
    }
    return true;
}

// The first row after start, going round, that matches.
template <typename Match>
int FindRow(Window& w, int start, Match match) {
    ListBoxData& d = DataOf(w);
    int n = Count(d);
    if (!Valid(d, start)) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (match(d.items[i])) return i;
    }
    return LB_ERR;
}

// LB_FINDSTRING's search: rows beginning with the text, or, in a list
// without strings, rows whose data is the value.
int Find(Window& w, int start, LPARAM key) {
    if (!HasStrings(w)) return FindRow(w, start, [key](const Item& i) { return i.data == key; });
    std::string_view prefix = key ? std::string_view(reinterpret_cast<const char*>(key)) : std::string_view();
    return FindRow(w, start, [prefix](const Item& i) { return BeginsWith(i.text, prefix); });
}

void TypeChar(Window& w, BYTE c) {
    ListBoxData& d = DataOf(w);
    char typed[2] = {static_cast<char>(c), 0};
    size_t length = 1;
    if (d.pendingLead >= 0) {
        typed[0] = static_cast<char>(d.pendingLead);
        typed[1] = static_cast<char>(c);
        length = 2;
        d.pendingLead = -1;
    } else if (IsDBCSLeadByte(c)) {
        d.pendingLead = c;
        return;
    } else if (c < 0x20) {
        return;
    }
    if (!HasStrings(w)) return;
    std::string_view prefix(typed, length);
    int found = FindRow(w, d.selection, [prefix](const Item& i) { return BeginsWith(i.text, prefix); });
    if (found != LB_ERR) Choose(w, found);
}

bool KeyDown(Window& w, WPARAM vk) {
    ListBoxData& d = DataOf(w);
    int n = Count(d);
    int page = std::max(1, Rows(w) - 1);
    int from = d.selection;
    int to;
    switch (vk) {
        case VK_UP:
        case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = from + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
        case VK_NEXT: to = from < 0 ? page : from + page; break;
        case VK_SPACE:
            if (!ManySelected(w)) return false;
            // Space selects the caret's row; with Ctrl (or in a plain
            // list of many) it adds or removes it.
            if (n == 0) return true;
            if (GetKeyState(VK_SHIFT) < 0)
                ChooseMany(w, std::max(from, 0), Pick::Range);
            else if ((w.style & LBS_MULTIPLESEL) || GetKeyState(VK_CONTROL) < 0)
                ChooseMany(w, std::max(from, 0), Pick::Toggle);
            else
                ChooseMany(w, std::max(from, 0), Pick::Alone);
            return true;
        default: return false;
    }
    if (n == 0) return true;
    if (ManySelected(w))
        ChooseMany(w, std::clamp(to, 0, n - 1), PickFromKeys(w, true));
    else
        Choose(w, std::clamp(to, 0, n - 1));
    return true;
}

// The row at a client y, and whether y is above (-1) or below (1) the rows shown.
int RowAt(Window& w, int y, int* outside) {
    ListBoxData& d = DataOf(w);
    int rows = Rows(w);
    *outside = y < 0 ? -1 : y >= rows * d.rowHeight ? 1 : 0;
    int row = std::clamp(y < 0 ? -1 : y / d.rowHeight, -1, rows);
    return d.top + row;
}

// The held mouse selects the row under it; above or below the rows shown it
// scrolls, one row each move and each tick of the timer.
void TrackTo(Window& w, int y) {
    ListBoxData& d = DataOf(w);
    int outside = 0;
    int index = RowAt(w, y, &outside);
    if (outside) SetTimer(w.handle, kScrollTimer, kScrollPeriod, nullptr);
    else KillTimer(w.handle, kScrollTimer);
    if (Count(d) == 0) return;
    index = std::clamp(index, 0, Count(d) - 1);
    // Dragging over an extended list selects the rows from where the
    // button went down.
    if (ManySelected(w) && !(w.style & LBS_MULTIPLESEL)) {
        if (index != d.selection) ChooseMany(w, index, Pick::Range);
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
    ListBoxData& d = DataOf(w);
    d.tracking = false;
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
        if (IsWindowVisible(hwnd)) SetCapture(hwnd);
        return;
    }
    ComboListPicked(d.combo, false);
}

void PaintOwnerDrawn(Window& w, HDC hdc, const RECT& client) {
    HWND hwnd = w.handle;
    for (int i = DataOf(w).top, y = 0; y < client.bottom; ++i, y += DataOf(w).rowHeight) {
        Window* still = FindWindow(hwnd);
        if (!still || !Valid(DataOf(*still), i)) break;
        DrawItem(*still, hdc, i, ODA_DRAWENTIRE);
    }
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
    bool enabled = !(w.style & WS_DISABLED);
    int caret = d.selection >= 0 ? d.selection : 0;
    SetBkMode(hdc, TRANSPARENT);
    for (int i = d.top, y = 0; i < Count(d) && y < r.bottom; ++i, y += d.rowHeight) {
        RECT row{0, static_cast<int16_t>(y), r.right, static_cast<int16_t>(y + d.rowHeight)};
        bool selected = ManySelected(w) ? d.items[i].selected : i == d.selection;
        if (selected) FillSolid(hdc, row, kSelection);
        SetTextColor(hdc, selected ? kSelectedText : enabled ? kText : kGreyText);
        const std::string& text = d.items[i].text;
        if (w.style & LBS_USETABSTOPS) {
            TabbedTextOut(hdc, kMargin - d.left, y, text.c_str(), static_cast<int>(text.size()),
                          static_cast<int>(d.tabStops.size()), d.tabStops.data(), kMargin - d.left);
        } else {
            RECT box = row;
            box.left = static_cast<int16_t>(kMargin - d.left);
            DrawText(hdc, text.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (d.focused && i == caret) DrawFocusRect(hdc, &row);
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
    UpdateScrollBar(w);
    // A list shows whole rows only, unless told otherwise: its height, with
    // the scroll bars that show from the start, is cut to a whole number of
    // rows, never to none. A combo box sizes its own list.
    RECT client;
    GetClientRect(w.handle, &client);
    const int spare = client.bottom % d.rowHeight;
    if (!(w.style & LBS_NOINTEGRALHEIGHT) && !d.combo && cs && spare > 0 && client.bottom > d.rowHeight)
        SetWindowPos(w.handle, 0, 0, 0, cs->cx, cs->cy - spare, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    ListBoxData& d = DataOf(*w);
    int index = static_cast<int16_t>(wParam);
    switch (message) {
        case WM_CREATE:
            Create(*w, reinterpret_cast<const CREATESTRUCT*>(lParam));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            Paint(*w);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_ENABLE:
            Redraw(*w);
            return 0;
        case WM_SIZE:
            d.top = std::clamp(d.top, 0, MaxTop(*w));
            UpdateScrollBar(*w);
            Redraw(*w);
            return 0;
        case WM_SETFOCUS:
            SetFocused(*w, true);
            if (!(w = FindWindow(hwnd))) return 0;
            Notify(*w, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            d.pendingLead = -1;
            if (d.tracking && !d.combo) {
                EndTracking(*w);
                ReleaseCapture();
            }
            SetFocused(*w, false);
            if (!(w = FindWindow(hwnd))) return 0;
            Notify(*w, LBN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            if (KeyDown(*w, wParam)) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_CHAR:
            TypeChar(*w, static_cast<BYTE>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (d.combo) {
                DroppedPress(*w, lParam);
                return 0;
            }
            if (!d.focused) SetFocus(hwnd);
            if (!(w = FindWindow(hwnd))) return 0;
            ListBoxData& data = DataOf(*w);
            int outside = 0;
            int row = RowAt(*w, static_cast<int16_t>(HIWORD(lParam)), &outside);
            data.tracking = true;
            SetCapture(hwnd);
            if (!Valid(data, row) || outside) return 0;
            Choose(*w, row);
            if (message == WM_LBUTTONDBLCLK && (w = FindWindow(hwnd))) Notify(*w, LBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEMOVE:
            // A dropped list follows the mouse while the button is held,
            // also when it went down on the combo box.
            if (d.tracking || (d.combo && GetKeyState(VK_LBUTTON) < 0)) TrackTo(*w, static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        case WM_TIMER:
            if (wParam == kScrollTimer) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd, &p);
                int outside = 0;
                RowAt(*w, p.y, &outside);
                if (outside) {
                    int next = d.selection < 0 ? d.top : d.selection + outside;
                    if (Valid(d, next)) Choose(*w, next);
                } else {
                    KillTimer(hwnd, kScrollTimer);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            bool wasTracking = d.tracking;
            EndTracking(*w);
            if (d.combo) {
                int outside = 0;
                int row = RowAt(*w, static_cast<int16_t>(HIWORD(lParam)), &outside);
                if (InsideClient(*w, lParam) && Valid(d, row)) ComboListPicked(d.combo, true);
                return 0;
            }
            if (wasTracking) ReleaseCapture();
            return 0;
        }
        case WM_VSCROLL: {
            int rows = Rows(*w);
            switch (wParam) {
                case SB_LINEUP: SetTop(*w, d.top - 1); break;
                case SB_LINEDOWN: SetTop(*w, d.top + 1); break;
                case SB_PAGEUP: SetTop(*w, d.top - std::max(1, rows - 1)); break;
                case SB_PAGEDOWN: SetTop(*w, d.top + std::max(1, rows - 1)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: SetTop(*w, static_cast<int16_t>(LOWORD(lParam))); break;
                case SB_TOP: SetTop(*w, 0); break;
                case SB_BOTTOM: SetTop(*w, MaxTop(*w)); break;
                default: break;
            }
            return 0;
        }
        case WM_SETREDRAW:
            // Many rows at once (a directory listed) draw once, at the end.
            d.noRedraw = wParam == FALSE;
            if (!d.noRedraw) {
                d.top = std::clamp(d.top, 0, MaxTop(*w));
                UpdateScrollBar(*w);
                Redraw(*w);
            }
            return 0;
        case LB_ADDSTRING:
            return Add(*w, lParam);
        case LB_INSERTSTRING:
            if (index == -1) index = Count(d);
            if (index < 0 || index > Count(d)) return LB_ERR;
            return InsertAt(*w, index, lParam);
        case LB_DELETESTRING:
            return Delete(*w, index);
        case LB_RESETCONTENT:
            Reset(*w);
            return LB_OKAY;
        case LB_GETCOUNT:
            return Count(d);
        case LB_SETCURSEL:
            SetSelection(*w, index);
            return Valid(d, index) ? index : LB_ERR;
        case LB_GETCURSEL:
            return d.selection;
        case LB_SETSEL:
            return SetSel(*w, wParam != 0, static_cast<int>(static_cast<int16_t>(LOWORD(lParam))));
        case LB_GETSEL:
            if (!Valid(d, index)) return LB_ERR;
            return ManySelected(*w) ? d.items[index].selected : index == d.selection;
        case LB_GETSELCOUNT:
            return SelCount(*w);
        case LB_GETSELITEMS:
            return SelItems(*w, static_cast<int>(wParam), reinterpret_cast<int16_t*>(lParam));
        case LB_GETTEXT: {
            if (!Valid(d, index) || !lParam) return LB_ERR;
            char* out = reinterpret_cast<char*>(lParam);
            if (!HasStrings(*w)) {
                std::memcpy(out, &d.items[index].data, sizeof(DWORD));
                return sizeof(DWORD);
            }
            const std::string& t = d.items[index].text;
            std::memcpy(out, t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN:
            if (!Valid(d, index)) return LB_ERR;
            return HasStrings(*w) ? static_cast<LRESULT>(d.items[index].text.size()) : sizeof(DWORD);
        case LB_FINDSTRING:
            return Find(*w, index, lParam);
        case LB_SELECTSTRING: {
            int found = Find(*w, index, lParam);
            if (found != LB_ERR) SetSelection(*w, found);
            return found;
        }
        // Item data is as wide as an LPARAM, so it can refer to memory.
        case LB_GETITEMDATA:
            if (!Valid(d, index)) return LB_ERR;
            return d.items[index].data;
        case LB_SETITEMDATA:
            if (!Valid(d, index)) return LB_ERR;
            d.items[index].data = lParam;
            return LB_OKAY;
        case LB_GETTOPINDEX:
            return d.top;
        case LB_SETTOPINDEX:
            if (!Valid(d, index)) return LB_ERR;
            SetTop(*w, index);
            return LB_OKAY;
        case LB_GETITEMHEIGHT:
            return d.rowHeight;
        case LB_GETITEMRECT:
            if (!Valid(d, index) || !lParam) return LB_ERR;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(*w, index);
            return LB_OKAY;
        case LB_SETTABSTOPS:
            return SetTabStops(*w, wParam, reinterpret_cast<const int16_t*>(lParam));
        case LB_SETHORIZONTALEXTENT:
            d.extent = wParam;
            UpdateScrollBar(*w);
            Redraw(*w);
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return d.extent;
        case WM_HSCROLL: {
            int width = ClientWidth(*w);
            switch (wParam) {
                case SB_LINELEFT: SetLeft(*w, d.left - d.charWidth); break;
                case SB_LINERIGHT: SetLeft(*w, d.left + d.charWidth); break;
                case SB_PAGELEFT: SetLeft(*w, d.left - width); break;
                case SB_PAGERIGHT: SetLeft(*w, d.left + width); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: SetLeft(*w, static_cast<int16_t>(LOWORD(lParam))); break;
                case SB_LEFT: SetLeft(*w, 0); break;
                case SB_RIGHT: SetLeft(*w, MaxLeft(*w)); break;
                default: break;
            }
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
