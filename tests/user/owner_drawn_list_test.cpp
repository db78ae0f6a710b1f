// The list box drawn by its parent (LBS_OWNERDRAWFIXED without strings): the
// rows' item data as given, whole rows when painted and each change of
// selection and focus on the row as it stands, so that a parent which only
// toggles what it drew shows the same as a fresh paint. Tab stops, sideways
// scrolling over the horizontal extent and LBS_DISABLENOSCROLL; subclassing
// through GWL_WNDPROC and the class cursor.
#include <cstring>
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

// The control id given to the lists and the edit; the tests find their windows by handle.
constexpr int kId = 7;
// Nothing here sets a row height, so this is the list's own. Sizes built from it decide how many
// rows show.
constexpr int kRow = 16;
constexpr const char* kDrawingParent = "OwnerDrawParent";

// A copy of what one WM_DRAWITEM carried, kept because the DRAWITEMSTRUCT itself is good only
// while the message is handled.
struct Drawn {
    UINT item, action, state;
    RECT rect;
    LPARAM data;
};

// The log of every row drawn, shared by the tests. MakeDrawn empties it once the list is set up,
// and a test empties it again between the steps it wants to tell apart.
std::vector<Drawn>& DrawnItems() {
    static std::vector<Drawn> d;
    return d;
}

// The drawing action on which the parent destroys the list, as a parent
// that closes what it draws may; 0 for none.
UINT& DestroyOn() {
    // Read at each WM_DRAWITEM, so a test has to set it back to 0 before the next list is drawn.
    static UINT action = 0;
    return action;
}

// Draws as a parent that toggles: a row's text (its data as a string) on
// ODA_DRAWENTIRE, then its state; an inversion per ODA_SELECT and a focus
// frame per ODA_FOCUS.
LRESULT DrawingParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DRAWITEM) return DefWindowProc(hwnd, message, wParam, lParam);
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Noted before anything else, so that a drawing that destroys the list is in the log too.
    DrawnItems().push_back({d->itemID, d->itemAction, d->itemState, d->rcItem, d->itemData});
    // Tested as a bit mask: 0 matches no action. After the destruction the procedure returns at
    // once, because the DC and the row belonged to a window that is gone.
    if (d->itemAction & DestroyOn()) {
        DestroyWindow(d->hwndItem);
        return TRUE;
    }
    const RECT& r = d->rcItem;
    // A whole drawing starts from a bare row, so the state has to be added here. The other two
    // actions only flip what is already on the row.
    if (d->itemAction & ODA_DRAWENTIRE) {
        const char* text = reinterpret_cast<const char*>(d->itemData);
        TextOut(d->hDC, r.left, r.top, text, static_cast<int>(std::strlen(text)));
        if (d->itemState & ODS_SELECTED) InvertRect(d->hDC, &r);
        if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &r);
    } else if (d->itemAction & ODA_SELECT) {
        // The state is not looked at: inverting twice restores the row, so the list must send
        // exactly one ODA_SELECT for each change. One too many or too few leaves the row showing
        // the wrong state.
        InvertRect(d->hDC, &r);
    } else if (d->itemAction & ODA_FOCUS) {
        // DrawFocusRect is an exclusive-or as well, so the same call puts the frame on and takes
        // it off.
        DrawFocusRect(d->hDC, &r);
    }
    return TRUE;
}

// The rows' data are pointers to these texts, which therefore have to outlive the lists. At most
// eight rows can be taken from here.
const char* const kTexts[] = {"zero", "one", "two", "three", "four", "five", "six", "seven"};

