// The string functions on Shift-JIS text.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/kernel.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Strings, CompareNoCaseFoldsAsciiLettersOnlyAndNeverATrailByte) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // ペ is 83 79 ('y' as trail byte) and ズ is 83 59 ('Y'); ア is 83 41
    // ('A') and ヂ is 83 61 ('a'): folding a trail byte would make them equal.
    const Case cases[] = {
        {"Screen Saver.ペタリナ", "SCREEN SAVER.ペタリナ", 0},
        {"Screen Saver.ペタリナ", "Screen Saver.ズタリナ", 1},
        {"ア", "ヂ", -1},
        {"xアy", "XアY", 0},
        {"ＡＢＣ", "ａｂｃ", -1},  // full-width letters are not ASCII
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {nullptr, "", 0},
        {"\x81\x40", "a", 1},  // bytes compare unsigned
        {"_", "a", -1},        // letters fold to lower case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.sign) << (c.a ? c.a : "(null)") << " / " << c.b;
        EXPECT_EQ(Sign(lstrcmpi(c.b, c.a)), -c.sign) << c.b;
    }
}

TEST(Strings, CompareIsByteWiseAndCaseSensitive) {
    EXPECT_EQ(lstrcmp("ブラインドワイプ", "ブラインドワイプ"), 0);
    EXPECT_LT(lstrcmp("ABC", "abc"), 0);
    EXPECT_GT(lstrcmp("スタンダード ", "スタンダード"), 0);
    EXPECT_GT(lstrcmp("\xE0\x40", "z"), 0);
}

TEST(Strings, CopyNKeepsRoomForTheTerminatorAndWholeCharacters) {
    struct Case {
        const char* src;
        int max;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc"}, {"abc", 10, "abc"},
        {"abc", 1, ""},       {"aあ", 3, "a"},  // the lead byte of あ alone would fit; it is not cut
        {"aあ", 4, "aあ"},    {"あい", 4, "あ"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(lstrcpyn(buffer, c.src, c.max), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.src << " " << c.max;
    }
    char untouched[4] = "xyz";
    lstrcpyn(untouched, "abc", 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST(Strings, CopyCatAndLength) {
    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "総数"), buffer);
    EXPECT_EQ(lstrcat(buffer, "=12"), buffer);
    EXPECT_STREQ(buffer, "総数=12");
    EXPECT_EQ(lstrlen(buffer), 7);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(Strings, UpperAndLowerChangeAsciiLettersOutsideDoubleByteCharacters) {
    // ヂ (83 61) has a lower-case letter as trail byte, ズ (83 59) an upper.
    char text[] = "password ヂズ ｐｗ x";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "PASSWORD ヂズ ｐｗ X");
    EXPECT_EQ(AnsiLower(text), text);
    EXPECT_STREQ(text, "password ヂズ ｐｗ x");
    // A character in place of the pointer comes back converted.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
}

TEST(Strings, NextAndPreviousStepOverWholeCharacters) {
    const char text[] = "aあｱb";  // a, 82 A0, half-width katakana B1, b
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_FALSE(IsDBCSLeadByte(0xB1));
    EXPECT_FALSE(IsDBCSLeadByte('a'));
    EXPECT_EQ(AnsiNext(text), text + 1);
    EXPECT_EQ(AnsiNext(text + 1), text + 3);
    EXPECT_EQ(AnsiNext(text + 3), text + 4);
    EXPECT_EQ(AnsiNext(text + 5), text + 5);  // stays on the terminator
    EXPECT_EQ(AnsiPrev(text, text + 5), text + 4);
    EXPECT_EQ(AnsiPrev(text, text + 3), text + 1);
    EXPECT_EQ(AnsiPrev(text, text + 1), text);
    EXPECT_EQ(AnsiPrev(text, text), text);
    // A lead byte before the terminator is a character of its own.
    const char broken[] = "a\x82";
    EXPECT_EQ(AnsiNext(broken + 1), broken + 2);
}

}  // namespace
