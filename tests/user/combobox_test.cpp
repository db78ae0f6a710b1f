// The drop-down list combo box: its rows (the CB_ messages), the selection
// by keys while closed, the list that drops down in a window of its own by
// click, F4 or Alt+Down, and closes by a pick, Enter, Escape or a click
// elsewhere; the dialog keys it takes while its list is down; its look.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/dialog_internal.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr int kId = 160;
constexpr int kRow = 16;

class ComboBoxTest : public UserTest {
protected:
    // A combo box at 10, 10 of a parent at the screen's origin, 120 wide,
    // made 82 high: the height of its dropped list.
    HWND MakeCombo(DWORD style = 0, const std::vector<std::string>& rows = {}) {
        parent_ = MakeParent(0, 0, 400, 300);
        HWND combo = MakeChild(parent_, "combobox", "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | style, kId, 10,
                               10, 120, 82);
        for (const std::string& r : rows) Add(combo, r.c_str());
        return combo;
    }
    static LRESULT Add(HWND combo, const char* text) {
        return SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    static std::string Text(HWND combo, int index) {
        char buffer[64] = "?";
        LRESULT n = SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return n < 0 ? "<err>" : buffer;
    }
    static int Sel(HWND combo) { return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0)); }
    static bool Dropped(HWND combo) { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    static HWND DroppedList() { return WindowFromPoint(POINT{50, 50}); }
    static std::vector<WORD> Codes() {
        std::vector<WORD> out;
        for (const Notification& n : Notifications())
            if (n.id == kId) out.push_back(n.code);
        return out;
    }
    static std::vector<std::string> Rows(int n) {
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i) rows.push_back("row " + std::to_string(i));
        return rows;
    }

    HWND parent_ = 0;
};

TEST_F(ComboBoxTest, MessagesReachItsRows) {
    Start();
    HWND combo = MakeCombo(0, {"b", "a"});
    HWND sorted = MakeChild(parent_, "combobox", "", CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_SORT, 1, 200, 10, 80, 80);
    Add(sorted, "b");
    Add(sorted, "a");
    EXPECT_EQ(Text(combo, 0), "b");
    EXPECT_EQ(Text(sorted, 0), "a");
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("c")), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 1, 0), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>("")), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("A")), 2);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(Sel(combo), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("c")), 1);
    EXPECT_EQ(Sel(combo), 1);
    char shown[8];
    EXPECT_EQ(GetWindowText(combo, shown, sizeof shown), 1);
    EXPECT_STREQ(shown, "c");
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(Sel(combo), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 2, 77), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), CB_ERR);
    EXPECT_EQ(Sel(combo), 1);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 7, 0), CB_ERR);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Sel(combo), CB_ERR);
    EXPECT_EQ(GetWindowTextLength(combo), 0);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(ComboBoxTest, TheFieldIsOneRowHighAndTheListDropsToTheHeightItWasMade) {
    Start();
    HWND combo = MakeCombo(0, Rows(3));
    RECT field;
    GetWindowRect(combo, &field);
    EXPECT_EQ(field.bottom - field.top, kRow + 8);
    EXPECT_FALSE(GetWindowLong(combo, GWL_STYLE) & WS_VSCROLL);  // the bar is the list's
    SetFocus(combo);
    EXPECT_EQ(SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_TRUE(Dropped(combo));
    HWND list = DroppedList();
    ASSERT_NE(list, combo);
    RECT r;
    GetWindowRect(list, &r);
    // Below the field, as wide, 82 high: five rows and the border.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, field.bottom);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.bottom - r.top, 5 * kRow + 2);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);  // three rows fit
    EXPECT_EQ(GetActiveWindow(), parent_);
    EXPECT_EQ(GetFocus(), combo);
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), 0);
    // More rows than fit: the list has its bar.
    for (const std::string& row : Rows(5)) Add(combo, row.c_str());
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    // The list goes with its combo box.
    DestroyWindow(combo);
    EXPECT_FALSE(IsWindow(list));
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionWhileClosed) {
    Start();
    HWND combo = MakeCombo(0, {"apple", "banana", "cherry", "berry", "date", "fig", "grape", "kiwi"});
    SetFocus(combo);
    struct Case {
        int from;
        UINT message;
        WORD key;
        int selection;
    };
    const Case cases[] = {
        {-1, WM_KEYDOWN, VK_DOWN, 0}, {0, WM_KEYDOWN, VK_DOWN, 1},  {1, WM_KEYDOWN, VK_UP, 0},
        {0, WM_KEYDOWN, VK_UP, 0},    {2, WM_KEYDOWN, VK_END, 7},   {5, WM_KEYDOWN, VK_HOME, 0},
        {0, WM_KEYDOWN, VK_NEXT, 4},  {6, WM_KEYDOWN, VK_PRIOR, 2}, {3, WM_KEYDOWN, VK_RIGHT, 4},
        {0, WM_CHAR, 'b', 1},         {1, WM_CHAR, 'B', 3},         {3, WM_CHAR, 'b', 1},
        {4, WM_CHAR, 'z', 4},
    };
    for (const Case& c : cases) {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        Notifications().clear();
        SendMessage(combo, c.message, c.key, 1);
        EXPECT_EQ(Sel(combo), c.selection) << c.from << " " << c.key;
        EXPECT_FALSE(Dropped(combo));
        std::vector<WORD> expected;
        if (c.from != c.selection) expected.push_back(CBN_SELCHANGE);
        EXPECT_EQ(Codes(), expected) << c.from << " " << c.key;
    }
}

