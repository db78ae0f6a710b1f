// The system menu: its commands greyed by command or position and put back;
// the pop-up below the system box, opened by a click on the box or Alt+Space,
// chosen by mouse, arrows, Enter and the underlined letters, left by Escape,
// Alt, a click elsewhere or another program; a greyed command never chosen;
// Move by keyboard; Alt alone lighting the box, the way to the menu.
#include <algorithm>
#include <map>

#include "platform/user/system_menu.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

// WS_SYSMENU gives the window a system box and a menu, and is also the style by which Sample picks
// the windows whose box it records.
constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// What a framed window at 100, 100 heard of the system commands, and what
// the menu looked like while the script ran.
struct Seen {
    // Each entry is masked to its command. The command that opened the menu comes first, the
    // chosen one after it.
    std::vector<WORD> commands;
    std::vector<uint64_t> openAt;  // times of the samples that found the menu open
    RECT popup{};
    std::vector<COLORREF> pixels;                   // the pop-up's client, at the last sample
    std::map<uint64_t, std::vector<COLORREF>> box;  // the window's system box, at every sample
};

// A static, because the window procedure and the timer callback are plain functions with no
// fixture to reach. Run empties it, so one script's findings don't leak into the next.
Seen& Record() {
    static Seen s;
    return s;
}

// Notes the command before handing the message on, so a SC_CLOSE that destroys the window is still
// on record and an opening command stands ahead of whatever is chosen in its menu. ParentProc
// still gets every message, which keeps Notifications filled.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The low four bits of wParam belong to the system and may carry extra detail, so they are
    // cleared before comparing with the SC_ values.
    if (message == WM_SYSCOMMAND) Record().commands.push_back(static_cast<WORD>(wParam & 0xFFF0));
    return ParentProc(hwnd, message, wParam, lParam);
}

// Finds the pop-up by window class and visibility, so a hidden menu window counts as closed.
// Returns 0 when none is showing.
HWND OpenMenu() {
    layer::user::WindowManager& wm = layer::user::WindowManager::current();
    for (HWND h : wm.topLevels()) {
        layer::user::Window* w = wm.find(h);
        if (w && w->cls->name == layer::user::kMenuClass && (w->style & WS_VISIBLE)) return h;
    }
    return 0;
}

// The system box of the top-level window, as the window's own pixels.
std::vector<COLORREF> BoxPixels(HWND hwnd) {
    layer::user::WindowManager& wm = layer::user::WindowManager::current();
    layer::user::Window* w = wm.find(hwnd);
    std::vector<COLORREF> out;
    HDC hdc = w ? wm.getDC(*w, false) : 0;
    // An empty list stands for a window that is gone or gives no DC.
    if (!hdc) return out;
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 20; ++x) out.push_back(GetPixel(hdc, x, y));
    wm.releaseDC(hdc);
    return out;
}

// A timer callback without a window, so it runs wherever messages are dispatched. The samples
// taken while the menu or a move is in progress depend on those modal loops dispatching timers
// too. The box is stored by time alone: with two WS_SYSMENU windows the later one would overwrite
// the other, so scripts keep to one.
void Sample(HWND, UINT, UINT, DWORD time) {
    for (HWND h : layer::user::WindowManager::current().topLevels()) {
        layer::user::Window* w = layer::user::WindowManager::current().find(h);
        if (w && (w->style & WS_SYSMENU)) Record().box[time] = BoxPixels(h);
    }
    HWND popup = OpenMenu();
    // The box is already recorded here, open menu or not. The pop-up's rectangle and pixels keep
    // the values of the last sample that found it open.
    if (!popup) return;
    Record().openAt.push_back(time);
    GetWindowRect(popup, &Record().popup);
    Record().pixels = Pixels(popup);
}

// The menu opens at 110 and Alt is up by 120, so the sample at 150 sees it open before the
// follow-up keys, which start at 200.
constexpr const char* kOpenByKeys = "100 keydown ALT\n110 key SPACE\n120 keyup ALT\n";
// The window's corner is at 100, 100, so 110, 110 falls within its system box.
constexpr const char* kOpenByClick = "100 move 110 110\n110 click left\n";

