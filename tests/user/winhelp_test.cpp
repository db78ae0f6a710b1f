// WinHelp and the help viewer: topics by context number, one viewer whose
// topic is replaced, HELP_QUIT, where help files are found, bad files, and
// what the viewer shows and how it scrolls.
#include <string>

#include "platform/kernel/dos.h"
#include "tests/support/sim.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

// Margin in pixels around the title and the text. A title row 16 high between two margins puts the
// first text line at 2 * 8 + 16 = 32. The tests compare pixels, so this has to match the viewer's
// own layout.
constexpr int kPad = 8;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

class WinHelpTest : public UserTest {
protected:
    void SetUp() override { layer::dos::SetWindowsDirectory(dir_.path().string()); }

    // Scans the top-level windows for the viewer's class and gives 0 when there is none. A second
    // match is recorded as a failure, but the scan goes on and returns the last one found.
    static HWND Viewer() {
        HWND found = 0;
        for (HWND h : layer::user::WindowManager::current().topLevels()) {
            if (layer::user::FindWindow(h)->cls->name != "HelpViewer") continue;
            EXPECT_EQ(found, 0) << "more than one viewer";
            found = h;
        }
        return found;
    }

    static std::string Caption(HWND hwnd) {
        char text[64];
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }

    // The viewer's client as it would be showing title and text from the top.
    static std::vector<COLORREF> Expected(HWND viewer, const char* title, const char* text) {
        // Paints into a memory bitmap the size of the viewer's client, so the result can be
        // compared with Pixels index by index.
        RECT r;
        GetClientRect(viewer, &r);
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
        HGDIOBJ old = SelectObject(dc, bitmap);
        FillRect(dc, &r, GetStockObject(WHITE_BRUSH));
        SetBkMode(dc, TRANSPARENT);
        // The title box runs from y 8 to y 32. A single line without vertical centring is drawn at
        // the top of it.
        RECT t{kPad, kPad, static_cast<int16_t>(r.right - kPad), 2 * kPad + 16};
        DrawText(dc, title, -1, &t, DT_SINGLELINE | DT_NOPREFIX);
        // A line one pixel high, half a margin above the text: top 32 - 4 = 28, bottom 29.
        RECT rule{kPad, 2 * kPad + 16 - kPad / 2, static_cast<int16_t>(r.right - kPad), 2 * kPad + 16 - kPad / 2 + 1};
        FillRect(dc, &rule, GetStockObject(BLACK_BRUSH));
        // The text starts at y 32 and may run to the client's bottom. The close button is not
        // painted here, so callers compare only the rows above it.
        RECT body{kPad, 2 * kPad + 16, static_cast<int16_t>(r.right - kPad), r.bottom};
        DrawText(dc, text, -1, &body, kTextFormat);
        std::vector<COLORREF> out;
        // Row by row, so pixel x, y lies at y * width + x. Rows relies on this order.
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
        // The bitmap has to be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return out;
    }

    // Rows from..to of the client pixels.
    static std::vector<COLORREF> Rows(const std::vector<COLORREF>& pixels, HWND viewer, int from, int to) {
        // The width comes from the viewer as it is now, so the pixels must have been taken at the
        // same client width. Row "to" is not included and must not exceed the client's height.
        RECT r;
        GetClientRect(viewer, &r);
        return std::vector<COLORREF>(pixels.begin() + from * r.right, pixels.begin() + to * r.right);
    }

    petal_test::ScratchDir dir_;
};

