// Drive letters on the host: the kind of each drive told from a mount table,
// the kernel's removable flags and udev's labels (fixtures here), and the DOS
// services answered from the same facts.
#include <gtest/gtest.h>

#include <cstring>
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
namespace fs = std::filesystem;

class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        // sda1 is a fixed disk labelled "DATA DISK"; sdb1 is on a disk the
        // kernel marks removable.
        WriteBytes(root_ / "dev/sda1", "");
        WriteBytes(root_ / "dev/sdb1", "");
        WriteBytes(root_ / "sys/devices/sda/removable", "0\n");
        WriteBytes(root_ / "sys/devices/sdb/removable", "1\n");
        fs::create_directories(root_ / "sys/devices/sda/sda1");
        fs::create_directories(root_ / "sys/devices/sdb/sdb1");
        fs::create_directories(root_ / "sys/dev/block");
        fs::create_symlink(root_ / "sys/devices/sda/sda1", root_ / "sys/dev/block/8:1");
        fs::create_symlink(root_ / "sys/devices/sdb/sdb1", root_ / "sys/dev/block/8:17");
        fs::create_directories(root_ / "labels");
        fs::create_symlink("../dev/sda1", root_ / "labels/DATA\\x20DISK");
        for (const char* dir : {"disk/pics", "ram", "usb", "my disk"}) fs::create_directories(root_ / dir);
        fs::create_symlink(root_ / "ram", root_ / "link");

        std::string table = Mount("/", "8:1", "ext4", root_ / "dev/sda1");
        table += Mount(root_ / "ram", "0:40", "tmpfs", "tmpfs");
        table += Mount(root_ / "ramfs", "0:41", "ramfs", "ramfs");
        table += Mount(root_ / "nfs", "0:50", "nfs4", "server:/export");
        table += Mount(root_ / "smb", "0:51", "cifs", "//server/share");
        table += Mount(root_ / "ssh", "0:52", "fuse.sshfs", "me@server:");
        table += Mount(root_ / "cd", "11:0", "iso9660", "/dev/sr0");
        table += Mount(root_ / "dvd", "11:1", "udf", "/dev/sr1");
        table += Mount(root_ / "usb", "8:17", "vfat", root_ / "dev/sdb1");
        table += Mount(root_ / "my\\040disk", "8:1", "ext4", root_ / "dev/sda1");
        table += "garbage line\n";
        WriteBytes(root_ / "mountinfo", table);
        dos::SetHostFactSources({root_ / "mountinfo", root_ / "sys", root_ / "labels"});
    }

    static std::string Mount(const std::string& point, const char* device, const char* type,
                             const std::string& source) {
        return "36 25 " + std::string(device) + " / " + point + " rw,relatime shared:1 - " + type + " " + source +
               " rw\n";
    }

    // 21h/4Eh for the volume label of drive letter, through a find block of
    // the caller's own: the name, or "(none)" with the error code.
    static std::string Label(char letter) {
        BYTE block[DOS_FIND_BLOCK] = {};
        DOSREGS regs{};
        regs.ax = 0x2F00;
        SoftwareInterrupt(0x21, &regs);
        LPVOID saved = regs.es;
        regs = {};
        regs.ax = 0x1A00;
        regs.ds = block;
        SoftwareInterrupt(0x21, &regs);
        const char search[] = {letter, ':', '\\', '*', '.', '*', '\0'};
        regs = {};
        regs.ax = 0x4E00;
        regs.cx = DOS_ATTR_VOLUME_LABEL;
        regs.ds = const_cast<char*>(search);
        SoftwareInterrupt(0x21, &regs);
        DOSREGS restore{};
        restore.ax = 0x1A00;
        restore.ds = saved;
        SoftwareInterrupt(0x21, &restore);
        if (regs.carry) return "(none " + std::to_string(regs.ax) + ")";
        EXPECT_EQ(block[DOS_FIND_ATTRIBUTE], DOS_ATTR_VOLUME_LABEL);
        return std::string(reinterpret_cast<const char*>(block + DOS_FIND_NAME));
    }

    // 21h/32h: the number of FATs, or -1 when DOS gives no parameter block.
    static int FatCount(BYTE driveNumber) {
        DOSREGS regs{};
        regs.ax = 0x3200;
        regs.dx = driveNumber;
        regs.bx = 0xFFFF;
        SoftwareInterrupt(0x21, &regs);
        if (regs.carry || LOBYTE(regs.ax) == 0xFF || regs.bx == 0xFFFF) return -1;
        return static_cast<const BYTE*>(regs.ds)[regs.bx + DOS_DPB_FAT_COUNT];
    }

    static bool CdRomCheck(int drive) {
        DOSREGS regs{};
        regs.ax = 0x150B;
        regs.cx = static_cast<WORD>(drive);
        SoftwareInterrupt(0x2F, &regs);
        EXPECT_EQ(regs.bx, 0xADAD);
        return !regs.carry && regs.ax != 0;
    }

    petal_test::DriveMap drives_;
    TempDir root_;
};

