// Reading profile files: matching, blanks, defaults, numbers, copying into
// small buffers, and files that are odd in every way a file can be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "tests/kernel/profile_fixture.h"

namespace {

using kernel_test::ProfileTest;
using kernel_test::WriteBytes;

// Each row's file text becomes the whole of TEST.INI and one key is looked up in it. "(default)"
// as the expected text means not found, which keeps a missing key apart from a key with an empty
// value.
TEST_F(ProfileTest, StringsAreFoundAsThePlatformFindsThem) {
    struct Case {
        const char* why;
        std::string file;
        const char* section;
        const char* key;
        const char* expected;
    };
    const std::string longValue(100000, 'v');
    // The trail-byte key row works like the section one: ア is 83 41 and ヂ is 83 61, so folding
    // bytes as if they were ASCII letters would make them equal. In the lone lead byte row, 82
    // must not take the following CR as its second half, or k would run on past its line.
    const Case cases[] = {
        {"case of section and key", "[Sec]\r\nKey=v\r\n", "sEC", "KEY", "v"},
        {"Japanese section, ASCII case", "[Screen Saver.ペタリナ]\r\n総数=3\r\n", "SCREEN SAVER.ペタリナ", "総数", "3"},
        // ペ (83 79) and ズ (83 59) differ only in the case of a trail byte.
        {"trail byte is not folded", "[Screen Saver.ペタリナ]\r\n総数=3\r\n", "Screen Saver.ズタリナ", "総数",
         "(default)"},
        {"trail byte in a key", "[S]\r\nア=1\r\n", "S", "ヂ", "(default)"},
        {"blanks around names and values", "[  Sec \t]\r\n  Key  =  two  words \t\r\n", "Sec", "Key", "two  words"},
        {"blanks in the lookup", "[Sec]\r\nKey=v\r\n", " Sec ", " Key ", "v"},
        {"double quotes stripped", "[S]\r\nk=\" padded \"\r\n", "S", "k", " padded "},
        {"a lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"inner quotes stay", "[S]\r\nk=\"a\"b\r\n", "S", "k", "\"a\"b"},
        {"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
        {"'=' in the value", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"missing key", "[S]\r\nk=v\r\n", "S", "other", "(default)"},
        {"missing section", "[S]\r\nk=v\r\n", "T", "k", "(default)"},
        {"key of another section", "[S]\r\nk=v\r\n[T]\r\n", "T", "k", "(default)"},
        {"first duplicate key counts", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        {"first duplicate section counts", "[S]\r\nk=1\r\n[s]\r\nk=3\r\nj=4\r\n", "S", "j", "(default)"},
        {"no final newline", "[S]\r\nk=last", "S", "k", "last"},
        {"LF line ends", "[S]\nk=v\nj=w", "S", "j", "w"},
        {"comment line", "[S]\r\n;k=v\r\n", "S", ";k", "(default)"},
        {"keys before any section", "k=v\r\n[S]\r\n", "S", "k", "(default)"},
        {"empty file", "", "S", "k", "(default)"},
        {"bytes that are not Shift-JIS", "[S]\r\nk=\x82\r\nj=\xFF\xFD\x80\r\n", "S", "j", "\xFF\xFD\x80"},
        {"a lone lead byte ends a value", "[S]\r\nk=\x82\r\nj=2\r\n", "S", "k", "\x82"},
        {"very long line", "[S]\r\nk=" + longValue + "\r\nj=2\r\n", "S", "j", "2"},
        // A reader that cuts long lines would find j here.
        {"no key inside a long line", "[S]\r\nk=" + std::string(300, 'x') + "j=evil\r\n", "S", "j", "(default)"},
    };
    for (const Case& c : cases) {
        // givenFile also flushes, which ends the batch. Without that, the next Read could still be
        // answered from the previous row's file.
        givenFile(c.file);
        // The buffer is larger than the longest value in the table, so cutting cannot decide a
        // result here.
        EXPECT_EQ(Read(c.section, c.key, "(default)", 200000), c.expected) << c.why;
    }
}

// No file is given, so each call falls back to its default. A null default string counts as an
// empty one.
TEST_F(ProfileTest, AMissingFileReadsAsEmpty) {
    EXPECT_EQ(Read("S", "k", "none"), "none");
    EXPECT_EQ(Read("S", "k", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, kFile), 7u);
}

TEST_F(ProfileTest, ANulByteEndsTheValueButNotTheFile) {
    // The explicit length is needed because a string built from the literal alone would stop at
    // the NUL.
    givenFile(std::string("[S]\r\nk=a\0b\r\nj=after\r\n", 20));
    char buffer[16];
    GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, kFile);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(Read("S", "j"), "after");
}

// One byte of the size is kept for the terminator. For j, size 4 leaves three bytes, enough for a
// and the two bytes of あ; size 3 leaves two, and the half that would fit is dropped, giving "a".
TEST_F(ProfileTest, ValuesAreCutToTheBufferLessOneWithoutHalfCharacters) {
    givenFile("[S]\r\nk=abcdef\r\nj=aあい\r\n");
    struct Case {
        const char* key;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"k", 4, "abc"},    {"k", 7, "abcdef"}, {"k", 1, ""},
        {"j", 4, "aあ"},    {"j", 3, "a"},  // あ does not fit in two bytes
        {"none", 4, "def"},                 // the default is cut the same way
    };
    for (const Case& c : cases) {
        // Read builds its result from the returned count and checks for a zero at that position,
        // so this covers the count and the terminator as well as the text.
        EXPECT_EQ(Read("S", c.key, "default", c.size), c.expected) << c.key << " " << c.size;
        EXPECT_EQ(static_cast<int>(Read("S", c.key, "default", c.size).size()), lstrlen(c.expected));
    }
    char untouched[4] = "xyz";
    // Size 0 leaves no room even for the terminator, so nothing may be written. Read cannot be
    // used for this, since it expects a terminator.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", untouched, 0, kFile), 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST_F(ProfileTest, NumbersAreTheLeadingDigitsWrappedTo16Bits) {
    struct Case {
        const char* value;
        UINT expected;
    };
    // Blanks and quotes are taken off before the digits are read. 70000 gives 70000 - 65536 =
    // 4464, and 99999999999999999999 is one less than a multiple of 65536, hence 65535. A value
    // that does not start with an ASCII digit, a sign included, gives the default; 999 is no other
    // row's result, so the two cannot be confused.
    const Case cases[] = {
        {"12", 12},   {"12abc", 12},    {" 42 ", 42}, {"\"7\"", 7},    {"007", 7},
        {"0", 0},     {"65535", 65535}, {"65536", 0}, {"70000", 4464}, {"99999999999999999999", 65535},
        {"abc", 999}, {"", 999},        {"-5", 999},  {"+5", 999},     {"５", 999},  // full-width digit
    };
    for (const Case& c : cases) {
        givenFile(std::string("[Screen Saver.ペタリナ]\r\n音量=") + c.value + "\r\n");
        EXPECT_EQ(GetPrivateProfileInt("screen saver.ペタリナ", "音量", 999, kFile), c.expected) << c.value;
    }
    // The default is cut to 16 bits too, so -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("screen saver.ペタリナ", "none", -1, kFile), 65535u);
}

TEST_F(ProfileTest, ANullKeyListsTheKeysOfASection) {
    givenFile("[S]\r\na=1\r\n;c=0\r\nB=2\r\nA=3\r\n[T]\r\nz=9\r\n");
    char buffer[32];
    // The filler shows that the zeros checked below were written by the call.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // The comment line is skipped and A is dropped as a repeat of a, leaving "a" and "B", each
    // with its zero. The count of 4 leaves out the extra zero that ends the list.
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, sizeof buffer, kFile), 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("a\0B\0\0", 5));
    // Too small: cut, still ending in two zeros, size - 2 as the result.
    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buffer, 4, kFile), 2);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0\0\0", 4));
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // An empty list still writes two zeros, so a caller that walks the list stops at once.
    EXPECT_EQ(GetPrivateProfileString("none", nullptr, "", buffer, sizeof buffer, kFile), 0);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectoryOtherPathsOnTheirDrive) {
    WriteBytes(windir_ / "control.ini", "[S]\r\nk=windows\r\n");
    WriteBytes(windir_ / "c/Data/My.ini", "[S]\r\nk=drive\r\n");
    // Only drive C is set in this test, so the E: path below has no file behind it and reads as
    // the default.
    layer::dos::SetDrive('C', windir_ / "c");
    char buffer[16];
    GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "CONTROL.INI");
    EXPECT_STREQ(buffer, "windows");
    GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "C:\\DATA\\MY.INI");
    EXPECT_STREQ(buffer, "drive");
    GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "E:\\MY.INI");
    EXPECT_STREQ(buffer, "");
}

