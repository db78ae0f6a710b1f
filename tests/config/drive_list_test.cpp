// The drive list: a machine of every kind of drive, told by a mount table
// fixture, gives one record per drive in letter order with the right kind,
// and a label only for a fixed disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "platform/kernel/dos.h"
#include "tests/support/drive_map.h"
#include "tests/support/sim.h"

namespace {

namespace dos = layer::dos;
using petal_test::ScratchDir;

// Gives each test an empty drive map and a mount table of its own, so drive kinds come from the
// fixture and not from the machine running the test. The map is saved by a member built before
// SetUp clears it.
class DriveList : public ::testing::Test {
protected:
    void SetUp() override {
        // "cd" and "net" are not created: they exist only as mount points in the table below. "hd"
        // and "plain" have no mount of their own and so lie on the ext4 root.
        for (const char* sub : {"hd", "ram", "plain"}) std::filesystem::create_directories(dir_ / sub);
        std::string table;
        auto mount = [&](const std::string& point, const char* type) {
            // One line in the layout of Linux's mountinfo; the file system type comes after the
            // lone dash.
            table += "30 1 0:30 / " + point + " rw - " + type + " none rw\n";
        };
        mount("/", "ext4");
        mount((dir_ / "ram").string(), "tmpfs");
        mount((dir_ / "cd").string(), "iso9660");
        mount((dir_ / "net").string(), "nfs");
        dir_.write("mountinfo", table);
        dos::SetHostFactSources({(dir_ / "mountinfo").string(), (dir_ / "sys").string(), (dir_ / "labels").string()});
        dos::SetWindowsDirectory((dir_ / "no-windows").string());
        petal_test::DriveMap::UnmapAll();
    }

    petal_test::DriveMap drives_;
    ScratchDir dir_;
};

TEST_F(DriveList, EveryKindOfDriveInLetterOrder) {
    dos::SetDrive('A', "/media/petal-floppy");
    dos::SetDrive('C', (dir_ / "hd").string(), "System");
    dos::SetDrive('D', (dir_ / "cd").string(), "disc");
    dos::SetDrive('E', (dir_ / "ram").string(), "ram");
    dos::SetDrive('F', (dir_ / "net").string(), "share");
    dos::SetDrive('H', (dir_ / "plain").string());
    dos::SetDrive('K', (dir_ / "gone").string());  // a missing directory is no drive
    // Sets a known mode and keeps the old one. The second call puts the old one back and returns
    // the mode BuildDriveTable left behind.
    UINT mode = SetErrorMode(0x8000);

    DriveRecord* table = nullptr;
    WORD count = BuildDriveTable(&table);
    EXPECT_EQ(SetErrorMode(mode), 0x8000);  // the caller's mode again
    // Seven letters are set and K drops out, leaving six. The assertion also keeps the loop within
    // both arrays.
    ASSERT_EQ(count, 6);
    ASSERT_NE(table, nullptr);
    struct Row {
        char letter;
        WORD kind;
        const char* label;
    };
    // C, D, E and F were all given labels, but only C's is expected, in upper case; H is fixed too
    // but was given none.
    const Row expected[] = {
        {'A', kDriveRemovable, ""}, {'C', kDriveFixed, "SYSTEM"}, {'D', kDriveCdRom, ""},
        {'E', kDriveRamDisk, ""},   {'F', kDriveNetwork, ""},     {'H', kDriveFixed, ""},
    };
    for (WORD i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].letter);
        EXPECT_EQ(table[i].letter, expected[i].letter);
        EXPECT_EQ(table[i].kind, expected[i].kind);
        EXPECT_STREQ(table[i].label, expected[i].label);
    }
    FreeDriveTable(table);
}

TEST_F(DriveList, ANetworkDriveStaysOneWithoutCdRoms) {
    // With no CD-ROM letter the extensions answer no for every drive.
    dos::SetDrive('F', (dir_ / "net").string());
    EXPECT_EQ(ClassifyDrive('f'), kDriveNetwork);
    EXPECT_EQ(IsCdRomDrive('F'), 0);
    EXPECT_EQ(IsRamDisk('F'), 0);
    // With a CD-ROM letter present, F is asked again and must still be a network drive.
    dos::SetDrive('D', (dir_ / "cd").string());
    EXPECT_EQ(ClassifyDrive('d'), kDriveCdRom);
    EXPECT_EQ(ClassifyDrive('f'), kDriveNetwork);
}

TEST_F(DriveList, NoDriveWritesNoTable) {
    // A marker that is never dereferenced: finding it unchanged shows the pointer was not written,
    // so there is nothing to free.
    DriveRecord* table = reinterpret_cast<DriveRecord*>(0x1);
    EXPECT_EQ(BuildDriveTable(&table), 0);
    EXPECT_EQ(table, reinterpret_cast<DriveRecord*>(0x1));
    char label[32] = "kept";
    // Drives count from 0 here, so 2 is C:. Each failure returns 1 and leaves the buffer as it
    // was.
    EXPECT_EQ(ReadVolumeLabel(-1, label), 1);
    EXPECT_EQ(ReadVolumeLabel(2, nullptr), 1);
    EXPECT_EQ(ReadVolumeLabel(2, label), 1);  // C: is not mapped
    EXPECT_STREQ(label, "kept");
}

}  // namespace
