// The edit control: typing Shift-JIS bytes, deleting and moving by whole
// characters, the text limit, selection, notifications, the mask of a
// password edit and what it draws.
#include <sstream>

#include "platform/user/spy.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

constexpr int kEditId = 7;
// "あ" and "い" in Shift-JIS.
constexpr char kA[] = "\x82\xA0";
constexpr char kI[] = "\x82\xA2";

using Sel = std::pair<int, int>;

class EditTest : public UserTest {
protected:
    // Edits one under the other, the first at 10, 10 in the parent.
    HWND MakeEdit(DWORD style = 0, const char* text = "", int width = 200) {
        if (!parent_) parent_ = MakeParent(0, 0, 400, 300);
        int y = 10 + 40 * edits_++;
        return MakeChild(parent_, "edit", text, WS_BORDER | style, kEditId, 10, y, width, 28);
    }

    static void Type(HWND edit, const std::string& bytes) {
        for (char c : bytes) SendMessage(edit, WM_CHAR, static_cast<BYTE>(c), 1);
    }
    static void Key(HWND edit, WORD vk) { SendMessage(edit, WM_KEYDOWN, vk, 1); }

    static std::string Text(HWND edit) {
        char buffer[128];
        GetWindowText(edit, buffer, sizeof buffer);
        return buffer;
    }
    static std::pair<int, int> SelectionOf(HWND edit) {
        LRESULT r = SendMessage(edit, EM_GETSEL, 0, 0);
        return {LOWORD(r), HIWORD(r)};
    }
    static size_t Count(WORD code) {
        size_t n = 0;
        for (const Notification& x : Notifications()) n += x.code == code && x.id == kEditId;
        return n;
    }

    HWND parent_ = 0;
    int edits_ = 0;
};

TEST_F(EditTest, TypesShiftJisAndMovesAndDeletesWholeCharacters) {
    Start();
    HWND edit = MakeEdit();
    SetFocus(edit);
    Type(edit, std::string("a") + kA + "b");
    EXPECT_EQ(Text(edit), std::string("a") + kA + "b");
    EXPECT_EQ(SelectionOf(edit), Sel(4, 4));
    Key(edit, VK_LEFT);
    EXPECT_EQ(SelectionOf(edit), Sel(3, 3));
    Key(edit, VK_LEFT);
    EXPECT_EQ(SelectionOf(edit), Sel(1, 1));
    Key(edit, VK_RIGHT);
    EXPECT_EQ(SelectionOf(edit), Sel(3, 3));
    Type(edit, "\b");  // the whole of あ
    EXPECT_EQ(Text(edit), "ab");
    Key(edit, VK_HOME);
    Type(edit, kI);
    EXPECT_EQ(Text(edit), std::string(kI) + "ab");
    Key(edit, VK_HOME);
    Key(edit, VK_DELETE);  // the whole of い
    EXPECT_EQ(Text(edit), "ab");
    Key(edit, VK_END);
    EXPECT_EQ(SelectionOf(edit), Sel(2, 2));
    Type(edit, "\b\b\b");
    EXPECT_EQ(Text(edit), "");
    // Control characters type nothing.
    Type(edit, "\t\r\x1B");
    EXPECT_EQ(Text(edit), "");
}

TEST_F(EditTest, LimitCountsBytesAndNeverSplitsACharacter) {
    Start();
    HWND edit = MakeEdit();
    SetFocus(edit);
    SendMessage(edit, EM_LIMITTEXT, 4, 0);
    Type(edit, std::string("ab") + kA + "c");
    EXPECT_EQ(Text(edit), std::string("ab") + kA);
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 3));
    Type(edit, kA);  // two bytes where one fits: refused whole
    Type(edit, "d");
    EXPECT_EQ(Text(edit), "abcd");
    // A selection makes room for what replaces it.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 3));
    Type(edit, kI);
    EXPECT_EQ(Text(edit), std::string("a") + kI + "d");
    // A lead byte without its trail byte is dropped; what follows counts alone.
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Type(edit, "\x82 x");
    EXPECT_EQ(Text(edit), " x");
    // Text set by the program may be longer; typing then gives nothing more,
    // and deleting still works.
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abcdef"));
    Key(edit, VK_END);
    Type(edit, "g\b");
    EXPECT_EQ(Text(edit), "abcde");
}