TEST_F(Drives, EachMountIsClassifiedAndTheDosServicesAgree) {
    struct Case {
        std::string dir;
        UINT type;
        int fats;  // -1: no parameter block
        bool cdrom;
        const char* why;
    };
    const Case cases[] = {
        {root_ / "disk/pics", DRIVE_FIXED, 2, false, "a directory on a local disk"},
        {root_ / "ram", DRIVE_FIXED, 1, false, "tmpfs reads as a RAM disk"},
        {root_ / "link", DRIVE_FIXED, 1, false, "a link onto tmpfs is on tmpfs"},
        {root_ / "my disk", DRIVE_FIXED, 2, false, "an escaped blank in a mount point"},
        {root_ / "usb", DRIVE_REMOVABLE, 2, false, "the kernel marks the disk removable"},
        {"/media/petal-no-such-stick", DRIVE_REMOVABLE, 2, false, "below /media, with no medium in it"},
        {"/run/media/me/STICK", DRIVE_REMOVABLE, 2, false, "below /run/media"},
        {root_ / "nfs/pics", DRIVE_REMOTE, -1, false, "NFS, never looked at"},
        {root_ / "smb", DRIVE_REMOTE, -1, false, "CIFS"},
        {root_ / "ssh", DRIVE_REMOTE, -1, false, "SSHFS"},
        {root_ / "cd", DRIVE_REMOTE, -1, true, "ISO 9660 is a CD-ROM under the extensions"},
        {root_ / "dvd/VIDEO_TS", DRIVE_REMOTE, -1, true, "UDF too"},
        {root_ / "missing", 0, -1, false, "a local directory that is not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(dos::SetDrive('D', c.dir));
        EXPECT_EQ(GetDriveType(3), c.type);
        EXPECT_EQ(FatCount(4), c.fats);
        EXPECT_EQ(CdRomCheck(3), c.cdrom);
    }
    EXPECT_EQ(GetDriveType(25), 0u);  // Z: is not mapped
    EXPECT_EQ(FatCount(26), -1);
    EXPECT_FALSE(CdRomCheck(25));
    EXPECT_EQ(GetDriveType(-1), 0u);
    EXPECT_EQ(FatCount(27), -1);  // past Z:
    EXPECT_FALSE(CdRomCheck(26));
}

TEST_F(Drives, TheCdRomExtensionsListTheirLetters) {
    DOSREGS regs{};
    regs.ax = 0x1500;
    SoftwareInterrupt(0x2F, &regs);
    EXPECT_FALSE(regs.carry);
    EXPECT_EQ(regs.bx, 0u);  // installed, but no CD-ROM letter yet

    dos::SetDrive('C', root_ / "disk");
    dos::SetDrive('F', root_ / "cd");
    dos::SetDrive('H', root_ / "dvd");
    dos::SetDrive('G', root_ / "nfs");
    regs = {};
    regs.ax = 0x1500;
    SoftwareInterrupt(0x2F, &regs);
    EXPECT_EQ(regs.bx, 2u);
    EXPECT_EQ(regs.cx, 5u);  // F:
}

TEST_F(Drives, VolumeLabelsAsDosReturnedThem) {
    struct Case {
        std::string dir;
        std::string label;  // given in the map (UTF-8)
        std::string expected;
    };
    const Case cases[] = {
        {root_ / "disk", "", "DATA DIS.K"},                // udev's label of sda1, blank unescaped
        {root_ / "my disk", "", "DATA DIS.K"},             // another mount of the same device
        {root_ / "ram", "", "(none 18)"},                  // tmpfs has no label
        {root_ / "usb", "", "(none 18)"},                  // sdb1 has none either
        {root_ / "disk", "holiday", "HOLIDAY"},            // the map's label wins
        {root_ / "disk", "Pictures2026", "PICTURES.202"},  // eleven bytes at most
        {root_ / "disk", "my.disk+1", "MY_DISK_.1"},       // bytes DOS refused in a label
        {root_ / "disk", "ABCDEFG\xE5\x86\x99\xE7\x9C\x9F", "ABCDEFG.\x8E\xCA"},  // 写真: no character cut
        {root_ / "nfs", "share", "SHARE"},  // a network drive's label only from the map
        {root_ / "missing", "gone", "(none 18)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " " + c.label);
        ASSERT_TRUE(dos::SetDrive('E', c.dir, c.label));
        EXPECT_EQ(Label('e'), c.expected);
    }
    EXPECT_EQ(Label('Q'), "(none 18)");
}

TEST_F(Drives, TheDefaultDriveAndTheTransferAddress) {
    ASSERT_TRUE(dos::SetDrive('E', root_ / "ram"));
    ASSERT_TRUE(dos::SetCurrentDirectory("E:\\"));
    EXPECT_EQ(FatCount(0), 1);  // DL=0 is the current drive

    // The transfer address set is the one read back, and the find block is
    // written there, nowhere else.
    BYTE block[64];
    std::memset(block, 0xCC, sizeof block);
    DOSREGS regs{};
    regs.ax = 0x1A00;
    regs.ds = block;
    regs.dx = 4;
    SoftwareInterrupt(0x21, &regs);
    regs = {};
    regs.ax = 0x2F00;
    SoftwareInterrupt(0x21, &regs);
    EXPECT_EQ(static_cast<BYTE*>(regs.es) + regs.bx, block + 4);
    ASSERT_TRUE(dos::SetDrive('E', root_ / "disk", "x"));
    char search[] = "\\*.*";  // no drive: the current one
    regs = {};
    regs.ax = 0x4E00;
    regs.cx = DOS_ATTR_VOLUME_LABEL;
    regs.ds = search;
    SoftwareInterrupt(0x21, &regs);
    EXPECT_FALSE(regs.carry);
    EXPECT_STREQ(reinterpret_cast<char*>(block + 4 + DOS_FIND_NAME), "X");
    EXPECT_EQ(block[3], 0xCC);
    EXPECT_EQ(block[4 + DOS_FIND_BLOCK], 0xCC);
    regs = {};
    regs.ax = 0x1A00;  // back to the default area
    SoftwareInterrupt(0x21, &regs);

    // Functions the layer does not answer say so.
    for (WORD ax : {WORD{0x4E00}, WORD{0x3600}, WORD{0x4700}}) {
        regs = {};
        regs.ax = ax;
        regs.ds = search;
        SoftwareInterrupt(0x21, &regs);
        EXPECT_TRUE(regs.carry) << std::hex << ax;
        EXPECT_EQ(regs.ax, 1u);
    }
}

}  // namespace
