// Keys and typed text become the messages a window gets: with Alt held a
// letter or digit is a system key and a system character, never typed text.
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"

namespace {

struct Heard {
    UINT message;
    WPARAM wParam;
};

std::vector<Heard>& HeardMessages() {
    static std::vector<Heard> heard;
    return heard;
}

LRESULT ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR || message == WM_SYSCHAR || message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        HeardMessages().push_back({message, wParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Keyboard : public user_test::UserTest {};

TEST_F(Keyboard, AltWithALetterOrDigitIsASystemCharacter) {
    struct Case {
        const char* script;
        std::vector<Heard> characters;  // the WM_CHAR and WM_SYSCHAR heard, in order
    };
    const Case cases[] = {
        {"100 key ALT+R\n", {{WM_SYSCHAR, 'r'}}},
        {"100 key ALT+SHIFT+R\n", {{WM_SYSCHAR, 'R'}}},
        {"100 key ALT+7\n", {{WM_SYSCHAR, '7'}}},
        // A desktop sends text for the key too; with Alt held it is not typed.
        {"100 keydown ALT\n110 keydown P\n111 char p\n120 keyup P\n130 keyup ALT\n", {{WM_SYSCHAR, 'p'}}},
        // Without Alt the text is typed, and the key makes no character of its own.
        {"100 keydown P\n101 char p\n110 keyup P\n", {{WM_CHAR, 'p'}}},
        // Ctrl with Alt types, as AltGr does.
        {"100 keydown CTRL\n101 keydown ALT\n110 char @\n120 keyup ALT\n121 keyup CTRL\n", {{WM_CHAR, '@'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Start(c.script);
        WNDCLASS wc{};
        wc.lpfnWndProc = ListenerProc;
        wc.lpszClassName = "KeyboardListener";
        RegisterClass(&wc);
        HWND w = CreateWindow("KeyboardListener", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
        SetFocus(w);
        HeardMessages().clear();
        Pump();
        std::vector<Heard> characters;
        bool sysKey = false;
        for (const Heard& h : HeardMessages()) {
            if (h.message == WM_CHAR || h.message == WM_SYSCHAR) characters.push_back(h);
            sysKey = sysKey || h.message == WM_SYSKEYDOWN;
        }
        ASSERT_EQ(characters.size(), c.characters.size());
        for (size_t i = 0; i < characters.size(); ++i) {
            EXPECT_EQ(characters[i].message, c.characters[i].message) << i;
            EXPECT_EQ(characters[i].wParam, c.characters[i].wParam) << i;
        }
        // A character from Alt comes with its system key.
        if (c.characters[0].message == WM_SYSCHAR) { EXPECT_TRUE(sysKey); }
        DestroyWindow(w);
        TearDown();
    }
}

}  // namespace