TEST_F(WinHelpTest, ShowsTheTopicOfTheContextInOneViewer) {
    // The lines before the first @topic belong to no topic. Context 5 occurs twice and the first
    // one must win. The second topic mixes in CR LF line ends and blank lines at both ends of its
    // text.
    dir_.write("TEST.HLP",
               "Notes for the editor.\n@topic 5 First\nline one\n\nline three\n"
               "@topic 7 Second\r\n\r\ntext two\r\n\r\n@topic 5 Again\nnever shown\n");
    Start();
    // The name is given in lower case though the file is in upper case. The caption below repeats
    // it as the caller spelled it.
    EXPECT_TRUE(WinHelp(0, "test.hlp", HELP_CONTEXT, 7));
    HWND viewer = Viewer();
    ASSERT_NE(viewer, 0);
    EXPECT_EQ(Caption(viewer), "test.hlp - ヘルプ");
    EXPECT_EQ(GetActiveWindow(), viewer);
    EXPECT_EQ(GetFocus(), viewer);
    // The title, then the text without the blank lines around it.
    EXPECT_EQ(Rows(Pixels(viewer), viewer, 0, 48), Rows(Expected(viewer, "Second", "text two"), viewer, 0, 48));

    // The same handle afterwards shows that the open viewer took the new topic. Eighty rows cover
    // the 32 above the text and three lines of 16, the blank one in the middle included.
    EXPECT_TRUE(WinHelp(0, "TEST.HLP", HELP_CONTEXT, 5));
    EXPECT_EQ(Viewer(), viewer);
    EXPECT_EQ(Rows(Pixels(viewer), viewer, 0, 80),
              Rows(Expected(viewer, "First", "line one\n\nline three"), viewer, 0, 80));

    // An unknown context, a missing file and an unsupported command each fail, and the viewer
    // already open stays.
    EXPECT_FALSE(WinHelp(0, "TEST.HLP", HELP_CONTEXT, 6));
    EXPECT_FALSE(WinHelp(0, "MISSING.HLP", HELP_CONTEXT, 5));
    EXPECT_FALSE(WinHelp(0, "TEST.HLP", 3, 0));  // HELP_INDEX and the rest are not kept
    EXPECT_EQ(Viewer(), viewer);

    EXPECT_TRUE(WinHelp(0, "TEST.HLP", HELP_QUIT, 0));
    EXPECT_EQ(Viewer(), 0);
    // Quitting succeeds even when no viewer is open.
    EXPECT_TRUE(WinHelp(0, "TEST.HLP", HELP_QUIT, 0));
}

TEST_F(WinHelpTest, FindsTheProgramsHelpWithoutInstalling) {
    Start();
    // Nothing is written to the scratch directory here, so the help must be found without a copy
    // in the Windows directory, whatever the case of its name.
    for (DWORD context : {100, 9000}) {
        EXPECT_TRUE(WinHelp(0, "PETAL.HLP", HELP_CONTEXT, context)) << context;
        EXPECT_TRUE(WinHelp(0, "petal.hlp", HELP_CONTEXT, context)) << context;
    }
    EXPECT_FALSE(WinHelp(0, "PETAL.HLP", HELP_CONTEXT, 1));
    WinHelp(0, "PETAL.HLP", HELP_QUIT, 0);
}

TEST_F(WinHelpTest, TakesDosPathsAndRefusesWhatIsNoHelpFile) {
    // The host name is in mixed case, while the DOS path that asks for it below is all upper case.
    dir_.write("sub/Deep.hlp", "@topic 1 Deep\nfound\n");
    // Bytes that are not UTF-8, and a NUL, inside a topic's text.
    const char odd[] = "@topic 2 Odd\n\xFF\xFE\x80 text\0more\n";
    // The explicit length keeps the NUL inside the text, where a plain char pointer would end the
    // string. The - 1 drops only the literal's own terminator.
    dir_.write("ODD.HLP", std::string(odd, sizeof odd - 1));
    // 2 << 20 is 2,097,152 bytes of text, more than the viewer accepts. The file is otherwise well
    // formed, so size is the only reason to refuse it.
    dir_.write("BIG.HLP", "@topic 3 Big\n" + std::string(2 << 20, 'x'));
    // A directory with a help file's name must be refused like a missing file.
    std::filesystem::create_directory(dir_ / "DIR.HLP");
    Start();
    EXPECT_TRUE(WinHelp(0, "W:\\SUB\\DEEP.HLP", HELP_CONTEXT, 1));
    EXPECT_TRUE(WinHelp(0, "ODD.HLP", HELP_CONTEXT, 2));
    EXPECT_FALSE(WinHelp(0, "BIG.HLP", HELP_CONTEXT, 3));
    EXPECT_FALSE(WinHelp(0, "DIR.HLP", HELP_CONTEXT, 1));
    EXPECT_FALSE(WinHelp(0, "", HELP_CONTEXT, 1));
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_CONTEXT, 1));
    WinHelp(0, "ODD.HLP", HELP_QUIT, 0);
}

