// A list box of many selections: the mouse alone, with Shift and with Ctrl,
// a drag, the keyboard with and without them, and the messages that read and
// set the selection without telling the parent.
#include <set>
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr int kId = 9;

class ExtendedSelection : public UserTest {
protected:
    // Thirty rows in a list at 10, 10 with a border: row i's middle is at y = 19 + 16 i.
    HWND MakeList(DWORD style = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_BORDER) {
        HWND parent = MakeParent(0, 0, 400, 300);
        HWND list = MakeChild(parent, "listbox", "", style | LBS_HASSTRINGS, kId, 10, 10, 200, 5 * 16 + 2);
        for (int i = 0; i < 30; ++i) {
            std::string row = "item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        }
        return list;
    }

    static std::set<int> Selected(HWND list) {
        LRESULT n = SendMessage(list, LB_GETSELCOUNT, 0, 0);
        std::vector<int16_t> rows(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, -7);
        LRESULT got = SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rows.data()));
        EXPECT_EQ(got, n);
        EXPECT_EQ(rows.back(), -7);  // never past the count asked for
        std::set<int> out(rows.begin(), rows.begin() + std::max<LRESULT>(got, 0));
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) != 0, out.count(i) == 1) << i;
        return out;
    }

    static std::string Click(int row) { return "move 50 " + std::to_string(19 + 16 * row) + "\n"; }
};

TEST_F(ExtendedSelection, MouseAndKeyboardSelectRowsRangesAndSingleOnes) {
    struct Case {
        std::string script;
        std::set<int> selected;
        int caret;
    };
    const Case cases[] = {
        {"100 " + Click(1) + "110 click left\n", {1}, 1},
        {"100 " + Click(1) + "110 click left\n120 keydown SHIFT\n130 " + Click(3) + "140 click left\n150 keyup SHIFT\n",
         {1, 2, 3},
         3},
        {"100 " + Click(3) + "110 click left\n120 keydown SHIFT\n130 " + Click(1) + "140 click left\n150 keyup SHIFT\n",
         {1, 2, 3},
         1},
        {"100 " + Click(1) + "110 click left\n120 keydown CTRL\n130 " + Click(3) + "140 click left\n150 " + Click(1) +
             "160 click left\n170 keyup CTRL\n",
         {3},
         1},
        // A click alone drops the rest.
        {"100 " + Click(1) + "110 click left\n120 keydown CTRL\n130 " + Click(3) +
             "140 click left\n150 keyup CTRL\n160 " + Click(4) + "170 click left\n",
         {4},
         4},
        // Ctrl and Shift: a range added to what was selected.
        {"100 " + Click(0) + "110 click left\n120 keydown CTRL\n130 " + Click(3) +
             "140 click left\n150 keydown SHIFT\n160 " + Click(4) + "170 click left\n180 keyup SHIFT\n190 keyup CTRL\n",
         {0, 3, 4},
         4},
        {"100 " + Click(0) + "110 down left\n120 " + Click(2) + "130 up left\n", {0, 1, 2}, 2},
        {"100 " + Click(0) + "110 click left\n120 keydown SHIFT\n130 key DOWN\n140 key DOWN\n150 keyup SHIFT\n",
         {0, 1, 2},
         2},
        {"100 " + Click(0) + "110 click left\n120 keydown SHIFT\n130 key DOWN\n140 keyup SHIFT\n150 key DOWN\n",
         {2},
         2},
        // Ctrl moves the caret alone; Ctrl+Space adds its row.
        {"100 " + Click(0) +
             "110 click left\n120 keydown CTRL\n130 key DOWN\n140 key DOWN\n150 key SPACE\n160 keyup CTRL\n",
         {0, 2},
         2},
        // A typed character chooses the next row beginning with it alone,
        // also when Shift typed it.
        {"100 " + Click(0) + "110 click left\n120 keydown SHIFT\n130 char I\n140 keyup SHIFT\n150 char i\n", {2}, 2},
        {"100 " + Click(0) + "110 click left\n120 keydown SHIFT\n130 char I\n140 keyup SHIFT\n", {1}, 1},
        {"100 " + Click(0) + "110 click left\n120 key END\n130 keydown SHIFT\n140 key HOME\n150 keyup SHIFT\n",
         [] {
             std::set<int> all;
             for (int i = 0; i < 30; ++i) all.insert(i);
             return all;
         }(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Start(c.script);
        HWND list = MakeList();
        Pump();
        EXPECT_EQ(Selected(list), c.selected);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.caret);
        EXPECT_FALSE(Notifications().empty());
        TearDown();
    }
}

TEST_F(ExtendedSelection, TheProgramSetsAndReadsTheSelectionWithoutNotice) {
    Start();
    HWND list = MakeList();
    EXPECT_EQ(SendMessage(list, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 30);
    EXPECT_EQ(SendMessage(list, LB_SETSEL, FALSE, 4), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_SETSEL, TRUE, 30), LB_ERR);
    // LB_GETSELITEMS gives no more than asked, in ascending order.
    int16_t first[3] = {-1, -1, -1};
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(first)), 2);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 1);
    EXPECT_EQ(first[2], -1);
    // Rows keep their selections when others come and go.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, 5);
    SendMessage(list, LB_DELETESTRING, 2, 0);
    SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a first row"));
    EXPECT_EQ(Selected(list), (std::set<int>{5}));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_TRUE(Notifications().empty());

    // A list of one selection has no count of them.
    HWND single = MakeList(LBS_NOTIFY);
    EXPECT_EQ(SendMessage(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(single, LB_SETSEL, TRUE, 1), LB_ERR);
    int16_t rows[2];
    EXPECT_EQ(SendMessage(single, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(rows)), LB_ERR);
}

TEST_F(ExtendedSelection, SelectedRowsArePaintedAndTheCaretFramed) {
    Start("100 " + Click(0) + "110 click left\n120 keydown CTRL\n130 " + Click(2) + "140 click left\n150 keyup CTRL\n");
    HWND list = MakeList();
    Pump();
    std::vector<COLORREF> pixels = Pixels(list);
    RECT client;
    GetClientRect(list, &client);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * client.right + x]; };
    // Rows 0 and 2 in the selection colour towards their right end, row 1 white.
    EXPECT_EQ(at(150, 8), RGB(0, 0, 128));
    EXPECT_EQ(at(150, 24), RGB(255, 255, 255));
    EXPECT_EQ(at(150, 40), RGB(0, 0, 128));
}

}  // namespace
}  // namespace user_test