class SystemMenuTest : public UserTest {
protected:
    // The system box of a framed window at 100, 100, as on the screen.
    std::vector<uint32_t> SystemBox() {
        // The pixels are read from the screen, so the windows have to be composed onto it first.
        wm().compose();
        std::vector<uint32_t> out;
        for (int y = 101; y < 120; ++y)
            for (int x = 101; x < 120; ++x) out.push_back(host().screen().pixel(x, y));
        return out;
    }

    // Runs the script over a framed window at 100, 100 with a button in it,
    // looking at the menu every 50 ms.
    HWND Run(const std::string& script, bool greyClose = false) {
        // Start must come first, as it sets up the layer and registers the parent class. A caller
        // that runs several scripts has to call TearDown between them. The returned handle may
        // already be dead, since the script can close the window; check it with IsWindow.
        Start(script);
        Record() = Seen{};
        window_ = MakeParent(100, 100, 300, 150, kFramed);
        // Swapped in after creation, so the record holds commands from the script's run and
        // nothing from the making of the window.
        SetWindowLong(window_, GWL_WNDPROC, reinterpret_cast<FARPROC>(RecordingProc));
        button_ = MakeChild(window_, "button", "OK", BS_PUSHBUTTON, IDOK, 10, 10, 80, 28);
        // Greyed before Pump, so Close is already disabled when the first input arrives.
        if (greyClose) EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        SetTimer(0, 0, 50, Sample);
        Pump();
        // SetTimer without a window ignores the id it is given and hands out its own. The 1 counts
        // on this being the first such timer of the run.
        KillTimer(0, 1);
        return window_;
    }

    // Looks for the exact time, so t must be a multiple of the 50 ms timer period: 250 can be
    // found, 220 can't.
    bool OpenAt(uint64_t t) const {
        const std::vector<uint64_t>& at = Record().openAt;
        return std::find(at.begin(), at.end(), t) != at.end();
    }

    HWND window_ = 0;
    HWND button_ = 0;
};

TEST_F(SystemMenuTest, CommandsAreGreyedByCommandOrPositionAndPutBack) {
    Start();
    EXPECT_EQ(GetSystemMenu(MakeParent(0, 0, 50, 50), FALSE), 0);  // no system menu
    HWND w = MakeParent(100, 100, 200, 120, kFramed);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, 0);
    // Each window has a menu of its own, so greying a command in one leaves the other alone. This
    // second window stands at y 300, clear of the box that SystemBox reads.
    EXPECT_NE(GetSystemMenu(MakeParent(0, 300, 200, 120, kFramed), FALSE), menu);
    std::vector<uint32_t> enabledLook = SystemBox();

    // Move, a separator, Close; nothing else.
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
    // Three ways to miss: a command the menu lacks, a position past the last item (they run from 0
    // to 2), and no menu at all.
    EXPECT_EQ(EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 3, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(0, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), -1);
    // EnableMenuItem returns the state before the call. This call therefore reports enabled, and
    // the next one reports the two flags set here while leaving MF_GRAYED alone in their place.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED | MF_DISABLED);
    // Greyed by position and read back by command, which shows that both ways reach the same item.
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_NE(SystemBox(), enabledLook);
    // Sent straight to the window, past the menu and the keyboard: the greyed state must stop the
    // command itself.
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(w));

    // TRUE puts the menu back to its initial state and returns 0. The handle fetched earlier stays
    // usable, as the next checks show.
    EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
    EXPECT_EQ(SystemBox(), enabledLook);
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), MF_ENABLED);
    // The expected result is the previous state, so it proves that the reset had already enabled
    // Close.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));  // its window is gone
}

