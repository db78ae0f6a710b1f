// The dialog keyboard: mnemonics by Alt+letter and by the letter alone where
// the focused control takes no characters, a label's mnemonic moving to the
// control after it, arrows choosing within a radio group, Space on a check
// box, Enter for the default button and Escape for Cancel.
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

enum : int { kColour = 10, kBlack, kWhite, kProtect, kSet, kName, kAlpha };

struct Outcome {
    int result = 0;
    bool black = false, white = false, protect = false, alpha = false;
    std::string name;
    std::vector<int> clicked;  // BN_CLICKED, in order
};
Outcome g_outcome;

BOOL KeysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: CheckDlgButton(dialog, kBlack, 1); return TRUE;
        case WM_COMMAND:
            if (HIWORD(lParam) == BN_CLICKED) g_outcome.clicked.push_back(wParam);
            if (wParam == IDOK || wParam == IDCANCEL) {
                g_outcome.black = IsDlgButtonChecked(dialog, kBlack);
                g_outcome.white = IsDlgButtonChecked(dialog, kWhite);
                g_outcome.protect = IsDlgButtonChecked(dialog, kProtect);
                g_outcome.alpha = IsDlgButtonChecked(dialog, kAlpha);
                char text[32];
                GetDlgItemText(dialog, kName, text, sizeof text);
                g_outcome.name = text;
                EndDialog(dialog, wParam);
            }
            return TRUE;
        default: return FALSE;
    }
}

constexpr layer::DialogItemTemplate kItems[] = {
    {kColour, "button", "&Colour", 4, 4, 100, 30, BS_GROUPBOX | WS_GROUP},
    {kBlack, "button", "Black", 8, 14, 40, 10, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {kWhite, "button", "White", 52, 14, 40, 10, BS_AUTORADIOBUTTON},
    {kProtect, "button", "&Protect", 4, 40, 60, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
    {kSet, "button", "&Set...", 4, 54, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {-1, "static", "&Name", 4, 72, 30, 8, SS_LEFT | WS_GROUP},
    {kName, "edit", "", 36, 70, 60, 12, WS_BORDER | WS_TABSTOP},
    {kAlpha, "button", "&Alpha", 4, 86, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDOK, "button", "OK", 110, 4, 40, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "Cancel", 110, 22, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr layer::DialogTemplate kDialog[] = {
    {500, DS_MODALFRAME | WS_POPUP | WS_CAPTION, "Keys", 10, 10, 160, 100, kItems},
};
const layer::ModuleResources kModule{"TEST", "test", {}, kDialog, {}};

class DialogKeysTest : public UserTest {
protected:
    Outcome Run(const std::string& script) {
        g_outcome = {};
        Start(script);
        HINSTANCE instance = wm().loadModule(kModule);
        g_outcome.result = DialogBox(instance, MAKEINTRESOURCE(500), 0, KeysProc);
        TearDown();
        return g_outcome;
    }
};

TEST_F(DialogKeysTest, MnemonicsArrowsSpaceEnterAndEscape) {
    struct Case {
        const char* script;
        int result;
        bool black, white, protect, alpha;
        const char* name;
        std::vector<int> clicked;
    };
    // clang-format off
    const Case cases[] = {
        // The group box's mnemonic moves to its first button; Down chooses the next, alone.
        {"100 key ALT+C\n200 key DOWN\n300 key RETURN\n", IDOK, false, true, false, false, "", {kWhite, IDOK}},
        {"100 key ALT+C\n200 key DOWN\n210 key UP\n300 key RETURN\n", IDOK, true, false, false, false, "",
         {kWhite, kBlack, IDOK}},
        // A check box's mnemonic clicks it: checked, then unchecked.
        {"100 key ALT+P\n300 key RETURN\n", IDOK, true, false, true, false, "", {kProtect, IDOK}},
        {"100 key ALT+P\n200 key ALT+P\n300 key RETURN\n", IDOK, true, false, false, false, "",
         {kProtect, kProtect, IDOK}},
        // The letter alone, where the focus is on a button.
        {"100 char p\n300 key RETURN\n", IDOK, true, false, true, false, "", {kProtect, IDOK}},
        // Space toggles the focused check box.
        {"100 key ALT+P\n200 key SPACE\n300 key ESCAPE\n", IDCANCEL, true, false, false, false, "",
         {kProtect, kProtect, IDCANCEL}},
        // A push button's mnemonic presses it; Enter then presses it again, as it has the focus.
        {"100 key ALT+S\n300 key RETURN\n400 key ESCAPE\n", IDCANCEL, true, false, false, false, "",
         {kSet, kSet, IDCANCEL}},
        // A label's mnemonic moves to the edit after it, where letters are typed, not mnemonics.
        {"100 key ALT+N\n200 char pa\n300 key RETURN\n", IDOK, true, false, false, false, "pa", {IDOK}},
        // The second byte of "ア" reads as 'A' but is no mnemonic.
        {"100 char ア\n300 key RETURN\n", IDOK, true, false, false, false, "", {IDOK}},
        {"100 char a\n300 key RETURN\n", IDOK, true, false, false, true, "", {kAlpha, IDOK}},
        {"100 key ESCAPE\n", IDCANCEL, true, false, false, false, "", {IDCANCEL}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Outcome o = Run(c.script);
        EXPECT_EQ(o.result, c.result) << c.script;
        EXPECT_EQ(o.black, c.black) << c.script;
        EXPECT_EQ(o.white, c.white) << c.script;
        EXPECT_EQ(o.protect, c.protect) << c.script;
        EXPECT_EQ(o.alpha, c.alpha) << c.script;
        EXPECT_EQ(o.name, c.name) << c.script;
        EXPECT_EQ(o.clicked, c.clicked) << c.script;
    }
}

}  // namespace
}  // namespace user_test