TEST_F(EditTest, NotifiesFocusAndEveryChange) {
    Start();
    HWND edit = MakeEdit();
    SendMessage(edit, EM_LIMITTEXT, 2, 0);
    SetFocus(edit);
    EXPECT_EQ(Count(EN_SETFOCUS), 1u);
    Type(edit, "abc");  // the third is refused
    Key(edit, VK_LEFT);
    Key(edit, VK_HOME);
    EXPECT_EQ(Count(EN_CHANGE), 2u);
    SetWindowText(edit, "x");
    EXPECT_EQ(Count(EN_CHANGE), 3u);
    Type(edit, "\b");  // the caret is at the start after WM_SETTEXT: nothing to delete
    EXPECT_EQ(Count(EN_CHANGE), 3u);
    SetFocus(parent_);
    EXPECT_EQ(Count(EN_KILLFOCUS), 1u);
    for (const Notification& n : Notifications()) EXPECT_EQ(n.from, edit);
}

TEST_F(EditTest, SelectionSnapsToCharacters) {
    Start();
    HWND edit = MakeEdit(0, (std::string("a") + kA + "b").c_str());
    struct Case {
        WORD start, end;
        Sel sel;
    };
    const Case cases[] = {
        {0, 0xFFFF, {0, 4}},  // all
        {2, 4, {1, 4}},       // 2 is inside あ
        {3, 1, {1, 3}},       // either way round
        {9, 9, {4, 4}},       // past the end
    };
    for (const Case& c : cases) {
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(c.start, c.end));
        EXPECT_EQ(SelectionOf(edit), c.sel) << c.start << "," << c.end;
    }
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 1));
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));  // no selection, the caret stays
    EXPECT_EQ(SelectionOf(edit), Sel(1, 1));
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL);
}

TEST_F(EditTest, ShiftArrowsAndTheMouseSelect) {
    // The edit's client starts at 11, 11 and its text 2 pixels further in;
    // each of "abcdef" is 8 pixels wide.
    Start(
        "100 keydown SHIFT\n110 key LEFT\n120 key LEFT\n130 keyup SHIFT\n200 char X\n"
        "300 move 40 20\n310 click left\n400 move 20 20\n410 down left\n420 move 54 20\n430 up left\n");
    HWND edit = MakeEdit(0, "abcdef");
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(6, 6));
    Pump();
    EXPECT_EQ(Text(edit), "abcdX");
    // The click at text x 27 put the caret after the third character; the drag selected 1 to 5.
    EXPECT_EQ(SelectionOf(edit), Sel(1, 5));
}

TEST_F(EditTest, PasswordShowsOneMaskForEachCharacter) {
    Start();
    HWND password = MakeEdit(ES_PASSWORD, (std::string("a") + kA + "b").c_str());
    HWND plain = MakeEdit(0, "***");
    HWND other = MakeEdit(ES_PASSWORD, "xyz");
    EXPECT_EQ(Pixels(password), Pixels(plain));
    EXPECT_EQ(Pixels(other), Pixels(plain));
    SetWindowText(plain, "xyz");
    EXPECT_NE(Pixels(other), Pixels(plain));
    // The program still reads the text itself.
    EXPECT_EQ(Text(password), std::string("a") + kA + "b");
}

TEST_F(EditTest, SpyLeavesOutWhatIsTypedIntoAPassword) {
    Start();
    HWND password = MakeEdit(ES_PASSWORD);
    HWND plain = MakeEdit();
    std::ostringstream spy;
    layer::user::SetSpy(&spy);
    for (HWND edit : {password, plain}) {
        SendMessage(edit, WM_CHAR, 'q', 1);
        SendMessage(edit, WM_KEYDOWN, 'Q', 1);
        SendMessage(edit, WM_KEYDOWN, VK_LEFT, 1);
    }
    layer::user::SetSpy(nullptr);
    std::string p = std::to_string(password) + " edit ";
    std::string q = std::to_string(plain) + " edit ";
    std::string out = spy.str();
    EXPECT_NE(out.find(p + "WM_CHAR 0 1"), std::string::npos) << out;
    EXPECT_NE(out.find(p + "WM_KEYDOWN 0 1"), std::string::npos) << out;
    EXPECT_NE(out.find(p + "WM_KEYDOWN 37 1"), std::string::npos) << out;
    EXPECT_NE(out.find(q + "WM_CHAR 113 1"), std::string::npos) << out;
    EXPECT_NE(out.find(q + "WM_KEYDOWN 81 1"), std::string::npos) << out;
}

