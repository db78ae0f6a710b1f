// The list box: rows sorted or in order, item data, searching by prefix,
// the selection by keys, typing and the mouse, kept in view, notifications
// only with LBS_NOTIFY, the scroll bar that shows while rows do not fit.
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr int kId = 9;
constexpr int kRow = 16;
// "あ" and "い" in Shift-JIS; "\x83\x61" has a trail byte that is the letter 'a'.
constexpr char kA[] = "\x82\xA0";
constexpr char kI[] = "\x82\xA2";

class ListBoxTest : public UserTest {
protected:
    // A list of five rows, 200 wide, at 10, 10 of a parent.
    HWND MakeList(DWORD style, const std::vector<std::string>& rows = {}) {
        if (!parent_) parent_ = MakeParent(0, 0, 400, 300);
        int height = 5 * kRow + (style & WS_BORDER ? 2 : 0);
        HWND list = MakeChild(parent_, "listbox", "", style, kId, 10, 10, 200, height);
        for (const std::string& r : rows) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
        return list;
    }

    static std::string Text(HWND list, int index) {
        LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length < 0) return "<err>";
        std::string text(static_cast<size_t>(length) + 1, '?');
        EXPECT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())),
                  length);
        EXPECT_EQ(text.back(), '\0');
        text.pop_back();
        return text;
    }
    static std::vector<std::string> Rows(HWND list) {
        std::vector<std::string> out;
        for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) out.push_back(Text(list, i));
        return out;
    }
    static int Sel(HWND list) { return static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)); }
    static int Top(HWND list) { return static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)); }
    static LRESULT Send(HWND list, UINT message, int wParam, const char* text) {
        return SendMessage(list, message, static_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(text));
    }
    static size_t Count(WORD code) {
        size_t n = 0;
        for (const Notification& x : Notifications()) n += x.code == code && x.id == kId;
        return n;
    }
    static std::vector<std::string> Numbered(int n) {
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i) rows.push_back("item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
        return rows;
    }

    HWND parent_ = 0;
};

TEST_F(ListBoxTest, SortedRowsFoldAsciiCaseAndEqualRowsKeepTheirOrder) {
    Start();
    struct Case {
        DWORD style;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"b", "A", "a", "C"}, {"b", "A", "a", "C"}},
        {LBS_SORT, {"b", "A", "a", "C"}, {"A", "a", "b", "C"}},
        {LBS_SORT, {"abc", "ab", "", "ABD"}, {"", "ab", "abc", "ABD"}},
        {LBS_SORT, {kI, "z", kA}, {"z", kA, kI}},
    };
    for (const Case& c : cases) {
        HWND list = MakeList(c.style | LBS_HASSTRINGS, c.added);
        EXPECT_EQ(Rows(list), c.expected);
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, InsertDeleteAndResetKeepTheSelectionOnItsRow) {
    Start();
    HWND list = MakeList(LBS_SORT, {"b", "d"});
    // Inserting goes where it is told, sorted or not; -1 is the end.
    EXPECT_EQ(Send(list, LB_INSERTSTRING, 0, "z"), 0);
    EXPECT_EQ(Send(list, LB_INSERTSTRING, -1, "a"), 3);
    EXPECT_EQ(Send(list, LB_INSERTSTRING, 5, "x"), LB_ERR);
    EXPECT_EQ(Send(list, LB_INSERTSTRING, -2, "x"), LB_ERR);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"z", "b", "d", "a"}));
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);  // "d"
    EXPECT_EQ(Send(list, LB_INSERTSTRING, 1, "c"), 1);
    EXPECT_EQ(Text(list, Sel(list)), "d");
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(Text(list, Sel(list)), "d");
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 2, 0), 3);  // the selected row itself
    EXPECT_EQ(Sel(list), LB_ERR);
    // A null string is an empty row, sorted first; a null buffer or a bad index reads nothing.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, 0), 0);
    EXPECT_EQ(Text(list, 0), "");
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    // Selecting -1 clears the selection and answers LB_ERR, as the platform did.
    SendMessage(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(Sel(list), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_RESETCONTENT, 0, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Sel(list), LB_ERR);
}

TEST_F(ListBoxTest, ItemDataStaysWithItsRow) {
    Start();
    HWND list = MakeList(LBS_SORT, {"m"});
    EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 0, static_cast<LPARAM>(0xDEADBEEF)), LB_OKAY);
    Send(list, LB_ADDSTRING, 0, "a");  // sorts before "m"
    EXPECT_EQ(static_cast<DWORD>(SendMessage(list, LB_GETITEMDATA, 1, 0)), 0xDEADBEEFu);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 2, 1), LB_ERR);
}