TEST_F(SystemMenuTest, AltF4AndTheSystemBoxDoNothingWhileCloseIsDisabled) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        Start("100 keydown ALT\n110 key F4\n120 keyup ALT\n");
        HWND w = MakeParent(100, 100, 200, 120, kFramed);
        if (disabled) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        Pump();
        // The window survives exactly when Close is disabled. The enabled round shows that the
        // same input does close it otherwise.
        EXPECT_EQ(IsWindow(w), disabled);
        // Ends this layer so that Start can set up another in the same test. The framework calls
        // TearDown once more after the test body, so it has to bear a repeated call.
        TearDown();

        // A double click on the system box.
        Start("100 move 105 105\n110 click left\n150 click left\n");
        w = MakeParent(100, 100, 200, 120, kFramed);
        if (disabled) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        Pump();
        EXPECT_EQ(IsWindow(w), disabled);
        TearDown();
    }
}

TEST_F(SystemMenuTest, TheMenuIsChosenByMouseAndByKeyboard) {
    // The menu drops from the box at 104, 104: Move's row from y 125, Close's from 153.
    struct Case {
        const char* name;
        std::string script;
        bool greyClose;
        std::vector<WORD> commands;  // after the one that opened the menu
        bool closed;
        // 0 means no such check. Other values must fall on a 50 ms sample.
        uint64_t stillOpenAt = 0;  // a time after a key or click that must leave the menu open
    };
    const std::string click = kOpenByClick;
    const std::string keys = kOpenByKeys;
    // clang-format off
    const Case cases[] = {
        {"click the box, then Close", click + "700 move 150 160\n710 click left\n", false, {SC_CLOSE}, true},
        {"press on the box, drag to Close, release", "100 move 110 110\n110 down left\n150 move 150 160\n160 up left\n",
         false, {SC_CLOSE}, true},
        {"double click on the box", click + "200 click left\n", false, {SC_CLOSE}, true},
        {"two clicks on the box too far apart", click + "900 click left\n", false, {}, false, 850},
        {"a click outside the menu", click + "700 move 400 400\n710 click left\n", false, {}, false},
        {"a release on the separator", "100 move 110 110\n110 down left\n150 move 150 149\n160 up left\n"
                                       "700 move 400 400\n710 click left\n",
         false, {}, false, 650},
        {"Alt+Space, C", keys + "200 key C\n200 char c\n", false, {SC_CLOSE}, true},
        {"Alt+Space, Alt+C", "100 keydown ALT\n110 key SPACE\n200 key C\n210 keyup ALT\n", false, {SC_CLOSE}, true},
        {"Alt+Space, Down past the separator, Enter", keys + "200 key DOWN\n300 key RETURN\n", false, {SC_CLOSE}, true},
        {"Alt+Space, Up round to Close, Enter", keys + "200 key UP\n300 key RETURN\n", false, {SC_CLOSE}, true},
        {"Alt+Space, Escape, then a C for the window", keys + "200 key ESCAPE\n300 char c\n", false, {}, false},
        {"Alt+Space, Alt pressed again, then a C", keys + "200 key ALT\n300 char c\n", false, {}, false},
        {"Alt+Space, a letter of no command, Escape", keys + "200 char x\n300 key ESCAPE\n", false, {}, false, 250},
        {"Alt+Space, another program takes the keyboard, then a C", keys + "200 deactivate\n250 activate\n300 char c\n",
         false, {}, false},
        {"greyed: Alt+Space, C, Escape", keys + "200 char c\n300 key ESCAPE\n", true, {}, false, 250},
        {"greyed: Alt+Space, Down, Enter, Escape", keys + "200 key DOWN\n300 key RETURN\n400 key ESCAPE\n", true, {},
         false, 350},
        {"greyed: click the box, then Close, then outside",
         click + "700 move 150 160\n710 click left\n800 move 400 400\n810 click left\n", true, {}, false, 750},
        {"greyed: double click on the box", click + "200 click left\n", true, {}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Run(c.script, c.greyClose);
        // Stops the test before commands[0] and begin() + 1 below would reach into an empty list.
        ASSERT_FALSE(Record().commands.empty());
        // The scripts that open by keyboard contain SPACE and the mouse ones don't, so the text
        // tells which command to expect.
        EXPECT_EQ(Record().commands[0], c.script.find("SPACE") != std::string::npos ? SC_KEYMENU : SC_MOUSEMENU);
        std::vector<WORD> after(Record().commands.begin() + 1, Record().commands.end());
        EXPECT_EQ(after, c.commands);
        EXPECT_EQ(!IsWindow(w), c.closed);
        // 150 lies after the opening at 110 and before the menu is left. In the drag case the
        // button is released only at 160.
        EXPECT_TRUE(OpenAt(150)) << "the menu was not open";
        if (c.stillOpenAt) { EXPECT_TRUE(OpenAt(c.stillOpenAt)) << "the menu closed"; }
        EXPECT_EQ(OpenMenu(), 0);
        TearDown();
    }
}

TEST_F(SystemMenuTest, TheMenuDropsFromTheBoxWithItsCommandsAndGreysClose) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "Close greyed" : "Close enabled");
        Run(std::string(kOpenByKeys) + "300 key ESCAPE\n", grey);
        // Without an open sample the rectangle and pixels below would be empty.
        ASSERT_TRUE(OpenAt(250));
        // Below the box, the frame's left: 170 x 50 with its border.
        const RECT& p = Record().popup;
        // 104 is the window's 100 plus a frame of 4; the top, 124, is that same 104 plus the 20 of
        // the box's height.
        EXPECT_EQ(p.left, 104);
        EXPECT_EQ(p.top, 124);
        // Takes off a border of one pixel on each side, leaving the client area that Pixels
        // copied: 50 - 2 = 48 = 20 + 8 + 20 in height.
        int width = p.right - p.left - 2;
        int height = p.bottom - p.top - 2;
        ASSERT_EQ(height, 20 + 8 + 20);
        // The rows as they should read: Move selected, a line, Close with its shortcut.
        {
            petal_test::Canvas canvas(width, height);
            HDC hdc = canvas.dc();
            // Opening by keyboard selects the first command, hence white text on navy for Move.
            RECT move{0, 0, static_cast<int16_t>(width), 20};
            HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
            FillRect(hdc, &move, navy);
            DeleteObject(navy);
            // One pixel high at y 24, the middle of the separator's rows 20 to 27.
            RECT line{0, 24, static_cast<int16_t>(width), 25};
            FillRect(hdc, &line, GetStockObject(BLACK_BRUSH));
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, RGB(255, 255, 255));
            RECT text{16, 0, static_cast<int16_t>(width - 16), 20};
            DrawText(hdc, "移動(&M)", -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            SetTextColor(hdc, grey ? RGB(128, 128, 128) : RGB(0, 0, 0));
            // Close's row starts at 28, after Move's 20 and the separator's 8. The colour set
            // above holds for both its text and its shortcut.
            text.top = 28;
            text.bottom = 48;
            DrawText(hdc, "閉じる(&C)", -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            DrawText(hdc, "Alt+F4", -1, &text, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            EXPECT_TRUE(Record().pixels == canvas.pixels()) << "the menu's rows differ from the commands' texts";
        }
        TearDown();
    }
}