TEST_F(ComboBoxTest, EnterPicksFromTheDroppedListAndEscapeLeavesTheSelection) {
    Start();
    HWND combo = MakeCombo(0, Rows(4));
    SetFocus(combo);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    struct Case {
        UINT message;  // how it drops
        WORD key;
        WORD closeKey;
        int selection;
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F4, VK_RETURN, 3, {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}},
        {WM_SYSKEYDOWN, VK_DOWN, VK_ESCAPE, 1, {CBN_DROPDOWN, CBN_CLOSEUP}},
        {WM_SYSKEYDOWN, VK_UP, VK_F4, 3, {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}},
    };
    for (const Case& c : cases) {
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        Notifications().clear();
        SendMessage(combo, c.message, c.key, c.message == WM_SYSKEYDOWN ? KF_ALTDOWN_LPARAM | 1 : 1);
        ASSERT_TRUE(Dropped(combo));
        // Two rows down in the list, which the field follows while it is open.
        SendMessage(combo, WM_KEYDOWN, VK_DOWN, 1);
        SendMessage(combo, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(Sel(combo), 3);
        SendMessage(combo, WM_KEYDOWN, c.closeKey, 1);
        EXPECT_FALSE(Dropped(combo));
        EXPECT_EQ(Sel(combo), c.selection);
        EXPECT_EQ(Codes(), c.codes);
    }
    // Losing the focus closes the list as Escape does.
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    SendMessage(combo, WM_KEYDOWN, VK_F4, 1);
    SendMessage(combo, WM_KEYDOWN, VK_DOWN, 1);
    SetFocus(parent_);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Sel(combo), 1);
}

TEST_F(ComboBoxTest, TheMouseDropsPicksAndClosesTheList) {
    // The field is at 10, 10 to 130, 34; the dropped list's rows begin at 35.
    struct Case {
        const char* script;
        int selection;
        bool dropped;
    };
    const Case cases[] = {
        {"100 move 60 20\n110 click left\n", 0, true},
        {"100 move 120 20\n110 click left\n200 move 50 60\n210 click left\n", 1, false},   // the arrow, then row 1
        {"100 move 60 20\n110 click left\n200 move 300 200\n210 click left\n", 0, false},  // elsewhere
        {"100 move 60 20\n110 click left\n200 move 60 20\n210 click left\n", 0, false},    // the field again
        // Pressed on the field, dragged down the list, released on row 3.
        {"100 move 60 20\n110 down left\n120 move 60 45\n130 move 60 90\n140 up left\n", 3, false},
        // Released off the list: it stays down with the row last passed.
        {"100 move 60 20\n110 down left\n120 move 60 60\n130 move 300 60\n140 up left\n", 1, true},
    };
    for (const Case& c : cases) {
        Start(c.script);
        HWND combo = MakeCombo(0, Rows(8));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        Pump();
        EXPECT_EQ(Sel(combo), c.selection) << c.script;
        EXPECT_EQ(Dropped(combo), c.dropped) << c.script;
        EXPECT_EQ(GetFocus(), combo) << c.script;
        EXPECT_EQ(GetCapture(), c.dropped ? DroppedList() : 0) << c.script;
        TearDown();
    }
}