TEST_F(EditTest, CaretStaysInViewAsTheTextScrolls) {
    Start();
    HWND edit = MakeEdit(0, "", 100);  // a client 98 x 26; the text line from y 5 to 21
    RECT r;
    GetClientRect(edit, &r);
    ASSERT_EQ(r.right, 98);
    SetFocus(edit);
    auto column = [&](int x) {
        std::vector<COLORREF> p = Pixels(edit);
        std::vector<COLORREF> c;
        for (int y = 5; y < 21; ++y) c.push_back(p[y * r.right + x]);
        return c;
    };
    const std::vector<COLORREF> black(16, RGB(0, 0, 0));
    const std::vector<COLORREF> white(16, RGB(255, 255, 255));
    EXPECT_EQ(column(2), black);  // empty: the caret at the start
    Type(edit, std::string(30, 'W'));
    // 240 pixels of text: scrolled so the caret is at the right edge of the text area.
    EXPECT_EQ(column(95), black);
    EXPECT_EQ(column(96), white);
    Key(edit, VK_HOME);
    EXPECT_EQ(column(2), black);
    EXPECT_EQ(column(1), white);
    // Without the focus there is no caret.
    SetFocus(parent_);
    EXPECT_NE(column(2), black);
}

TEST_F(EditTest, DisabledTextIsGreyAndTheSelectionShowsOnlyWithTheFocus) {
    Start();
    HWND edit = MakeEdit(0, "abc");
    auto has = [](const std::vector<COLORREF>& pixels, COLORREF c) {
        return std::find(pixels.begin(), pixels.end(), c) != pixels.end();
    };
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    EXPECT_FALSE(has(Pixels(edit), RGB(0, 0, 128)));
    SetFocus(edit);
    EXPECT_TRUE(has(Pixels(edit), RGB(0, 0, 128)));
    SetFocus(parent_);
    EnableWindow(edit, FALSE);
    std::vector<COLORREF> disabled = Pixels(edit);
    EXPECT_TRUE(has(disabled, RGB(128, 128, 128)));
    EXPECT_FALSE(has(disabled, RGB(0, 0, 0)));
}

// A dialog of two edits: Tab moves on and selects all, so typing replaces.
BOOL TwoEditsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && wParam == IDOK) {
        char text[16];
        GetDlgItemText(dialog, 10, text, sizeof text);
        EndDialog(dialog, text[0] == 'z' && text[1] == '\0' ? 1 : 2);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

constexpr layer::DialogItemTemplate kTwoEdits[] = {
    {10, "edit", "", 4, 4, 80, 14, WS_BORDER | WS_TABSTOP},
    {11, "edit", "", 4, 24, 80, 14, WS_BORDER | WS_TABSTOP},
    {IDOK, "button", "OK", 4, 44, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
constexpr layer::DialogTemplate kTwoEditsDialog[] = {
    {300, DS_MODALFRAME | WS_POPUP | WS_CAPTION, "Edits", 10, 10, 100, 64, kTwoEdits},
};
const layer::ModuleResources kTestModule{"TEST", "test", {}, kTwoEditsDialog, {}};

TEST_F(EditTest, InADialogTabSelectsAllAndEnterPressesTheDefault) {
    Start("100 char abc\n200 key TAB\n300 char def\n400 key TAB\n500 key TAB\n600 char z\n700 key RETURN\n");
    HINSTANCE instance = wm().loadModule(kTestModule);
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(300), 0, TwoEditsProc), 1);
}

}  // namespace
}  // namespace user_test
