// The system menu's close command: disabled by command, restored, and what
// that does to the close command, Alt+F4, the system box and its look.
#include "tests/user_edit/user_fixture.h"

namespace user_test {
namespace {

// The caption and system menu styles give the window its system box. It has to be visible for its
// pixels to be read and for clicks to reach it.
constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

class SystemMenuTest : public UserTest {
protected:
    // The system box of a framed window at 100, 100, as on the screen.
    std::vector<uint32_t> SystemBox() {
        // Brings the screen up to date first; otherwise the pixels could predate the last change.
        wm_->compose();
        std::vector<uint32_t> out;
        // 19 by 19 pixels from 101 to 119, which leaves out the window's outermost edge at 100.
        for (int y = 101; y < 120; ++y)
            for (int x = 101; x < 120; ++x) out.push_back(host_->screen().pixel(x, y));
        return out;
    }
};

TEST_F(SystemMenuTest, CloseCommandIsDisabledByCommandAndRestored) {
    Start();
    EXPECT_EQ(GetSystemMenu(MakeParent(0, 0, 50, 50), FALSE), 0);  // no system menu
    HWND w = MakeParent(100, 100, 200, 120, kFramed);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, 0);
    // Each window has a menu of its own. This one sits at y 300, clear of the box at 100, 100 that
    // is compared below.
    EXPECT_NE(GetSystemMenu(MakeParent(0, 300, 200, 120, kFramed), FALSE), menu);
    std::vector<uint32_t> enabledLook = SystemBox();

    // Only the close command can be reached, and only by command. Another command, a position or a
    // null menu gives -1.
    EXPECT_EQ(EnableMenuItem(menu, SC_MOVE, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(0, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), -1);
    // The result is the state before the call: enabled the first time, grayed and disabled the
    // second.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED | MF_DISABLED);
    EXPECT_NE(SystemBox(), enabledLook);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(w));

    // TRUE restores the default menu and returns 0, yet the handle fetched earlier still works and
    // reports the command as enabled.
    EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
    EXPECT_EQ(SystemBox(), enabledLook);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(SystemMenuTest, AltF4AndTheSystemBoxDoNothingWhileCloseIsDisabled) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        // F4 goes down while Alt is held, from 100 to 120.
        Start("100 keydown ALT\n110 key F4\n120 keyup ALT\n");
        HWND w = MakeParent(100, 100, 200, 120, kFramed);
        // Has to come before Pump, which plays the script's keys.
        if (disabled) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        Pump();
        // The window survives exactly when its close command is disabled.
        EXPECT_EQ(IsWindow(w), disabled);
        TearDown();

        // 105, 105 falls inside the system box of a window at 100, 100. A single click there
        // closes the window when the command is enabled.
        Start("100 move 105 105\n110 click left\n");
        w = MakeParent(100, 100, 200, 120, kFramed);
        if (disabled) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        Pump();
        EXPECT_EQ(IsWindow(w), disabled);
        TearDown();
    }
}

}  // namespace
}  // namespace user_test
