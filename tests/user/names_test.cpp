// USER's text rules. Class names and registered messages: the same name in
// any ASCII case is one name; nothing else folds, least of all the trail
// byte of a double-byte character. Strings are cut between characters.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

struct NameCase {
    const char* a;
    const char* b;
    bool same;
};

// ペ is 83 79 ('y' as trail byte) and ズ is 83 59 ('Y'); ア is 83 41 ('A')
// and ヂ is 83 61 ('a'): folding a trail byte would make them one name.
const NameCase kNameCases[] = {
    {"Screen Saver.ペタリナ", "SCREEN SAVER.ペタリナ", true},
    {"Screen Saver.ペタリナ", "Screen Saver.ズタリナ", false},
    {"ア", "ヂ", false},
    {"xアy", "XアY", true},
    {"ＡＢＣ", "ａｂｃ", false},  // full-width letters are not ASCII
    {"Button", "BUTTON", true},
};

LRESULT NamedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(UserTest, RegisteredMessagesAreOneForNamesThatDifferInAsciiCaseOnly) {
    Start();
    for (const NameCase& c : kNameCases) {
        UINT a = RegisterWindowMessage(c.a);
        UINT b = RegisterWindowMessage(c.b);
        EXPECT_GE(a, 0xC000u) << c.a;
        EXPECT_GE(b, 0xC000u) << c.b;
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
    }
}

TEST_F(UserTest, ClassNamesAreOneForNamesThatDifferInAsciiCaseOnly) {
    Start();
    for (const NameCase& c : kNameCases) {
        std::string a = std::string("Test ") + c.a;  // clear of the system's own classes
        std::string b = std::string("TEST ") + c.b;
        WNDCLASS wc{};
        wc.lpfnWndProc = NamedProc;
        wc.lpszClassName = a.c_str();
        ASSERT_NE(RegisterClass(&wc), 0) << a;
        wc.lpszClassName = b.c_str();
        EXPECT_EQ(RegisterClass(&wc) == 0, c.same) << a << " / " << b;
        EXPECT_TRUE(UnregisterClass(b.c_str(), 0)) << b;
        EXPECT_EQ(UnregisterClass(a.c_str(), 0) != 0, !c.same) << a;
    }
}

TEST_F(UserTest, LoadStringKeepsRoomForTheTerminatorAndWholeCharacters) {
    Start();
    static const layer::StringResource kStrings[] = {{7, "aあい"}};
    static const layer::ModuleResources kModule{"NAMES", "", kStrings, {}, {}};
    HINSTANCE module = wm().loadModule(kModule);
    struct Case {
        int room;
        const char* expected;
    };
    const Case cases[] = {
        {1, ""},    {2, "a"},   {3, "a"},  // the lead byte of あ alone would fit; it is not cut
        {4, "aあ"}, {5, "aあ"}, {6, "aあい"}, {16, "aあい"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(LoadString(module, 7, buffer, c.room), static_cast<int>(std::strlen(c.expected))) << c.room;
        EXPECT_STREQ(buffer, c.expected) << c.room;
    }
}

}  // namespace
}  // namespace user_test
