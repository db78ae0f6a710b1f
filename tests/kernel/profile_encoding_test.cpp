// Profile files in UTF-8: read as their Shift-JIS twins read, written back
// in UTF-8 (with the byte order mark they had), what Shift-JIS cannot spell
// kept as it was; Shift-JIS and plain ASCII files stay as they are; a file
// in neither is said once and read line by line, nothing of it lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "tests/kernel/profile_fixture.h"

namespace {

using kernel_test::ProfileTest;
using kernel_test::ReadBytes;
using kernel_test::Utf8;

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Literals are Shift-JIS, as the program's own.
const std::string kShiftJis =
    "; 設定\r\n"
    "[Screen Saver.ペタリナ]\r\n"
    "待ち時間=2\r\n"
    "組み合わせ1=C:\\表示\\花.BMP,スクロール\r\n"
    "[ScreenSaver]\r\n"
    "Password=ABC\r\n";

std::string InUtf8(const std::string& sjis) { return layer::cp932::ToUtf8(sjis); }

std::string KeyList(LPCSTR section) {
    char buffer[256];
    int n = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, "TEST.INI");
    return std::string(buffer, static_cast<size_t>(n));
}

TEST_F(ProfileTest, AUtf8FileReadsAndIsWrittenAsItsShiftJisTwinInUtf8) {
    struct Encoding {
        const char* name;
        std::string (*of)(const std::string& sjis);  // the file's bytes for a Shift-JIS text
    };
    const Encoding encodings[] = {
        {"Shift-JIS", [](const std::string& sjis) { return sjis; }},
        {"UTF-8", InUtf8},
        {"UTF-8 with a byte order mark", [](const std::string& sjis) { return kByteOrderMark + InUtf8(sjis); }},
    };
    for (const Encoding& e : encodings) {
        SCOPED_TRACE(e.name);
        givenFile(e.of(kShiftJis));
        EXPECT_EQ(Read("Screen Saver.ペタリナ", "組み合わせ1"), "C:\\表示\\花.BMP,スクロール");
        EXPECT_EQ(GetPrivateProfileInt("screen saver.ペタリナ", "待ち時間", 0, kFile), 2u);
        EXPECT_EQ(Read("ScreenSaver", "Password"), "ABC");
        EXPECT_EQ(KeyList("Screen Saver.ペタリナ"), std::string("待ち時間") + '\0' + "組み合わせ1" + '\0');
        ASSERT_TRUE(Write("Screen Saver.ペタリナ", "待ち時間", "5"));
        ASSERT_TRUE(Write("Screen Saver.ペタリナ", "総数", "1"));
        ASSERT_TRUE(Write("新しい", "キー", "値"));
        ASSERT_TRUE(Write("ScreenSaver", "Password", nullptr));
        EXPECT_EQ(fileNow(), e.of("; 設定\r\n"
                                  "[Screen Saver.ペタリナ]\r\n"
                                  "待ち時間=5\r\n"
                                  "組み合わせ1=C:\\表示\\花.BMP,スクロール\r\n"
                                  "総数=1\r\n"
                                  "[ScreenSaver]\r\n"
                                  "[新しい]\r\n"
                                  "キー=値\r\n"));
    }
}

// Japanese in UTF-8 is often valid Shift-JIS as well: such a file is still
// UTF-8. ASCII alone is both, and stays as it is whatever is written.
TEST_F(ProfileTest, ValidUtf8IsTakenForUtf8AndAsciiStaysAsItIs) {
    const std::string both = InUtf8("[S]\r\n総数=3\r\n");
    ASSERT_TRUE(layer::cp932::FromUtf8(layer::cp932::ToUtf8(both)) == both) << "not valid Shift-JIS";
    givenFile(both);
    EXPECT_EQ(Read("S", "総数"), "3");

    givenFile("[S]\r\nk=1\r\n");
    ASSERT_TRUE(Write("S", "名前", "花"));
    EXPECT_EQ(fileNow(), "[S]\r\nk=1\r\n名前=花\r\n");
}

// A UTF-8 file may hold what Shift-JIS has no form for: it reads with "?"
// in its place, and a write of another key, or of the value as it reads,
// leaves its line as it was.
TEST_F(ProfileTest, WhatShiftJisCannotSpellSurvivesOtherWrites) {
    const std::string line = Utf8(u8"曲1=C:\\音楽\\Café 🌸.WAV,Café\r\n");
    const std::string header = Utf8(u8"[Screen Saver.ペタリナ]\r\n");
    givenFile(header + line + Utf8(u8"曲数=1\r\n"));
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "曲1"), "C:\\音楽\\Caf? ?.WAV,Caf?");
    ASSERT_TRUE(Write("Screen Saver.ペタリナ", "曲数", "2"));
    ASSERT_TRUE(Write("Screen Saver.ペタリナ", "曲1", "C:\\音楽\\Caf? ?.WAV,Caf?"));
    const std::string after = header + line + Utf8(u8"曲数=2\r\n");
    EXPECT_EQ(fileNow(), after);
    // A value that is not Shift-JIS has no UTF-8 form: refused, as what cannot be stored is.
    EXPECT_FALSE(Write("Screen Saver.ペタリナ", "曲数", "\x82"));
    EXPECT_FALSE(Write("Screen Saver.ペタリナ", "新しい", "\x82"));
    EXPECT_EQ(fileNow(), after);
}

// Neither UTF-8 nor Shift-JIS as a whole (a line added in UTF-8 to a
// Shift-JIS file, a stray Latin-1 byte): said once, each line read as the one
// it is, new lines in Shift-JIS, every other byte kept.
TEST_F(ProfileTest, AFileInNeitherEncodingIsSaidOnceAndReadLineByLine) {
    const std::string before =
        "[Screen Saver.ペタリナ]\r\n曲数=2\r\n" + Utf8(u8"曲2=C:\\弦.WAV,ストリング\r\n") + "Latin=caf\xE9\r\n";
    givenFile(before);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "曲数"), "2");
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "曲2"), "C:\\弦.WAV,ストリング");
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "Latin"), "caf\xE9");
    ASSERT_TRUE(Write("Screen Saver.ペタリナ", "曲3", "C:\\ピアノ.WAV,ピアノ"));
    EXPECT_EQ(fileNow(), before + "曲3=C:\\ピアノ.WAV,ピアノ\r\n");
    givenFile(before);  // read afresh
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "曲2"), "C:\\弦.WAV,ストリング");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(hostFile()), std::string::npos) << said;
    EXPECT_EQ(said.find(hostFile(), said.find(hostFile()) + 1), std::string::npos) << "said twice: " << said;
}

}  // namespace