class OwnerDrawnList : public UserTest {
protected:
    // Makes a visible parent and a list five rows high in it, painted once and with the log empty.
    // By default eight rows are added, so three lie below the view.
    HWND MakeDrawn(DWORD style = 0, int rows = 8) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DrawingParentProc;
        wc.lpszClassName = kDrawingParent;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        // A test that makes several lists finds the class still registered from the first; the
        // refusal is ignored, since the earlier registration is the same.
        RegisterClass(&wc);
        parent_ = CreateWindow(kDrawingParent, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
        HWND list = MakeChild(parent_, "listbox", "", LBS_OWNERDRAWFIXED | style, kId, 10, 10, 200, 5 * kRow);
        // Without LBS_HASSTRINGS the list keeps the pointer itself as the row's data and does not
        // copy the text.
        for (int i = 0; i < rows; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTexts[i]));
        // Paints now what is still due, so that the first drawing does not turn up later in a
        // test's log.
        UpdateWindow(list);
        DrawnItems().clear();
        return list;
    }
    // gtest calls this after a test even if the test has already called it for its last case;
    // started() tells whether there is anything to take down. The parent, and the list with it,
    // goes before the class, and both before the fixture's own teardown.
    void TearDown() override {
        if (!started()) return;
        if (parent_) DestroyWindow(parent_);
        parent_ = 0;
        UnregisterClass(kDrawingParent, 0);
        UserTest::TearDown();
    }
    // What a fresh paint shows.
    static std::vector<COLORREF> Repainted(HWND list) {
        // The erase flag clears the background too, so nothing of the toggled drawing can survive
        // into the fresh one.
        InvalidateRect(list, nullptr, TRUE);
        return Pixels(list);
    }
    // The parent of the list now in use, 0 for none. A test that destroys it itself must set it to
    // 0, or TearDown would destroy a stale handle.
    HWND parent_ = 0;
};

// After every step the pixels left by the toggles are compared with those of a full repaint. A
// missing, doubled or misplaced ODA_SELECT or ODA_FOCUS shows up as a difference at the step that
// caused it.
TEST_F(OwnerDrawnList, ToggledSelectionAndFocusShowWhatAFreshPaintShows) {
    Start();
    struct Step {
        enum { Select, Focus, Unfocus, Key } kind;
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The value is a row for Select, with -1 taking the selection away, and a virtual key for Key;
    // the focus steps ignore it.
    const Case cases[] = {
        {"select", {{Step::Select, 2}}},
        {"select twice", {{Step::Select, 2}, {Step::Select, 4}}},
        {"focus without a selection, then select", {{Step::Focus, 0}, {Step::Select, 3}}},
        {"focused moves",
         {{Step::Select, 1}, {Step::Focus, 0}, {Step::Select, 3}, {Step::Select, 0}, {Step::Unfocus, 0}}},
        {"no selection", {{Step::Focus, 0}, {Step::Select, 2}, {Step::Select, -1}}},
        {"keys scroll", {{Step::Focus, 0}, {Step::Key, VK_DOWN}, {Step::Key, VK_END}, {Step::Key, VK_UP}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeDrawn();
        HWND other = MakeChild(parent_, "button", "x", BS_PUSHBUTTON, 99, 250, 10, 40, 20);
        // The focus starts on the button, so that a Focus step is a real change and an Unfocus
        // step has somewhere to go.
        SetFocus(other);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Select: SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(s.value), 0); break;
                case Step::Focus: SetFocus(list); break;
                case Step::Unfocus: SetFocus(other); break;
                case Step::Key: SendMessage(list, WM_KEYDOWN, static_cast<WPARAM>(s.value), 0); break;
            }
            // Read into a variable first: Repainted draws the list anew, and the order in which
            // the arguments of a comparison are evaluated is not fixed.
            std::vector<COLORREF> toggled = Pixels(list);
            EXPECT_EQ(toggled, Repainted(list));
        }
        DestroyWindow(parent_);
        parent_ = 0;
    }
}