TEST_F(SystemMenuTest, MoveChosenFromTheMenuMovesTheWindowByKeys) {
    struct Case {
        const char* name;
        std::string script;
        // How far the window ends up from 100, 100. An arrow key moves it by 8 pixels, so two
        // RIGHT and one DOWN give 16, 8, and a RIGHT after Enter adds nothing. By mouse the
        // distance counts from where Move was clicked: 130, 135 to 160, 175 gives 30, 40. Losing
        // the keyboard ends the move and keeps the -8 reached so far, unlike Escape.
        int dx, dy;
    };
    const std::string keys = kOpenByKeys;
    const Case cases[] = {
        {"M, arrows, Enter",
         keys + "200 char m\n300 key RIGHT\n310 key RIGHT\n320 key DOWN\n330 key RETURN\n"
                "400 key RIGHT\n",
         16, 8},
        {"Enter on Move, arrows, Escape puts it back",
         keys + "200 key RETURN\n300 key LEFT\n310 key UP\n320 key ESCAPE\n", 0, 0},
        {"Move by mouse, then the mouse and a click",
         std::string(kOpenByClick) + "700 move 130 135\n710 click left\n800 move 160 175\n810 click left\n"
                                     "900 move 300 300\n",
         30, 40},
        {"another program takes the keyboard during the move",
         keys + "200 char m\n300 key LEFT\n400 deactivate\n450 activate\n500 key LEFT\n", -8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Run(c.script);
        // Searched for anywhere in the list, because the command that opened the menu precedes it.
        EXPECT_NE(std::find(Record().commands.begin(), Record().commands.end(), SC_MOVE), Record().commands.end());
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, 100 + c.dx);
        EXPECT_EQ(r.top, 100 + c.dy);
        EXPECT_EQ(r.right - r.left, 300);
        RECT b;
        GetWindowRect(button_, &b);
        // The frame's 4 plus the button's own x of 10 inside the window; for the first case 100 +
        // 16 + 14 = 130.
        EXPECT_EQ(b.left, 100 + c.dx + 4 + 10) << "the controls stayed behind";
        EXPECT_TRUE(Notifications().empty()) << "the keys reached the window's controls";
        TearDown();
    }
}

