// MessageBox: its answers to the keys, its modal loop (owner disabled, the
// hook told MSGF_MESSAGEBOX), its place, icon and text layout.
#include <map>
#include <string>

#include "tests/support/windows.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

// What the box looked like, taken by a timer while it shows.
struct BoxLook {
    bool ownerEnabled = true;
    RECT rect{};
    HICON icon = 0;
    int textHeight = 0;  // of the static holding the text
    int textWidth = 0;
    bool closeEnabled = true;
};
BoxLook g_look;
HWND g_owner = 0;
std::vector<int> g_filterCodes;

HWND FindChild(HWND parent, const char* className, DWORD kind) {
    for (HWND c : layer::user::FindWindow(parent)->children) {
        layer::user::Window* w = layer::user::FindWindow(c);
        if (w->cls->name == className && (w->style & 0x0F) == kind) return c;
    }
    return 0;
}

void LookAtBox(HWND, UINT, UINT, DWORD) {
    HWND box = GetActiveWindow();
    g_look.ownerEnabled = IsWindowEnabled(g_owner);
    GetWindowRect(box, &g_look.rect);
    if (HWND icon = FindChild(box, "static", SS_ICON)) g_look.icon = SendMessage(icon, STM_GETICON, 0, 0);
    RECT r;
    GetWindowRect(FindChild(box, "static", SS_LEFT), &r);
    g_look.textHeight = r.bottom - r.top;
    g_look.textWidth = r.right - r.left;
    g_look.closeEnabled = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) == MF_ENABLED;
}

LRESULT RecordFilter(int code, WPARAM, LPARAM) {
    g_filterCodes.push_back(code);
    return 0;
}

class MessageBoxTest : public UserTest {
protected:
    // Shows a box over an owner while the script runs; its answer.
    int Show(const std::string& script, const char* text, UINT type) {
        Start(script);
        g_owner = MakeParent(50, 50, 200, 100);
        g_look = BoxLook{};
        g_filterCodes.clear();
        UINT timer = SetTimer(0, 0, 50, LookAtBox);
        SetWindowsHook(WH_MSGFILTER, RecordFilter);
        int answer = MessageBox(g_owner, text, "Caption", type);
        UnhookWindowsHook(WH_MSGFILTER, RecordFilter);
        KillTimer(0, timer);
        return answer;
    }
};

TEST_F(MessageBoxTest, AnswersTheKeysOfItsButtons) {
    struct Case {
        UINT type;
        const char* script;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, "100 key RETURN\n", IDOK},
        {MB_OK, "100 key ESCAPE\n", IDOK},
        {MB_OK, "100 close\n", IDOK},
        {MB_OKCANCEL, "100 key RETURN\n", IDOK},
        {MB_OKCANCEL, "100 key ESCAPE\n", IDCANCEL},
        {MB_OKCANCEL, "100 key TAB\n200 key RETURN\n", IDCANCEL},
        {MB_OKCANCEL, "100 close\n", IDCANCEL},
        {MB_YESNO, "100 key RETURN\n", IDYES},
        {MB_YESNO, "100 char n\n", IDNO},
        // Yes or No must be chosen: Escape and the close command do nothing.
        {MB_YESNO, "100 key ESCAPE\n200 close\n300 key TAB\n400 key SPACE\n", IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Show(c.script, "Text", c.type | MB_ICONQUESTION), c.answer);
        EXPECT_FALSE(g_look.ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(g_owner));
        EXPECT_EQ(g_look.closeEnabled, (c.type & 0x0F) != MB_YESNO);
        TearDown();
    }
}

TEST_F(MessageBoxTest, ItsLoopTellsTheHookItIsAMessageBox) {
    EXPECT_EQ(Show("100 key RETURN\n", "Text", MB_OK), IDOK);
    ASSERT_FALSE(g_filterCodes.empty());
    for (int code : g_filterCodes) EXPECT_EQ(code, MSGF_MESSAGEBOX);
}

TEST_F(MessageBoxTest, CentredWithItsIconAndTheTextWrapped) {
    struct Case {
        std::string text;
        UINT type;
        WORD icon;
        int lines;
    };
    const Case cases[] = {
        {"One line", MB_OK | MB_ICONSTOP, IDI_HAND, 1},
        {"一行目\n二行目", MB_OK | MB_ICONEXCLAMATION, IDI_EXCLAMATION, 2},
        {"Third\n\nline", MB_OK | MB_ICONINFORMATION, IDI_ASTERISK, 3},
        // 100 words of 4 letters and a blank: 4000 pixels, wrapped within two thirds of the screen.
        {[] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "word ";
             return s;
         }(),
         MB_OK, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Show("100 key RETURN\n", c.text.c_str(), c.type);
        EXPECT_EQ(g_look.icon, c.icon);
        if (c.lines) { EXPECT_EQ(g_look.textHeight, 16 * c.lines); }
        EXPECT_LE(g_look.textWidth, 640 * 2 / 3);
        EXPECT_LE(std::abs(g_look.rect.left + g_look.rect.right - 640), 1);
        EXPECT_LE(std::abs(g_look.rect.top + g_look.rect.bottom - 480), 1);
        TearDown();
    }
    // The long text: "word " is 40 pixels, and the blank where a line breaks drops.
    int perLine = (640 * 2 / 3 + 8) / 40;
    EXPECT_EQ(g_look.textHeight, 16 * ((100 + perLine - 1) / perLine));
}

std::vector<std::string> g_cut;

void LookForCutTexts(HWND, UINT, UINT, DWORD) {
    g_cut = petal_test::TextsThatDoNotFit(GetActiveWindow(), true);
    PostMessage(GetActiveWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(MessageBoxTest, ItsTextAndButtonsFitWhateverTheTextAndTheButtons) {
    // The program's longest texts among them, on every kind of box.
    const char* texts[] = {
        "ファイル名が長すぎるため、このビットマップは使えません。",
        "メモリ不足です。\nこれ以上の追加はできません。",
        "設定を保存できませんでした。\nファイル CONTROL.INI に書き込めません。",
        "無効な値が入力されました",
        "OK",
    };
    for (const char* text : texts) {
        for (UINT type : {UINT{MB_OK}, UINT{MB_OKCANCEL | MB_ICONSTOP}, UINT{MB_YESNO | MB_ICONQUESTION}}) {
            SCOPED_TRACE(std::string(text) + " " + std::to_string(type));
            Start("2000 key ESCAPE\n");
            g_cut = {"not shown"};
            UINT timer = SetTimer(0, 0, 50, LookForCutTexts);
            MessageBox(0, text, "TORVA Engine", type);
            KillTimer(0, timer);
            EXPECT_EQ(g_cut, std::vector<std::string>{});
            TearDown();
        }
    }
}

}  // namespace
}  // namespace user_test
