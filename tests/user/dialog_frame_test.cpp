// A dialog's frame goes around the client area its template gives, kept on
// the screen; a dialog keeps its focused control while another program has
// the keyboard; a click on a window a dialog keeps disabled brings the dialog
// to the front; a dialog's owner is active again after the dialog.
#include "platform/user/dialog_internal.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

struct Geometry {
    RECT client;
    POINT origin;
    RECT window;
};
Geometry g_seen;

BOOL MeasureProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    GetClientRect(dialog, &g_seen.client);
    g_seen.origin = POINT{0, 0};
    ClientToScreen(dialog, &g_seen.origin);
    GetWindowRect(dialog, &g_seen.window);
    EndDialog(dialog, 1);
    return TRUE;
}

TEST_F(UserTest, ADialogsTemplateGivesItsClientAreaAndTheFrameGoesAround) {
    struct Case {
        const char* name;
        DWORD style;
        int left, top, right, bottom;  // the frame around the client
    };
    const Case cases[] = {
        {"modal frame and caption", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 4, 24, 4, 4},
        {"modal frame", DS_MODALFRAME | WS_POPUP, 4, 4, 4, 4},
        {"border", WS_POPUP | WS_BORDER, 1, 1, 1, 1},
        {"nothing", WS_POPUP, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // 268 x 114 dialog units, the main configuration dialog's size, at 26, 26.
        const layer::DialogTemplate t{1, c.style, "Measure", 26, 26, 268, 114, {}};
        ASSERT_EQ(layer::user::RunModalDialog(0, t, 0, MeasureProc, 0, MSGF_DIALOGBOX), 1);
        EXPECT_EQ(g_seen.client.right, 536);
        EXPECT_EQ(g_seen.client.bottom, 228);
        EXPECT_EQ(g_seen.origin.x, 52);
        EXPECT_EQ(g_seen.origin.y, 52);
        EXPECT_EQ(g_seen.window.left, 52 - c.left);
        EXPECT_EQ(g_seen.window.top, 52 - c.top);
        EXPECT_EQ(g_seen.window.right, 52 + 536 + c.right);
        EXPECT_EQ(g_seen.window.bottom, 52 + 228 + c.bottom);
        TearDown();
    }
}

BOOL OwnerOfMeasuredProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    // The measured dialog, placed from this one's client origin.
    const auto* t = reinterpret_cast<const layer::DialogTemplate*>(lParam);
    layer::user::RunModalDialog(0, *t, dialog, MeasureProc, 0, MSGF_DIALOGBOX);
    EndDialog(dialog, 1);
    return TRUE;
}

TEST_F(UserTest, ADialogThatWouldPassAnEdgeOfTheScreenIsMovedOntoIt) {
    // A modal frame and caption: 4 pixels about the client, 20 more above it;
    // on 640 x 480, a dialog of 560 x 268 pixels in its frame at most at 80, 212.
    struct Case {
        const char* name;
        int16_t x, y;
        bool owned;  // placed from an owner's client origin at 200, 76
        LONG left, top;
    };
    const Case cases[] = {
        {"inside", 10, 20, false, 16, 16},
        {"past the right and the bottom", 100, 150, false, 80, 212},
        {"owned, past the right", 0, 10, true, 80, 72},
        {"past the left and the top", -20, -30, false, 0, 0},
    };
    constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        const layer::DialogTemplate t{1, kStyle, "Measure", c.x, c.y, 276, 120, {}};
        if (c.owned) {
            const layer::DialogTemplate owner{2, kStyle, "Owner", 100, 38, 10, 10, {}};
            ASSERT_EQ(layer::user::RunModalDialog(0, owner, 0, OwnerOfMeasuredProc, reinterpret_cast<LPARAM>(&t),
                                                  MSGF_DIALOGBOX),
                      1);
        } else {
            ASSERT_EQ(layer::user::RunModalDialog(0, t, 0, MeasureProc, 0, MSGF_DIALOGBOX), 1);
        }
        EXPECT_EQ(g_seen.window.left, c.left);
        EXPECT_EQ(g_seen.window.top, c.top);
        EXPECT_EQ(g_seen.window.right - g_seen.window.left, 560);
        EXPECT_EQ(g_seen.window.bottom - g_seen.window.top, 268);
        TearDown();
    }
}

BOOL ThreeButtonsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && wParam >= 10 && wParam <= 12) {
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

constexpr layer::DialogItemTemplate kThreeButtons[] = {
    {10, "button", "A", 4, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {11, "button", "B", 50, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {12, "button", "C", 96, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr layer::DialogTemplate kThreeButtonsDialog{
    1, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "Three", 10, 10, 140, 24, kThreeButtons};

TEST_F(UserTest, ADialogKeepsItsFocusedControlWhileAnotherProgramHasTheKeyboard) {
    // Tab to B, away and back, twice over, then Enter presses what has the focus.
    Start("100 key TAB\n200 deactivate\n300 activate\n400 deactivate\n500 activate\n600 key RETURN\n");
    EXPECT_EQ(layer::user::RunModalDialog(0, kThreeButtonsDialog, 0, ThreeButtonsProc, 0, MSGF_DIALOGBOX), 11);
}

TEST_F(UserTest, AClickOnAWindowADialogKeepsDisabledBringsTheDialogForward) {
    Start("100 move 50 200\n110 click left\n");
    constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    HWND owner = MakeParent(0, 0, 300, 300, kFramed);
    HWND dialog = CreateWindow(kParentClass, "Dialog", kFramed, 100, 100, 150, 80, owner, 0, 0, nullptr);
    HWND other = MakeParent(400, 0, 200, 200, kFramed);
    EnableWindow(owner, FALSE);
    SetActiveWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    Pump();
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_TRUE(Notifications().empty());
    DestroyWindow(dialog);
}

BOOL SayAndEndProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    MessageBox(dialog, "Not now", "Three", MB_OK);
    EndDialog(dialog, 2);
    return FALSE;
}

// A dialog that ends at its opening, after a message box, was never shown
// and had no activation to hand back: its owner takes the activation again,
// and with it the keyboard.
TEST_F(UserTest, ADialogEndedAtItsOpeningGivesItsOwnerTheActivationBack) {
    Start("100 key RETURN\n");
    HWND owner = MakeParent(0, 0, 300, 300, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    SetActiveWindow(owner);
    ASSERT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(layer::user::RunModalDialog(0, kThreeButtonsDialog, owner, SayAndEndProc, 0, MSGF_DIALOGBOX), 2);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace user_test