// A batch (the calls between two waits for a message) reads the file once;
// the next batch sees what others changed meanwhile, even a change that
// kept the file's size, inode and modification time.
TEST_F(ProfileTest, EachBatchReadsTheFileOnceAndSeesChangesMadeByOthers) {
    givenFile("[S]\r\nk=old\r\n");
    // Taken after givenFile has ended its batch, so the first Read below is the one that loads the
    // file.
    size_t reads = layer::ProfileFileReads();
    EXPECT_EQ(Read("S", "k"), "old");
    // The key n does not exist, so each call must return its own default, though the file is not
    // read again.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(GetPrivateProfileInt("S", "n", i, kFile), static_cast<UINT>(i));
    EXPECT_EQ(layer::ProfileFileReads(), reads + 1);
    struct stat before;
    ASSERT_EQ(stat(hostFile().c_str(), &before), 0);
    // Same size, same inode, even the same modification time.
    WriteBytes(hostFile(), "[S]\r\nk=new\r\n");
    // Putting the old times back leaves the modification time useless as a sign of the change.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, hostFile().c_str(), times, 0), 0);
    EXPECT_EQ(Read("S", "k"), "old") << "within the batch";
    layer::FlushProfileWrites();
    EXPECT_EQ(Read("S", "k"), "new");
    // A deleted file must be noticed in the next batch as well, instead of the old contents being
    // served.
    std::remove(hostFile().c_str());
    layer::FlushProfileWrites();
    EXPECT_EQ(Read("S", "k"), "(default)");
}

TEST_F(ProfileTest, WinIniFunctionsUseWinIni) {
    EXPECT_TRUE(WriteProfileString("Desktop", "Pattern", "(None)"));
    char buffer[16];
    EXPECT_EQ(GetProfileString("desktop", "pattern", "", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "(None)");
    EXPECT_EQ(GetProfileInt("desktop", "none", 5), 5u);
    // The disk is read with no flush before it, so the write that creates WIN.INI must already
    // have reached it. The names keep the case they were written with, though the lookups above
    // used another.
    EXPECT_EQ(kernel_test::ReadBytes(windir_ / "WIN.INI"), "[Desktop]\r\nPattern=(None)\r\n");
}

}  // namespace
