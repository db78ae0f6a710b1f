// Directories as a DOS program lists them: upper-case short names, other
// host names as they are in Shift-JIS, DOS wildcards without regard to case,
// and what a listing leaves out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/drive_map.h"

namespace {

using kernel_test::TempDir;
using kernel_test::Utf8;
using kernel_test::WriteBytes;
namespace dos = layer::dos;

TEST(ShownName, ShortNamesInUpperCaseOthersAsTheyAre) {
    struct Case {
        std::string host;  // UTF-8
        std::string shown;  // Shift-JIS; empty: not listed
    };
    const Case cases[] = {
        {"a.bmp", "A.BMP"},
        {"Photo.Bmp", "PHOTO.BMP"},
        {"README", "README"},
        {"12345678.123", "12345678.123"},
        {"123456789.bmp", "123456789.bmp"},      // stem too long
        {"photo.jpeg", "photo.jpeg"},            // extension too long
        {"my photo.bmp", "my photo.bmp"},        // a blank
        {"a.b.c", "a.b.c"},                      // two dots
        {".bmp", ".bmp"},
        {"x.", "x."},
        {Utf8(u8"写真.bmp"), "写真.BMP"},        // Shift-JIS short names were DOS names too
        {Utf8(u8"ソフト.bmp"), "ソフト.BMP"},     // ソ ends in 5C: no separator
        {Utf8(u8"ｱｲｳ.bmp"), "ｱｲｳ.BMP"},          // half-width katakana
        {Utf8(u8"写真集の表紙です.bmp"), "写真集の表紙です.bmp"},  // 16 bytes of stem
        {Utf8(u8"\U0001F600.bmp"), ""},          // no Shift-JIS form
        {"a\\b.bmp", ""},                        // a backslash would split it
        {"\xFF\xFE.bmp", ""},                    // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(dos::ShownName(c.host), c.shown);
    }
}

TEST(MatchesPattern, DosWildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"A.BMP", "*.BMP", true},       {"a.bmp", "*.BMP", true},     {"A.BMP", "*.bmp", true},
        {"A.DIB", "*.BMP", false},      {"A.BMPX", "*.BMP", false},   {"README", "*.*", true},
        {"README", "*.BMP", false},     {"README", "READ*.*", true},  {"A.B.BMP", "*.BMP", true},
        {"AB.BMP", "?.BMP", false},     {"A.BMP", "?.BMP", true},     {"写.BMP", "?.BMP", true},
        {"写真.BMP", "写*.BMP", true},   {"写真.BMP", "真*.*", false},  {"", "*.*", true},
        {"my photo.bmp", "*.BMP", true}, {"A.BMP", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.pattern);
        EXPECT_EQ(dos::MatchesPattern(c.name, c.pattern), c.matches);
    }
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos::SetDrive('P', root_.path()));
        for (const char* name : {"b.bmp", "A.BMP", "a.bmp", "c.dib", "Long Name.bmp", ".hidden.bmp"})
            WriteBytes(root_ / name, "BM");
        WriteBytes(root_ / Utf8(u8"写真.BMP"), "BM");
        std::filesystem::create_directories(root_ / "Sub.Bmp");
        std::filesystem::create_symlink(root_ / "b.bmp", root_ / "link.bmp");
        std::filesystem::create_symlink(root_ / "nowhere", root_ / "dangling.bmp");
        ASSERT_EQ(mkfifo((root_ / "pipe.bmp").c_str(), 0600), 0);
    }

    std::vector<std::string> Names(const char* dir, const char* pattern, bool hidden = false) {
        std::vector<std::string> names;
        auto entries = dos::ListDirectory(dir, pattern, hidden);
        if (!entries) return {"(none)"};
        for (const dos::DirectoryEntry& e : *entries) names.push_back(e.directory ? "[" + e.name + "]" : e.name);
        return names;
    }

    petal_test::DriveMap drives_;
    TempDir root_;
};

TEST_F(Listing, FilesAndDirectoriesAsDosShowedThem) {
    // Sorted without regard to case; A.BMP and a.bmp show once; the pipe
    // and the dangling link are no files; a link to a file is one.
    EXPECT_EQ(Names("P:\\", "*.BMP"), (std::vector<std::string>{"A.BMP", "B.BMP", "LINK.BMP", "Long Name.bmp",
                                                                "[SUB.BMP]", "写真.BMP"}));
    EXPECT_EQ(Names("P:\\", "*.DIB"), (std::vector<std::string>{"C.DIB"}));
    EXPECT_EQ(Names("P:\\", "*.bmp", true).front(), ".hidden.bmp");
    EXPECT_EQ(Names("P:\\MISSING", "*.*"), (std::vector<std::string>{"(none)"}));
    EXPECT_EQ(Names("Q:\\", "*.*"), (std::vector<std::string>{"(none)"}));
    // Each shown name opens.
    for (const std::string& name : Names("P:\\", "*.*")) {
        if (name.front() == '[') continue;
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(("P:\\" + name).c_str(), &of, OF_EXIST), 1) << name;
    }
}

TEST_F(Listing, AnUnreadableDirectoryListsNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    std::filesystem::create_directories(root_ / "locked");
    chmod((root_ / "locked").c_str(), 0);
    EXPECT_TRUE(Names("P:\\LOCKED", "*.*").empty());
    chmod((root_ / "locked").c_str(), 0700);
}

}  // namespace