TEST_F(ListBoxTest, FindsByPrefixFromAfterTheStartGoingRound) {
    Start();
    const std::string dbcs = std::string("\x83\x61") + "x";  // a trail byte that reads as 'a'
    HWND list = MakeList(0, {"Apple", "banana", "apricot", "Blue", dbcs, kA});
    struct Case {
        int start;
        const char* prefix;
        int expected;
    };
    const Case cases[] = {
        {-1, "ap", 0},   {0, "ap", 2}, {2, "AP", 0},
        {-1, "b", 1},    {1, "B", 3},  {-1, "apples", LB_ERR},
        {-1, "A", 0},    {-1, kA, 5},  {-1, "\x83\x41", LB_ERR},
        {99, "blue", 3}, {-1, "", 0},  {3, "", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(list, LB_FINDSTRING, c.start, c.prefix), c.expected) << c.start << " " << c.prefix;
    EXPECT_EQ(Sel(list), LB_ERR);  // finding selects nothing
    EXPECT_EQ(Send(list, LB_SELECTSTRING, -1, "BL"), 3);
    EXPECT_EQ(Sel(list), 3);
    EXPECT_EQ(Send(list, LB_SELECTSTRING, -1, "zz"), LB_ERR);
    EXPECT_EQ(Sel(list), 3);
    EXPECT_TRUE(Notifications().empty());  // what the program asks is not the user's doing
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView) {
    Start();
    HWND list = MakeList(LBS_NOTIFY, Numbered(20));
    struct Case {
        int from;
        WORD key;
        int selection;
        int top;
    };
    // Five rows show; a page moves four.
    const Case cases[] = {
        {-1, VK_DOWN, 0, 0},   {0, VK_DOWN, 1, 0},     {4, VK_DOWN, 5, 1},  {0, VK_UP, 0, 0},    {10, VK_UP, 9, 6},
        {-1, VK_UP, 0, 0},     {3, VK_END, 19, 15},    {17, VK_HOME, 0, 0}, {0, VK_NEXT, 4, 0},  {4, VK_NEXT, 8, 4},
        {18, VK_NEXT, 19, 15}, {19, VK_PRIOR, 15, 15}, {2, VK_PRIOR, 0, 0}, {5, VK_RIGHT, 6, 2}, {5, VK_LEFT, 4, 1},
    };
    for (const Case& c : cases) {
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(c.from), 0);
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, c.from - 4)), 0);
        Notifications().clear();
        SendMessage(list, WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(Sel(list), c.selection) << c.from << " key " << c.key;
        EXPECT_EQ(Top(list), c.top) << c.from << " key " << c.key;
        EXPECT_EQ(Count(LBN_SELCHANGE), c.from == c.selection ? 0u : 1u) << c.from << " key " << c.key;
    }
}

TEST_F(ListBoxTest, WithoutNotifyTheParentHearsNoSelectionChange) {
    Start();
    HWND list = MakeList(0, Numbered(3));
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(Sel(list), 0);
    EXPECT_EQ(Count(LBN_SELCHANGE), 0u);
}

TEST_F(ListBoxTest, ATypedCharacterSelectsTheNextRowBeginningWithIt) {
    Start();
    HWND list = MakeList(LBS_NOTIFY, {"cat", "Cow", "dog", "crow", kA, std::string(kA) + "b", "1st"});
    auto type = [&](const std::string& bytes) {
        for (char c : bytes) SendMessage(list, WM_CHAR, static_cast<BYTE>(c), 1);
    };
    type("c");
    EXPECT_EQ(Sel(list), 0);
    type("C");
    EXPECT_EQ(Sel(list), 1);
    type("c");
    EXPECT_EQ(Sel(list), 3);
    type("c");
    EXPECT_EQ(Sel(list), 0);  // round again
    type("x");
    EXPECT_EQ(Sel(list), 0);  // nothing begins with it
    type(kA);
    EXPECT_EQ(Sel(list), 4);
    type(kA);
    EXPECT_EQ(Sel(list), 5);
    type("\r\x1B");
    EXPECT_EQ(Sel(list), 5);
    // A lead byte followed by a byte that cannot trail it is dropped.
    type(
        "\x82"
        "1");
    EXPECT_EQ(Sel(list), 6);
    EXPECT_EQ(Count(LBN_SELCHANGE), 7u);
}