TEST_F(OwnerDrawnList, DrawsWholeRowsThenEachChangeOnItsRow) {
    Start();
    HWND list = MakeDrawn();
    SendMessage(list, LB_SETCURSEL, 1, 0);
    // The data comes back as given: as wide as a pointer.
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 3, 0), reinterpret_cast<LPARAM>(kTexts[3]));
    ASSERT_EQ(DrawnItems().size(), 1u);  // no old selection to take away
    EXPECT_EQ(DrawnItems()[0].item, 1u);
    EXPECT_EQ(DrawnItems()[0].action, ODA_SELECT);
    // Selected only: the list does not have the focus yet.
    EXPECT_EQ(DrawnItems()[0].state, static_cast<UINT>(ODS_SELECTED));
    DrawnItems().clear();
    SetFocus(list);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    // The first entry comes from SetFocus, which frames row 1. The other four come from
    // LB_SETCURSEL: frame off row 1, row 1 inverted back, row 2 inverted, frame on row 2.
    std::vector<std::pair<UINT, UINT>> seen;  // item, action
    for (const Drawn& d : DrawnItems()) seen.push_back({d.item, d.action});
    // The focus leaves the old row, the selection moves, the focus comes to the new row.
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{
                        {1, ODA_FOCUS}, {1, ODA_FOCUS}, {1, ODA_SELECT}, {2, ODA_SELECT}, {2, ODA_FOCUS}}));
    EXPECT_EQ(DrawnItems().back().state, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    DrawnItems().clear();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    // The list is 5 * 16 = 80 pixels high, so rows 5 to 7 are not drawn.
    ASSERT_EQ(DrawnItems().size(), 5u);  // the rows shown
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(DrawnItems()[i].item, i);
        EXPECT_EQ(DrawnItems()[i].action, ODA_DRAWENTIRE);
        EXPECT_EQ(DrawnItems()[i].data, reinterpret_cast<LPARAM>(kTexts[i]));
        EXPECT_EQ(DrawnItems()[i].rect.top, static_cast<int16_t>(i * kRow));
        // A full paint carries the selection and the focus in the state of row 2 and sends no
        // separate action for them.
        EXPECT_EQ(DrawnItems()[i].state, i == 2 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u);
    }
}

