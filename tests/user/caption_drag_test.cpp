// The caption drags its window: the window follows the pointer while the
// left button is down, Escape puts it back, and nothing else drags.
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

struct DragCase {
    const char* name;
    DWORD style;
    const char* script;  // the caption: y 104 to 124, the client below
    int dx, dy;          // where the window ends, from where it was
};

TEST_F(UserTest, TheCaptionDragsTheWindow) {
    const DragCase cases[] = {
        {"drag", kFramed, "100 move 200 110\n110 down left\n120 move 230 150\n130 move 260 190\n140 up left\n", 60, 80},
        {"drag off the screen's left", kFramed, "100 move 200 110\n110 down left\n120 move 20 300\n140 up left\n", -180,
         190},
        {"escape puts it back", kFramed,
         "100 move 200 110\n110 down left\n120 move 260 190\n130 key ESCAPE\n135 move 300 300\n140 up left\n", 0, 0},
        {"a click on the caption", kFramed, "100 move 200 110\n110 click left\n120 move 260 190\n", 0, 0},
        {"a press in the client area", kFramed, "100 move 200 150\n110 down left\n120 move 260 190\n140 up left\n", 0,
         0},
        {"the top border of a window without caption", WS_POPUP | WS_BORDER | WS_VISIBLE,
         "100 move 200 100\n110 down left\n120 move 260 190\n140 up left\n", 0, 0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.script);
        HWND w = MakeParent(100, 100, 300, 150, c.style);
        HWND button = MakeChild(w, "button", "OK", BS_PUSHBUTTON, IDOK, 10, 10, 80, 28);
        Pump();
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, 100 + c.dx);
        EXPECT_EQ(r.top, 100 + c.dy);
        EXPECT_EQ(r.right - r.left, 300);
        // The window's pixels went with it; the place it left shows the desktop.
        wm().compose();
        if (c.dx != 0 || c.dy != 0) {
            EXPECT_EQ(host().screen().pixel(100 + 2, 100 + 2), 0u);
            RECT b;
            GetWindowRect(button, &b);
            EXPECT_EQ(b.left, 100 + c.dx + 4 + 10);
        }
        EXPECT_TRUE(Notifications().empty()) << "the drag reached the window's controls";
        TearDown();
    }
}

}  // namespace
}  // namespace user_test