TEST_F(ComboBoxTest, TheDroppedListScrollsByItsBar) {
    // The list is at 10, 34, 120 x 82; its bar's down arrow is at the bottom right.
    Start(
        "100 move 60 20\n110 click left\n200 move 122 110\n210 click left\n220 click left\n"
        "300 move 50 40\n310 click left\n");
    HWND combo = MakeCombo(0, Rows(12));
    Pump();
    // Two rows scrolled, then the top row shown picked.
    EXPECT_EQ(Sel(combo), 2);
    EXPECT_FALSE(Dropped(combo));
}

// A dialog with the combo box and OK and Cancel: Enter and Escape are the
// list's while it is down, the dialog's otherwise.
BOOL ComboDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            for (const char* row : {"one", "two", "three"})
                SendDlgItemMessage(dialog, kId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            SendDlgItemMessage(dialog, kId, CB_SETCURSEL, 0, 0);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                int sel = static_cast<int>(SendDlgItemMessage(dialog, kId, CB_GETCURSEL, 0, 0));
                EndDialog(dialog, (wParam == IDOK ? 10 : 20) + sel);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

constexpr layer::DialogItemTemplate kComboItems[] = {
    {kId, "combobox", "", 4, 4, 60, 41, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP},
    {IDOK, "button", "OK", 70, 4, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "button", "Cancel", 70, 22, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr layer::DialogTemplate kComboDialog[] = {
    {400, DS_MODALFRAME | WS_POPUP | WS_CAPTION, "Combo", 10, 10, 120, 60, kComboItems},
};
const layer::ModuleResources kComboModule{"TEST", "test", {}, kComboDialog, {}};

TEST_F(ComboBoxTest, InADialogEnterAndEscapeAreTheListsWhileItIsDown) {
    struct Case {
        const char* script;
        int result;
    };
    const Case cases[] = {
        {"100 key F4\n110 key DOWN\n120 key RETURN\n200 key RETURN\n", 11},
        {"100 key F4\n110 key DOWN\n120 key ESCAPE\n200 key RETURN\n", 10},
        {"100 keydown ALT\n105 key DOWN\n108 keyup ALT\n110 key DOWN\n120 key DOWN\n130 key RETURN\n200 key ESCAPE\n",
         22},
        {"100 key END\n200 key RETURN\n", 12},
    };
    for (const Case& c : cases) {
        Start(c.script);
        HINSTANCE instance = wm().loadModule(kComboModule);
        EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(400), 0, ComboDialogProc), c.result) << c.script;
        TearDown();
    }
}

// A text drawn alone in the system font: its cell, and which of its pixels are ink.
struct Glyphs {
    int width = 0, height = 0;
    std::vector<bool> ink;
};
Glyphs DrawnAlone(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    DWORD extent = GetTextExtent(petal_test::Canvas(1, 1).dc(), text, length);
    Glyphs g{LOWORD(extent), HIWORD(extent), {}};
    petal_test::Canvas canvas(g.width, g.height);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    TextOut(canvas.dc(), 0, 0, text, length);
    for (COLORREF p : canvas.pixels()) g.ink.push_back(p == RGB(0, 0, 0));
    return g;
}

// Where the pixels of colour ink lie in the area: their bounding box, empty for none.
RECT InkBox(const std::vector<COLORREF>& pixels, int width, RECT area, COLORREF ink) {
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (pixels[static_cast<size_t>(y * width + x)] != ink) continue;
            box.left = std::min<int16_t>(box.left, static_cast<int16_t>(x));
            box.top = std::min<int16_t>(box.top, static_cast<int16_t>(y));
            box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
            box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(y + 1));
        }
    return box;
}