TEST_F(SystemMenuTest, AltAloneLightsTheBoxAndOpensTheMenuFromThere) {
    struct Case {
        const char* name;
        std::string script;
        // Compared with the sample at 50, before any key of these scripts.
        bool lit;   // at 150, after the Alt
        // The key that may open the menu comes at 200 or 220, and the closing Escape at 400, so
        // 250 lies between them.
        bool open;  // at 250, after the next key
    };
    const Case cases[] = {
        {"Alt, Enter", "100 key ALT\n200 key RETURN\n", true, true},
        {"Alt, Down", "100 key ALT\n200 key DOWN\n", true, true},
        {"Alt, Space", "100 key ALT\n200 key SPACE\n", true, true},
        {"Alt, Escape, Enter", "100 key ALT\n200 key ESCAPE\n220 key RETURN\n", true, false},
        {"Alt, Alt, Enter", "100 key ALT\n200 key ALT\n220 key RETURN\n", true, false},
        {"Alt, a letter, Enter", "100 key ALT\n200 key X\n200 char x\n220 key RETURN\n", true, true},
        {"Alt, a click, Enter", "100 key ALT\n190 move 400 400\n200 click left\n220 key RETURN\n", true, false},
        {"Alt, another program takes the keyboard, Enter",
         "100 key ALT\n200 deactivate\n210 activate\n220 key RETURN\n", true, false},
        {"Alt with a key between", "100 keydown ALT\n110 key X\n120 keyup ALT\n220 key RETURN\n", false, false},
        {"Alt with a click between",
         "100 move 400 400\n100 keydown ALT\n110 click left\n120 keyup ALT\n"
         "220 key RETURN\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An Escape at the end leaves a menu opened, and the window is left
        // as it was.
        HWND w = Run(c.script + "400 key ESCAPE\n");
        const std::map<uint64_t, std::vector<COLORREF>>& box = Record().box;
        // map::at throws for a missing key, so all three samples must exist before they are
        // compared.
        ASSERT_TRUE(box.count(50) && box.count(150) && box.count(450));
        EXPECT_EQ(box.at(150) != box.at(50), c.lit) << "the box";
        EXPECT_EQ(OpenAt(250), c.open) << "the menu";
        EXPECT_EQ(box.at(450), box.at(50)) << "the box stayed lit";
        std::vector<WORD> expected;
        // Lighting the box already sends SC_KEYMENU, whether or not the menu follows. Opening the
        // menu from the lit box sends no second one.
        if (c.lit) expected.push_back(SC_KEYMENU);
        EXPECT_EQ(Record().commands, expected);
        EXPECT_TRUE(IsWindow(w));
        EXPECT_EQ(OpenMenu(), 0);
        // Checked only where the menu opened: in the other cases the Enter has no menu to go to,
        // and where it ends up is left open.
        if (c.open) { EXPECT_TRUE(Notifications().empty()) << "the keys reached the window's controls"; }
        TearDown();
    }
}

}  // namespace
}  // namespace user_test
