// The drive map a run starts with: the map kept in the settings, the items
// given for one run over it, and the working directory as the current drive
// and directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/dos.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/drive_map.h"

namespace {

using kernel_test::TempDir;
using kernel_test::Utf8;
using kernel_test::WriteBytes;
namespace dos = layer::dos;

class DriveMap : public ::testing::Test {
protected:
    void SetUp() override {
        petal_test::DriveMap::Reset();
        dos::SetWindowsDirectory(root_ + "/win");
    }

private:
    petal_test::DriveMap drives_;
    TempDir dir_;

protected:
    // The real path, so that the working directory's name compares with it.
    const std::string root_ = std::filesystem::canonical(dir_.path()).string();
};

TEST_F(DriveMap, ItemsGiveADirectoryAndALabel) {
    struct Case {
        const char* item;
        bool ok;
        const char* root;
        const char* label;
    };
    const Case cases[] = {
        {"D=/home/me/pictures", true, "/home/me/pictures", ""},
        {"d=/home/me/pictures:HOLIDAY", true, "/home/me/pictures", "HOLIDAY"},
        {"D=/srv/a:b/pics", true, "/srv/a:b/pics", ""},  // a colon inside the names
        {"D=/srv/pics:", true, "/srv/pics", ""},
        {"D=", false, "", ""},
        {"D=:LABEL", false, "", ""},
        {"D/home", false, "", ""},
        {"1=/home", false, "", ""},
        {"W=/home", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        dos::SetDrive('D', "");
        EXPECT_EQ(dos::MapDrive(c.item), c.ok);
        EXPECT_EQ(dos::DriveRoot('D'), c.root);
        EXPECT_EQ(dos::DriveLabel('D'), c.label);
    }
}

TEST_F(DriveMap, TheSettingsMapLettersWithLabelsAndTheRunsItemsGoOverThem) {
    // Shift-JIS, as the program's settings are.
    WriteBytes(root_ + "/win/CONTROL.INI", "[Screen Saver.ペタリナ]\r\n総数=0\r\n[petal]\r\nD=" + root_ +
                                               "/pics:HOLIDAY\r\ne=albums\r\n"
                                               "G=" +
                                               root_ + "/写真\r\nW=/elsewhere\r\nF=\r\nH=/bad\x82\r\nDD=/x\r\n");
    EXPECT_EQ(dos::MapDrivesFromSettings(), (std::vector<std::string>{"H=/bad\xEF\xBF\xBD", "W=/elsewhere"}));
    EXPECT_EQ(dos::DriveRoot('D'), root_ + "/pics");
    EXPECT_EQ(dos::DriveLabel('D'), "HOLIDAY");
    EXPECT_EQ(dos::DriveRoot('E'), root_ + "/win/albums");  // beside CONTROL.INI
    const std::string photos = root_ + "/" + Utf8(u8"写真");
    EXPECT_EQ(dos::DriveRoot('G'), photos);
    EXPECT_EQ(dos::DriveRoot('C'), "/");  // not in the file: as it was
    EXPECT_EQ(dos::DriveRoot('F'), "");
    EXPECT_EQ(dos::DriveRoot('H'), "");
    EXPECT_EQ(dos::DriveRoot('W'), root_ + "/win");

    // PETAL_DRIVES for one run: its letters win, the file's others stay.
    EXPECT_EQ(dos::MapDriveList("D=/run/pics;;junk;C=/mnt/c:DISK"), (std::vector<std::string>{"junk"}));
    EXPECT_EQ(dos::DriveRoot('D'), "/run/pics");
    EXPECT_EQ(dos::DriveLabel('D'), "");
    EXPECT_EQ(dos::DriveRoot('C'), "/mnt/c");
    EXPECT_EQ(dos::DriveLabel('C'), "DISK");
    EXPECT_EQ(dos::DriveRoot('E'), root_ + "/win/albums");
}

TEST_F(DriveMap, NoSettingsMapNothing) {
    EXPECT_TRUE(dos::MapDrivesFromSettings().empty());
    EXPECT_EQ(dos::DriveRoot('C'), "/");
    EXPECT_EQ(dos::DriveRoot('D'), "");
}

TEST_F(DriveMap, AHostDirectoryIsEnteredOnTheDeepestDriveThatHoldsIt) {
    for (const char8_t* dir : {u8"d/Pics/2023", u8"d/deeper/x", u8"other", u8"d/Été 2023"})
        std::filesystem::create_directories(root_ + "/" + Utf8(dir));
    std::filesystem::create_directories(root_ + "/win");
    dos::SetDrive('C', root_);
    dos::SetDrive('D', root_ + "/d");
    dos::SetDrive('E', root_ + "/d/deeper/");
    struct Case {
        std::string host;
        const char* current;
    };
    const Case cases[] = {
        {"d/Pics/2023", "D:\\PICS\\2023"},
        {"d/deeper/x", "E:\\X"},
        {"d", "D:\\"},
        {"d/Pics/../Pics", "D:\\PICS"},
        {"other", "C:\\OTHER"},
        {Utf8(u8"d/Été 2023"), "D:\\ETE202~1"},  // a name on the way gets its alias
        {"win", "W:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ASSERT_TRUE(dos::EnterHostDirectory(root_ + "/" + c.host));
        EXPECT_EQ(dos::CurrentDirectory(), c.current);
    }
    // Held by no drive: nothing changes.
    EXPECT_FALSE(dos::EnterHostDirectory("/"));
    EXPECT_EQ(dos::CurrentDirectory(), "W:\\");
}

// Started through a symbolic link that the map names, the shell's name for
// the working directory finds the drive that its real name would miss.
TEST_F(DriveMap, TheWorkingDirectoryByTheShellsNameOrItsOwn) {
    std::filesystem::create_directories(root_ + "/real/sub");
    std::filesystem::create_directory_symlink(root_ + "/real", root_ + "/link");
    dos::SetDrive('C', root_);
    dos::SetDrive('D', root_ + "/link");
    const char* pwd = std::getenv("PWD");
    std::string savedPwd = pwd ? pwd : "";
    std::filesystem::path savedCwd = std::filesystem::current_path();

    std::filesystem::current_path(root_ + "/link/sub");
    setenv("PWD", (root_ + "/link/sub").c_str(), 1);
    EXPECT_TRUE(dos::EnterWorkingDirectory());
    EXPECT_EQ(dos::CurrentDirectory(), "D:\\SUB");
    // A PWD that is some other directory is not believed.
    setenv("PWD", (root_ + "/link").c_str(), 1);
    EXPECT_TRUE(dos::EnterWorkingDirectory());
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\REAL\\SUB");

    std::filesystem::current_path(savedCwd);
    if (pwd) {
        setenv("PWD", savedPwd.c_str(), 1);
    } else {
        unsetenv("PWD");
    }
}

}  // namespace