// The sunk field: inside the frame and the shadow lines at its top and
// left, left of the button and its frame.
RECT FieldOf(HWND combo) {
    RECT r;
    GetClientRect(combo, &r);
    return RECT{2, 2, static_cast<int16_t>(r.right - GetSystemMetrics(SM_CXVSCROLL) - 1),
                static_cast<int16_t>(r.bottom - 1)};
}

// The field shows the text whole, in the system font: the pixels of the
// text's colour inside the sunk field are the text's ink and nothing else,
// and the rest of the text's cell is the background; on a highlight, within
// the highlight. A message for what is not so, empty when it is.
std::string ShowsText(HWND combo, const char* text, COLORREF colour, COLORREF background, bool highlight = false) {
    RECT r;
    GetClientRect(combo, &r);
    std::vector<COLORREF> pixels = Pixels(combo);
    RECT field = FieldOf(combo);
    if (highlight) field = InkBox(pixels, r.right, field, background);
    Glyphs g = DrawnAlone(text);
    std::vector<COLORREF> alone;
    for (bool on : g.ink) alone.push_back(on ? colour : background);
    RECT cell{0, 0, static_cast<int16_t>(g.width), static_cast<int16_t>(g.height)};
    RECT expected = InkBox(alone, g.width, cell, colour);
    RECT shown = InkBox(pixels, r.right, field, colour);
    if (shown.right - shown.left != expected.right - expected.left ||
        shown.bottom - shown.top != expected.bottom - expected.top)
        return "the ink is " + std::to_string(shown.right - shown.left) + " x " +
               std::to_string(shown.bottom - shown.top) + ", the text's " +
               std::to_string(expected.right - expected.left) + " x " + std::to_string(expected.bottom - expected.top);
    int dx = shown.left - expected.left, dy = shown.top - expected.top;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            COLORREF at = pixels[static_cast<size_t>((y + dy) * r.right + x + dx)];
            if (at != alone[static_cast<size_t>(y * g.width + x)])
                return "cell pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(at);
        }
    return "";
}

// How many of the field's pixels are of the colour.
long InField(HWND combo, COLORREF colour) {
    RECT r;
    GetClientRect(combo, &r);
    RECT field = FieldOf(combo);
    std::vector<COLORREF> pixels = Pixels(combo);
    long n = 0;
    for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x) n += pixels[static_cast<size_t>(y * r.right + x)] == colour;
    return n;
}

TEST_F(ComboBoxTest, TheFieldShowsTheSelectionHighlightedWhileFocused) {
    constexpr COLORREF kWhite = RGB(255, 255, 255), kFace = RGB(192, 192, 192), kNavy = RGB(0, 0, 128),
                       kGrey = RGB(128, 128, 128);
    Start();
    HWND combo = MakeCombo(0, {"WWWWWW"});
    RECT r;
    GetClientRect(combo, &r);
    auto at = [&](int x, int y) { return Pixels(combo)[static_cast<size_t>(y * r.right + x)]; };
    // Nothing selected: a bare white field.
    RECT field = FieldOf(combo);
    EXPECT_EQ(InField(combo, kWhite), long{field.right - field.left} * (field.bottom - field.top));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(at(0, 0), RGB(0, 0, 0));  // the frame
    EXPECT_EQ(ShowsText(combo, "WWWWWW", RGB(0, 0, 0), kWhite), "");
    EXPECT_EQ(InField(combo, kNavy), 0);          // no highlight without the focus
    EXPECT_EQ(at(r.right - 4, 4), kFace);         // the button's face
    EXPECT_EQ(at(r.right - 9, 9), RGB(0, 0, 0));  // its arrow
    SetFocus(combo);
    // The text white on the highlight.
    EXPECT_EQ(ShowsText(combo, "WWWWWW", kWhite, kNavy, true), "");
    SetFocus(parent_);
    EnableWindow(combo, FALSE);
    EXPECT_EQ(ShowsText(combo, "WWWWWW", kGrey, kWhite), "");
    EXPECT_EQ(InField(combo, RGB(0, 0, 0)), 0);
    EXPECT_EQ(at(r.right - 9, 9), kGrey);
}

}  // namespace
}  // namespace user_test