TEST_F(OwnerDrawnList, RowsScrollSidewaysOverTheirExtent) {
    Start();
    HWND list = MakeDrawn(WS_HSCROLL);
    RECT client;
    GetClientRect(list, &client);
    // The style asked for at creation is taken off again while the rows have no extent to scroll
    // over.
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_HSCROLL);  // nothing to scroll yet
    SendMessage(list, LB_SETHORIZONTALEXTENT, 500, 0);
    EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 500);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_HSCROLL);
    GetClientRect(list, &client);
    int minimum = -1, maximum = -1;
    GetScrollRange(list, SB_HORZ, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    // The range is the part of the extent that does not fit: a client area 200 wide would leave
    // 300 to scroll.
    EXPECT_EQ(maximum, 500 - client.right);
    struct Case {
        WORD code;
        int left;  // the rows' left edge afterwards
    };
    // The steps build on one another. A line is 8 pixels and a page is the client's width: with a
    // width of 200, the right end is -300 and a page back gives -100. The last step shows that a
    // line left at the start stays at 0.
    const Case cases[] = {
        {SB_LINERIGHT, -8},
        {SB_LINERIGHT, -16},
        {SB_LINELEFT, -8},
        {SB_RIGHT, -(500 - client.right)},
        {SB_PAGELEFT, -(500 - 2 * client.right)},
        {SB_LEFT, 0},
        {SB_LINELEFT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SendMessage(list, WM_HSCROLL, c.code, 0);
        RECT r;
        ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
        EXPECT_EQ(r.left, c.left);
        // The row's rectangle keeps the full extent of 500 and moves as a whole, so its left edge
        // is minus the scroll position.
        EXPECT_EQ(r.right, c.left + 500);
        EXPECT_EQ(GetScrollPos(list, SB_HORZ), -c.left);
    }
    // An extent of 50 fits in the client area, so the bar goes away again.
    SendMessage(list, LB_SETHORIZONTALEXTENT, 50, 0);
    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(OwnerDrawnList, DisableNoScrollKeepsTheBarsWithNothingToScroll) {
    Start();
    // Two rows in a list five high and no extent: neither bar has anything to scroll.
    HWND list = MakeDrawn(WS_HSCROLL | WS_VSCROLL | LBS_DISABLENOSCROLL, 2);
    DWORD style = static_cast<DWORD>(GetWindowLong(list, GWL_STYLE));
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    for (int bar : {SB_HORZ, SB_VERT}) {
        int minimum = -1, maximum = -1;
        GetScrollRange(list, bar, &minimum, &maximum);
        // An empty range, with both ends equal, is how a bar that stays has nothing to scroll.
        EXPECT_EQ(minimum, maximum);
    }
    // Fills the list up to eight rows, more than it can show, so the vertical bar gets a real
    // range.
    for (int i = 2; i < 8; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTexts[i]));
    int minimum = -1, maximum = -1;
    GetScrollRange(list, SB_VERT, &minimum, &maximum);
    EXPECT_GT(maximum, minimum);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
}

// A list of strings with LBS_USETABSTOPS draws its tabs at the stops, given
// in dialog units (a quarter of the 8-pixel base unit: 2 pixels each).
TEST_F(OwnerDrawnList, TabStopsInDialogUnits) {
    Start();
    HWND parent = MakeParent(0, 0, 400, 300);
    struct Case {
        const char* name;
        DWORD style;
        std::vector<int16_t> stops;
        BOOL accepted;
        std::vector<int16_t> pixels;  // the stops TabbedTextOut is to use
    };
    // Each accepted stop doubles: 10, 40, 100 become 20, 80, 200. A single stop repeats, so 24
    // gives 48, 96 and 144 for the text's three tabs. Stops that do not ascend, or a list without
    // the style, are refused.
    const Case cases[] = {
        {"three", LBS_USETABSTOPS, {10, 40, 100}, TRUE, {20, 80, 200}},
        {"every 24", LBS_USETABSTOPS, {24}, TRUE, {48}},
        {"backwards", LBS_USETABSTOPS, {40, 10}, FALSE, {}},
        {"without the style", 0, {10}, FALSE, {}},
    };
    const char text[] = "a\tbb\tccc\td";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeChild(parent, "listbox", "", LBS_HASSTRINGS | c.style, kId, 10, 10, 300, 2 * kRow);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(SendMessage(list, LB_SETTABSTOPS, static_cast<WPARAM>(c.stops.size()),
                              reinterpret_cast<LPARAM>(c.stops.data())),
                  c.accepted);
        if (c.accepted) {
            std::vector<COLORREF> shown = Pixels(list);
            // A blank window of the list's size, on which the same text is drawn by hand as the
            // reference.
            HWND plain = MakeChild(parent, "static", "", SS_LEFT, 0, 10, 100, 300, 2 * kRow);
            UpdateWindow(plain);
            HDC dc = GetDC(plain);
            RECT r{0, 0, 300, 2 * kRow};
            FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
            SetBkMode(dc, TRANSPARENT);
            // The text starts 2 pixels in and the stops are counted from there as well, so a stop
            // at 20 falls on pixel 22.
            TabbedTextOut(dc, 2, 0, text, static_cast<int>(std::strlen(text)), static_cast<int>(c.pixels.size()),
                          c.pixels.data(), 2);
            ReleaseDC(plain, dc);
            HDC from = GetDC(plain);
            std::vector<COLORREF> expected;
            for (int y = 0; y < 2 * kRow; ++y)
                for (int x = 0; x < 300; ++x) expected.push_back(GetPixel(from, x, y));
            ReleaseDC(plain, from);
            // Compares the first row only: the pixels run line by line, 300 to a line, so the
            // first 16 * 300 of them are that row.
            EXPECT_EQ(std::vector<COLORREF>(shown.begin(), shown.begin() + kRow * 300),
                      std::vector<COLORREF>(expected.begin(), expected.begin() + kRow * 300));
            DestroyWindow(plain);
        }
        DestroyWindow(list);
    }
}

// The procedure Counting passes messages on to. It has to be set before the first message reaches
// Counting.
WNDPROC g_replaced = nullptr;
std::vector<UINT> g_seen;

// Notes each message before deciding on it, so a swallowed WM_CHAR is in the log although the edit
// never gets it.
LRESULT Counting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_CHAR) return 0;  // swallowed
    return CallWindowProc(g_replaced, hwnd, message, wParam, lParam);
}