TEST_F(ListBoxTest, TheMouseSelectsFollowsWhileHeldAndDoubleClickNotifies) {
    // The list's client is at 11, 11 on the screen, in its border; rows are 16 high.
    struct Case {
        const char* script;
        int selection;
        int top;
        size_t doubleClicks;
    };
    const Case cases[] = {
        {"100 move 50 30\n110 click left\n", 1, 0, 0},
        {"100 move 50 30\n110 down left\n120 move 50 60\n130 up left\n", 3, 0, 0},
        {"100 move 50 80\n110 click left\n120 click left\n", 4, 0, 1},
        {"100 move 50 80\n110 click left\n720 click left\n", 4, 0, 0},
        // Held below the rows from 1010 until 1500: a row at the move and one each tick.
        {"100 move 50 30\n110 down left\n1010 move 50 200\n1500 up left\n", 9, 5, 0},
        {"100 move 50 30\n110 down left\n120 move 50 2\n130 up left\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Start(c.script);
        HWND list = MakeList(LBS_NOTIFY | WS_BORDER, Numbered(30));
        Pump();
        EXPECT_EQ(Sel(list), c.selection) << c.script;
        EXPECT_EQ(Top(list), c.top) << c.script;
        EXPECT_EQ(Count(LBN_DBLCLK), c.doubleClicks) << c.script;
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(GetCapture(), 0);
        parent_ = 0;
        TearDown();
    }
}

TEST_F(ListBoxTest, TheScrollBarShowsWhileRowsDoNotFitAndScrollsTheRows) {
    // The bar is the right 17 pixels of the list at 10, 10, 200 x 80, in its border.
    Start(
        "100 move 200 85\n110 click left\n"                                  // the down arrow: one row
        "200 move 200 60\n210 click left\n"                                  // the track below the thumb: a page
        "300 move 200 40\n310 down left\n320 move 200 100\n330 up left\n");  // the thumb to the bottom
    HWND list = MakeList(WS_VSCROLL | WS_BORDER, Numbered(3));
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 198);  // no bar: everything fits
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    for (const std::string& r : Numbered(17)) Send(list, LB_ADDSTRING, 0, r.c_str());
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 200 - 1 - 17);  // the bar's right outline is the border
    int minimum = -1;
    int maximum = -1;
    GetScrollRange(list, SB_VERT, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 20 - 5);
    Pump();
    EXPECT_EQ(Top(list), 15);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 15);
    // Selecting a row above scrolls back to it.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(Top(list), 2);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 40, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 19, 0), LB_OKAY);
    EXPECT_EQ(Top(list), 15);  // no further than the last page
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, AListShowsWholeRowsUnlessToldOtherwise) {
    struct Case {
        const char* what;
        DWORD style;
        int height;        // as made, border included
        int clientHeight;  // as it stands
        int clientWidth = 198;
    };
    constexpr DWORD kBars = WS_HSCROLL | WS_VSCROLL | LBS_DISABLENOSCROLL;  // shown from the start
    const Case cases[] = {
        {"half a row more", WS_BORDER, 2 + 5 * kRow + 8, 5 * kRow},
        {"a pixel short of a row", WS_BORDER, 2 + 3 * kRow - 1, 2 * kRow},
        {"whole rows", WS_BORDER, 2 + 4 * kRow, 4 * kRow},
        {"no border", 0, 2 * kRow + 15, 2 * kRow, 200},
        {"less than a row", WS_BORDER, 2 + 10, 10},
        {"told otherwise", WS_BORDER | LBS_NOINTEGRALHEIGHT, 2 + 5 * kRow + 8, 5 * kRow + 8},
        {"above a scroll bar", WS_BORDER | kBars, 2 + 5 * kRow + 8 + 17, 5 * kRow,
         200 - 1 - 17},  // a bar's outline is the border
    };
    Start("");
    HWND parent = MakeParent(0, 0, 400, 300);
    for (const Case& c : cases) {
        HWND list = MakeChild(parent, "listbox", "", c.style, kId, 10, 10, 200, c.height);
        RECT client;
        GetClientRect(list, &client);
        EXPECT_EQ(client.bottom, c.clientHeight) << c.what;
        EXPECT_EQ(client.right, c.clientWidth) << c.what;
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, AtTheMostRowsAnotherIsRefused) {
    Start();
    HWND list = MakeList(0);
    for (int i = 0; i < 0x7FFF; ++i) ASSERT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), i);
    EXPECT_EQ(Send(list, LB_ADDSTRING, 0, "y"), LB_ERRSPACE);
    EXPECT_EQ(Send(list, LB_INSERTSTRING, 0, "y"), LB_ERRSPACE);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0x7FFF);
    SendMessage(list, WM_KEYDOWN, VK_END, 1);
    EXPECT_EQ(Sel(list), 0x7FFE);
}

TEST_F(ListBoxTest, TheSelectedRowIsHighlightedAndTheFocusedOneFramed) {
    Start();
    HWND list = MakeList(0, Numbered(3));
    auto at = [&](int x, int y) { return Pixels(list)[static_cast<size_t>(y * 200 + x)]; };
    EXPECT_EQ(at(150, kRow + 8), RGB(255, 255, 255));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(at(150, kRow + 8), RGB(0, 0, 128));
    EXPECT_EQ(at(150, 8), RGB(255, 255, 255));
    SetFocus(list);
    // The dotted focus frame: its top line has light and dark dots.
    std::vector<COLORREF> pixels = Pixels(list);
    bool dark = false;
    bool light = false;
    for (int x = 40; x < 60; ++x) {
        COLORREF c = pixels[static_cast<size_t>(kRow * 200 + x)];
        dark |= c != RGB(0, 0, 128);
        light |= c == RGB(0, 0, 128);
    }
    EXPECT_TRUE(dark && light);
}

}  // namespace
}  // namespace user_test
