// The music list: which entry's file GetMusicFile delivers, and when none.
#include <cstring>
#include <string>

#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

TEST_F(SettingsTest, GetMusicFileDeliversTheFilePartOfTheChosenEntry) {
    // Entries count from 1. The name 表 ends in byte 0x5C in Shift-JIS, the same value as a
    // backslash, and the whole path must still come through.
    const std::string two = "曲数=2\r\n曲1=STRING1.WAV,ストリングＡ\r\n曲2=C:\\音\\表.WAV,ピアノ\r\n";
    struct Case {
        const char* name;
        std::string lines;
        WORD musicIndex;
        std::string file;
    };
    // "C:\" and 140 letters make 143 bytes, which with the terminator just fill the 144-byte
    // buffer; one letter more gives an empty result.
    const Case cases[] = {
        {"the first", two, 1, "STRING1.WAV"},
        {"the last", two, 2, "C:\\音\\表.WAV"},
        {"index 0", two, 0, ""},
        {"past the count", two, 3, ""},
        {"far past the count", two, 40000, ""},
        {"no count", "曲1=STRING1.WAV,ストリングＡ\r\n", 1, ""},
        {"a missing entry", "曲数=3\r\n曲1=A.WAV,Ａ\r\n", 3, ""},
        {"no comma", "曲数=1\r\n曲1=C:\\SOUND\\PIANO.WAV\r\n", 1, "C:\\SOUND\\PIANO.WAV"},
        {"two commas", "曲数=1\r\n曲1=A.WAV,名前,B.WAV\r\n", 1, "A.WAV"},
        {"143 bytes", "曲数=1\r\n曲1=C:\\" + std::string(140, 'M') + ",名前\r\n", 1, "C:\\" + std::string(140, 'M')},
        {"144 bytes, never cut", "曲数=1\r\n曲1=C:\\" + std::string(141, 'M') + ",名前\r\n", 1, ""},
        {"longer than a value is read", "曲数=1\r\n曲1=C:\\" + std::string(400, 'M') + "\r\n", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenSection(c.lines);
        SaverSettings.musicIndex = c.musicIndex;
        char buffer[144];
        // Filled with non-zero bytes, so a terminator found below was written by GetMusicFile.
        std::memset(buffer, 'x', sizeof buffer);
        // The return value is 0 with or without a file, so an empty buffer is what tells the
        // caller there is none.
        EXPECT_EQ(GetMusicFile(buffer), 0);
        ASSERT_LT(strnlen(buffer, sizeof buffer), sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.file);
    }
}

}  // namespace
}  // namespace settings_test