TEST_F(WinHelpTest, LongTopicScrollsByLineAndEscapeCloses) {
    std::string text;
    // Sixty lines of 16 pixels need 960, far more than the window height allowed below, so the
    // topic has to scroll.
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    dir_.write("LONG.HLP", "@topic 1 Long\n" + text);
    Start();
    ASSERT_TRUE(WinHelp(0, "LONG.HLP", HELP_CONTEXT, 1));
    HWND viewer = Viewer();
    RECT w;
    GetWindowRect(viewer, &w);
    EXPECT_LE(w.bottom - w.top, 480 - 2 * kPad);
    // The text's area starts under the title and ends above the close button.
    RECT client;
    GetClientRect(viewer, &client);
    int top = 2 * kPad + 16;
    // Below the text lie the button, 28 high, and a margin on either side of it: 44 pixels in all.
    int bottom = client.bottom - 28 - 2 * kPad;
    // The area holds whole lines only. Otherwise a cut line at the bottom would spoil the
    // comparison of shifted rows.
    EXPECT_EQ((bottom - top) % 16, 0);
    std::vector<COLORREF> before = Pixels(viewer);
    SendMessage(viewer, WM_KEYDOWN, VK_DOWN, 0);
    std::vector<COLORREF> after = Pixels(viewer);
    // After one step each row shows what was 16 pixels lower before. The last line is left out
    // because it has only just come into view.
    EXPECT_EQ(Rows(after, viewer, top, bottom - 16), Rows(before, viewer, top + 16, bottom));
    EXPECT_EQ(Rows(after, viewer, 0, top), Rows(before, viewer, 0, top));  // the title stays
    SendMessage(viewer, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(Pixels(viewer), before);
    SendMessage(viewer, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Viewer(), 0);
}

TEST_F(WinHelpTest, ALongTopicHasAScrollBarThatFollowsAndMovesTheText) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    dir_.write("LONG.HLP", "@topic 1 Long\n" + text + "@topic 2 Short\nfits\n");
    Start();
    // The short topic comes first, so the bar must appear when the long one replaces it in the
    // open viewer.
    ASSERT_TRUE(WinHelp(0, "LONG.HLP", HELP_CONTEXT, 2));
    EXPECT_FALSE(GetWindowLong(Viewer(), GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(WinHelp(0, "LONG.HLP", HELP_CONTEXT, 1));
    HWND viewer = Viewer();
    ASSERT_TRUE(GetWindowLong(viewer, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(viewer, &client);
    // Whole lines that fit. A client 300 high would give (300 - 28 - 16 - 32) / 16 = 14 lines, and
    // so a largest scroll position of 60 - 14 = 46.
    int shown = (client.bottom - 28 - 2 * kPad - (2 * kPad + 16)) / 16;
    // Starts at -1 so that a call which leaves the range unset cannot pass for a minimum of 0.
    int minimum = -1;
    int maximum = -1;
    GetScrollRange(viewer, SB_VERT, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 60 - shown);
    // Keys and the bar's own messages move the text and the thumb alike.
    SendMessage(viewer, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 1);
    // The picture at position 1, against which the bar's line-down and thumb messages are checked
    // below.
    std::vector<COLORREF> oneDown = Pixels(viewer);
    SendMessage(viewer, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 0);
    SendMessage(viewer, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Pixels(viewer), oneDown);
    SendMessage(viewer, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(GetScrollPos(viewer, SB_VERT), maximum);
    // In the 16-bit message layout the thumb's position travels in the low word of lParam.
    SendMessage(viewer, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(1, 0));
    EXPECT_EQ(Pixels(viewer), oneDown);
    // The second run's script needs the bar's place before its viewer exists, so the frame is kept
    // from this run. That relies on the viewer opening at the same spot again.
    RECT frame;
    GetWindowRect(viewer, &frame);
    WinHelp(0, "LONG.HLP", HELP_QUIT, 0);
    // Ends the first run by hand, because a script can only be given to a new Start.
    UserTest::TearDown();

    // The mouse on the bar's down arrow, at the right of the viewer's client, twice.
    std::string click = " move " + std::to_string(frame.right - 12) + " " + std::to_string(frame.bottom - 12) + "\n";
    // The clicks at 110 and 710 are 600 ms apart, longer than the usual double-click time of 500
    // ms, so they count as two single clicks.
    Start("100" + click + "110 click left\n700" + click + "710 click left\n");
    ASSERT_TRUE(WinHelp(0, "LONG.HLP", HELP_CONTEXT, 1));
    // The topic must be open before this, since the scripted clicks are played while messages are
    // pumped.
    Pump();
    EXPECT_EQ(GetScrollPos(Viewer(), SB_VERT), 2);
    WinHelp(0, "LONG.HLP", HELP_QUIT, 0);
}

}  // namespace
}  // namespace user_test
