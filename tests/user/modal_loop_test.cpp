// The modal loops of the window system (a message box, the system menu, the
// system box lit by Alt alone, a move from the keyboard, a scroll bar's
// tracking): a quit posted while one runs ends it and reaches the loop
// outside with its code, and the mouse that a loop held goes back to the
// window that held it before.
#include <functional>
#include <string>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
constexpr int kQuitCode = 7;
// A timer of no window has the number SetTimer gives it.
UINT g_quitTimer = 0;

void QuitNow(HWND, UINT, UINT, DWORD) {
    KillTimer(0, g_quitTimer);
    PostQuitMessage(kQuitCode);
}

class ModalLoopTest : public UserTest {
protected:
    // A framed window at 100, 100 with a vertical scroll bar that has
    // somewhere to go.
    HWND MakeFramed() {
        HWND w = MakeParent(100, 100, 200, 150, kFramed | WS_VSCROLL);
        SetScrollRange(w, SB_VERT, 0, 10, FALSE);
        return w;
    }

    // A press on the bar's lower arrow, in screen coordinates.
    static void PressDownArrow(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        SetCursorPos(r.right - 8, r.bottom - 8);
        SendMessage(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(r.right - 8, r.bottom - 8));
    }
};

struct Loop {
    const char* name;
    std::function<void(HWND)> run;
};

const Loop kLoops[] = {
    {"a message box", [](HWND w) { MessageBox(w, "text", "caption", MB_OK); }},
    {"the system menu", [](HWND w) { SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, ' '); }},
    {"the lit system box", [](HWND w) { SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, 0); }},
    {"a move by keyboard", [](HWND w) { SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0); }},
};

TEST_F(ModalLoopTest, AQuitEndsTheLoopAndReachesTheLoopOutside) {
    std::vector<Loop> loops(std::begin(kLoops), std::end(kLoops));
    loops.push_back({"a scroll bar's tracking", [](HWND w) { PressDownArrow(w); }});
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.name);
        Start();
        HWND w = MakeFramed();
        g_quitTimer = SetTimer(0, 0, 200, QuitNow);
        ASSERT_NE(g_quitTimer, 0u);
        loop.run(w);
        EXPECT_EQ(host().now(), 200u) << "the loop ended before the quit, or ran on after it";
        MSG msg;
        EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kQuitCode));
        TearDown();
    }
}

TEST_F(ModalLoopTest, TheMouseGoesBackToTheWindowThatHeldIt) {
    struct Case {
        const Loop& loop;
        const char* end;
    };
    const Case cases[] = {
        {kLoops[1], "300 key ESCAPE\n"}, {kLoops[2], "300 key ESCAPE\n"}, {kLoops[3], "300 key RETURN\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop.name);
        Start(c.end);
        HWND w = MakeFramed();
        HWND holder = MakeChild(w, "button", "held", BS_PUSHBUTTON, 1, 0, 0, 40, 20);
        SetCapture(holder);
        c.loop.run(w);
        EXPECT_EQ(host().now(), 300u) << "the loop ended only with the run";
        EXPECT_EQ(GetCapture(), holder);
        TearDown();
    }
}

}  // namespace
}  // namespace user_test