TEST_F(OwnerDrawnList, SubclassingThroughTheWindowProcedure) {
    Start();
    HWND parent = MakeParent(0, 0, 400, 300);
    HWND edit = MakeChild(parent, "edit", "", WS_BORDER, kId, 10, 10, 200, 20);
    FARPROC previous = SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<FARPROC>(Counting));
    ASSERT_NE(previous, nullptr);
    g_replaced = reinterpret_cast<WNDPROC>(previous);
    g_seen.clear();
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    SendMessage(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_SETTEXT, WM_CHAR}));
    char text[16] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "abc");  // passed on, and the swallowed character never arrived
    // Another index, a null procedure or no window change nothing.
    EXPECT_EQ(SetWindowLong(edit, GWL_STYLE, reinterpret_cast<FARPROC>(Counting)), nullptr);
    EXPECT_EQ(SetWindowLong(edit, GWL_WNDPROC, FARPROC{}), nullptr);
    EXPECT_EQ(SetWindowLong(0, GWL_WNDPROC, reinterpret_cast<FARPROC>(Counting)), nullptr);
    // The answer is the procedure replaced, which also shows that the three refused calls left
    // Counting in place.
    EXPECT_EQ(SetWindowLong(edit, GWL_WNDPROC, previous), reinterpret_cast<FARPROC>(Counting));
    g_seen.clear();
    SendMessage(edit, WM_CHAR, 'y', 0);
    EXPECT_TRUE(g_seen.empty());
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "yabc");  // typed at the caret, which WM_SETTEXT left at the start
}

// The class cursor is the class's: every window of it shows the new one.
TEST_F(OwnerDrawnList, TheClassCursorIsSharedByTheClass) {
    // At 10 the pointer moves to 60, 20, inside the first list, which covers 10 to 110 across and
    // 10 to 50 down.
    Start("10 move 60 20\n");
    HWND parent = MakeParent(0, 0, 400, 300);
    HWND first = MakeChild(parent, "listbox", "", 0, 1, 10, 10, 100, 40);
    HWND second = MakeChild(parent, "listbox", "", 0, 2, 150, 10, 100, 40);
    WORD arrow = GetClassWord(first, GCW_HCURSOR);
    EXPECT_EQ(arrow, IDC_ARROW);
    // Set through one window and read back through the other; the answer is the cursor that was
    // there before.
    EXPECT_EQ(SetClassWord(first, GCW_HCURSOR, 238), arrow);
    EXPECT_EQ(GetClassWord(second, GCW_HCURSOR), 238);
    // The new cursor has to be set before this, since the move picks it up from the class.
    Pump();  // the cursor moves over the first list
    EXPECT_EQ(layer::user::WindowManager::current().cursor(), 238);
    EXPECT_EQ(SetClassWord(first, GCW_HCURSOR, arrow), 238);
    // An index that is not known answers 0 for reading and for writing, and the cursor is
    // untouched afterwards.
    EXPECT_EQ(GetClassWord(first, -99), 0);
    EXPECT_EQ(SetClassWord(first, -99, 5), 0);
    EXPECT_EQ(GetClassWord(second, GCW_HCURSOR), arrow);
}

// The parent destroys the list from inside its drawing, while the list is still working through
// the change. The list must then stop using its own window, and the caller still gets its answer.
TEST_F(OwnerDrawnList, AParentThatDestroysTheListAsAChangeIsDrawnEndsItThere) {
    struct Case {
        const char* what;
        bool focused;
        UINT destroyOn;
        bool byKey;
    };
    const Case cases[] = {
        {"the focus leaving its row", true, ODA_FOCUS, false},
        {"the selection moving, with the focus", true, ODA_SELECT, false},
        {"the selection moving", false, ODA_SELECT, false},
        {"a row chosen by a key", true, ODA_SELECT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key reaches the list only through the focus, so the case with a key is a focused
        // one.
        Start(c.byKey ? "100 key DOWN\n" : "");
        HWND list = MakeDrawn();
        if (c.focused) SetFocus(list);
        // Set only after SetFocus, whose own drawing of the focus could otherwise end the list
        // before the change under test.
        DestroyOn() = c.destroyOn;
        if (c.byKey)
            Pump();
        else
            EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);
        // Switched off before the next case, whose list would otherwise be destroyed as soon as it
        // drew the same action.
        DestroyOn() = 0;
        EXPECT_FALSE(IsWindow(list));
        TearDown();
    }
}

}  // namespace
}  // namespace user_test
