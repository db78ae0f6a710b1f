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

TEST(SpeltName, ShortNamesInUpperCaseOthersAsTheyAreUnlessThePathsCannotHoldThem) {
    struct Case {
        std::string host;   // UTF-8
        std::string spelt;  // Shift-JIS; empty: needs an alias
    };
    const Case cases[] = {
        {"a.bmp", "A.BMP"},
        {"Photo.Bmp", "PHOTO.BMP"},
        {"README", "README"},
        {"12345678.123", "12345678.123"},
        {"123456789.bmp", "123456789.bmp"},  // stem too long
        {"photo.jpeg", "photo.jpeg"},        // extension too long
        {"my photo.bmp", "my photo.bmp"},    // a blank
        {"a.b.c", "a.b.c"},                  // two dots
        {".bmp", ".bmp"},
        {"x.", "x."},
        {"Photos [2019] (1).bmp", "Photos [2019] (1).bmp"},
        {"cafe~1.bmp", "CAFE~1.BMP"},                                      // a real short name that looks like an alias
        {Utf8(u8"写真.bmp"), "写真.BMP"},                                  // Shift-JIS short names were DOS names too
        {Utf8(u8"ソフト.bmp"), "ソフト.BMP"},                              // ソ ends in 5C: no separator
        {Utf8(u8"ｱｲｳ.bmp"), "ｱｲｳ.BMP"},                                    // half-width katakana
        {Utf8(u8"写真集の表紙です.bmp"), "写真集の表紙です.bmp"},          // 16 bytes of stem
        {Utf8(u8"×.bmp"), "×.BMP"},                                        // in Shift-JIS, unlike é
        {std::string(120, 'a') + ".bmp", std::string(120, 'a') + ".bmp"},  // 124 bytes fit "D:\"
        {std::string(121, 'a') + ".bmp", ""},                              // 125 bytes never fit a path
        {Utf8(u8"Café.bmp"), ""},                                          // no Shift-JIS form
        {Utf8(u8"\U0001F600.bmp"), ""},
        {"\xFF\xFE.bmp", ""},  // not UTF-8
        {"a\\b.bmp", ""},      // a separator
        {"a:b.bmp", ""},       // a drive's colon
        {"a*.bmp", ""},        // wildcards
        {"a?.bmp", ""},
        {"Me, Myself.bmp", ""},   // the settings end a path at a comma
        {"line\nbreak.bmp", ""},  // control characters
        {"tab\t.bmp", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(dos::SpeltName(c.host).value_or(""), c.spelt);
    }
}

// Each case is the names of one directory and what the directory shows for
// them, in the same order.
TEST(ShownNames, AliasesAsTheFileSystemsMadeShortNames) {
    struct Case {
        std::vector<std::string> host;   // UTF-8
        std::vector<std::string> shown;  // Shift-JIS
    };
    const Case cases[] = {
        {{Utf8(u8"Café de Flore.bmp")}, {"CAFEDE~1.BMP"}},
        {{Utf8(u8"Ünïcödé.bmp")}, {"UNICOD~1.BMP"}},
        {{Utf8(u8"花🌸.bmp")}, {"花~1.BMP"}},          // what Shift-JIS has stays
        {{Utf8(u8"a写真集🌸.bmp")}, {"A写真~1.BMP"}},  // six bytes, never half a character
        {{Utf8(u8"🌸.bmp")}, {"_~1.BMP"}},             // nothing left of the stem
        {{Utf8(u8"🌸")}, {"_~1"}},
        {{Utf8(u8"x.🌸")}, {"X~1"}},  // nothing left of the extension
        {{Utf8(u8"Café.jpeg")}, {"CAFE~1.JPE"}},
        {{Utf8(u8"Café.tar.gz")}, {"CAFETA~1.GZ"}},  // the last dot starts the extension
        {{Utf8(u8".Café")}, {"CAFE~1"}},             // a leading dot does not
        {{"Me, Myself.bmp"}, {"MEMYSE~1.BMP"}},
        {{"caf\xE9.bmp"}, {"CAF~1.BMP"}},  // Latin-1, not UTF-8
        {{std::string(130, 'a') + ".bmp"}, {"AAAAAA~1.BMP"}},
        // Names that would share an alias are numbered in their byte order,
        // and the numbers skip the names the directory shows.
        {{Utf8(u8"Café de Flore 2.bmp"), Utf8(u8"Café de Flore 1.bmp")}, {"CAFEDE~2.BMP", "CAFEDE~1.BMP"}},
        {{Utf8(u8"Café.bmp"), "cafe~1.bmp"}, {"CAFE~2.BMP", "CAFE~1.BMP"}},
        {{Utf8(u8"Café.bmp"), Utf8(u8"Cafè.bmp"), "CAFE~2.BMP"}, {"CAFE~3.BMP", "CAFE~1.BMP", "CAFE~2.BMP"}},
        // Past nine, the stem gives a byte to the number.
        {{Utf8(u8"Café de Flore 10.bmp"), Utf8(u8"Café de Flore 01.bmp"), Utf8(u8"Café de Flore 02.bmp"),
          Utf8(u8"Café de Flore 03.bmp"), Utf8(u8"Café de Flore 04.bmp"), Utf8(u8"Café de Flore 05.bmp"),
          Utf8(u8"Café de Flore 06.bmp"), Utf8(u8"Café de Flore 07.bmp"), Utf8(u8"Café de Flore 08.bmp"),
          Utf8(u8"Café de Flore 09.bmp")},
         {"CAFED~10.BMP", "CAFEDE~1.BMP", "CAFEDE~2.BMP", "CAFEDE~3.BMP", "CAFEDE~4.BMP", "CAFEDE~5.BMP",
          "CAFEDE~6.BMP", "CAFEDE~7.BMP", "CAFEDE~8.BMP", "CAFEDE~9.BMP"}},
        // Names the program can spell are never aliased.
        {{"A.BMP", "my photo.bmp", Utf8(u8"写真.bmp")}, {"A.BMP", "my photo.bmp", "写真.BMP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.front());
        EXPECT_EQ(dos::ShownNames(c.host), c.shown);
        // Listed in another order, each name shows the same.
        std::vector<std::string> reversed(c.host.rbegin(), c.host.rend());
        std::vector<std::string> shown = dos::ShownNames(reversed);
        EXPECT_EQ(std::vector<std::string>(shown.rbegin(), shown.rend()), c.shown);
    }
}

TEST(MatchesPattern, DosWildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"A.BMP", "*.BMP", true},        {"a.bmp", "*.BMP", true},     {"A.BMP", "*.bmp", true},
        {"A.DIB", "*.BMP", false},       {"A.BMPX", "*.BMP", false},   {"README", "*.*", true},
        {"README", "*.BMP", false},      {"README", "READ*.*", true},  {"A.B.BMP", "*.BMP", true},
        {"AB.BMP", "?.BMP", false},      {"A.BMP", "?.BMP", true},     {"写.BMP", "?.BMP", true},
        {"写真.BMP", "写*.BMP", true},   {"写真.BMP", "真*.*", false}, {"", "*.*", true},
        {"my photo.bmp", "*.BMP", true}, {"A.BMP", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.pattern);
        EXPECT_EQ(dos::MatchesPattern(c.name, c.pattern), c.matches);
    }
}

TEST(SplitPatterns, SemicolonsPartThemBlanksAndEmptyOnesGo) {
    using Patterns = std::vector<std::string>;
    EXPECT_EQ(dos::SplitPatterns("*.BMP;*.DIB"), (Patterns{"*.BMP", "*.DIB"}));
    EXPECT_EQ(dos::SplitPatterns(" *.BMP ;; *.DIB;"), (Patterns{"*.BMP", "*.DIB"}));
    EXPECT_EQ(dos::SplitPatterns(""), (Patterns{"*.*"}));
    EXPECT_EQ(dos::SplitPatterns(" ; "), (Patterns{"*.*"}));
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos::SetDrive('P', root_.path()));
        for (const char* name : {"b.bmp", "A.BMP", "a.bmp", "c.dib", "Long Name.bmp", ".hidden.bmp"})
            WriteBytes(root_ / name, "BM");
        WriteBytes(root_ / Utf8(u8"写真.BMP"), "BM");
        for (const char8_t* name : {u8"Café de Flore.bmp", u8"Ünïcödé.bmp", u8"花🌸.bmp", u8"Été 2023/Plage.bmp"})
            WriteBytes(root_ / Utf8(name), "BM");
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
    EXPECT_EQ(Names("P:\\", "*.BMP"),
              (std::vector<std::string>{"A.BMP", "B.BMP", "CAFEDE~1.BMP", "LINK.BMP", "Long Name.bmp", "[SUB.BMP]",
                                        "UNICOD~1.BMP", "花~1.BMP", "写真.BMP"}));
    EXPECT_EQ(Names("P:\\", "E*.*"), (std::vector<std::string>{"[ETE202~1]"}));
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

TEST_F(Listing, AnAliasReachesTheNameItStandsFor) {
    // Out of the checks' own text, which is Shift-JIS.
    const std::string cafe = root_ / Utf8(u8"Café de Flore.bmp");
    const std::string plage = root_ / Utf8(u8"Été 2023/Plage.bmp");
    const std::string flower = root_ / Utf8(u8"花🌸.bmp");
    EXPECT_EQ(dos::HostPath("P:\\cafede~1.bmp"), cafe);
    EXPECT_EQ(dos::ShownPath("p:\\ete202~1\\plage.bmp"), "P:\\ETE202~1\\PLAGE.BMP");
    ASSERT_TRUE(dos::SetCurrentDirectory("P:\\ete202~1"));
    EXPECT_EQ(dos::CurrentDirectory(), "P:\\ETE202~1");
    EXPECT_EQ(dos::HostPath("PLAGE.BMP"), plage);
    EXPECT_EQ(dos::HostPath("..\\花~1.BMP"), flower);
    EXPECT_TRUE(dos::OpenFileToRead("P:\\UNICOD~1.BMP", 100));
    // An alias no name has is a name yet to be made, as it is spelt.
    EXPECT_EQ(dos::HostPath("P:\\CAFEDE~2.BMP"), root_ / "CAFEDE~2.BMP");
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("P:\\CAFEDE~2.BMP", &of, OF_EXIST), HFILE_ERROR);
}

TEST_F(Listing, AnUnreadableDirectoryListsNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    std::filesystem::create_directories(root_ / "locked");
    chmod((root_ / "locked").c_str(), 0);
    EXPECT_TRUE(Names("P:\\LOCKED", "*.*").empty());
    chmod((root_ / "locked").c_str(), 0700);
}

}  // namespace
