// DOS paths on the host: drives, case-insensitive names, Shift-JIS names,
// current directories, the root clamp, and the file calls built on them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/drive_map.h"

namespace {

using kernel_test::TempDir;
using kernel_test::Utf8;
using kernel_test::WriteBytes;
namespace dos = layer::dos;
namespace host = layer::host;

class DosPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos::SetDrive('C', root_.path()));
        ASSERT_TRUE(dos::SetDrive('d', root_ / "d"));
        dos::SetWindowsDirectory(root_ / "win");
        WriteBytes(root_ / "Pics/Photo.BMP", "BM");
        WriteBytes(root_ / "d/Music/Song.wav", "RIFF");
        WriteBytes(root_ / "win/SOUND.WAV", "RIFF");
    }
    std::string Host(const char* dosPath) { return dos::HostPath(dosPath).value_or("(none)"); }

    petal_test::DriveMap drives_;
    TempDir root_;
};

TEST_F(DosPaths, NamesAreFoundWithoutRegardToAsciiCase) {
    EXPECT_EQ(Host("C:\\PICS\\PHOTO.BMP"), root_ / "Pics/Photo.BMP");
    EXPECT_EQ(Host("c:/pics/photo.bmp"), root_ / "Pics/Photo.BMP");
    EXPECT_EQ(Host("D:\\MUSIC\\SONG.WAV"), root_ / "d/Music/Song.wav");
    // A name that does not exist keeps its spelling, below the real parent.
    EXPECT_EQ(Host("C:\\PICS\\NEW.BMP"), root_ / "Pics/NEW.BMP");
}

TEST_F(DosPaths, AnExactSpellingWinsOverOtherCases) {
    // Both files can exist together just on a host file system that tells case apart. "A.txt"
    // matches neither exactly, and "A.TXT" sorts first because A (41) comes before a (61).
    WriteBytes(root_ / "a.txt", "lower");
    WriteBytes(root_ / "A.TXT", "upper");
    EXPECT_EQ(Host("C:\\a.txt"), root_ / "a.txt");
    EXPECT_EQ(Host("C:\\A.TXT"), root_ / "A.TXT");
    EXPECT_EQ(Host("C:\\A.txt"), root_ / "A.TXT");  // the first in byte order
}

TEST_F(DosPaths, ShiftJisNamesBecomeUtf8AndTrailBytesAreNotSeparators) {
    // 表 is 95 5C and ソ is 83 5C: their trail byte is a backslash.
    WriteBytes(root_ / Utf8(u8"表示/ソフト.BMP"), "BM");
    // Splitting at each byte 5C would cut both names in half, so the path has to be walked by
    // characters.
    EXPECT_EQ(Host("C:\\表示\\ソフト.BMP"), root_ / Utf8(u8"表示/ソフト.BMP"));
    EXPECT_EQ(Host("C:\\表示\\ソフト.bmp"), root_ / Utf8(u8"表示/ソフト.BMP"));
    // ペ (83 79) and ズ (83 59) differ only in the case of a trail byte.
    WriteBytes(root_ / Utf8(u8"ペ.BMP"), "BM");
    // Only ペ.BMP exists. Folding case byte by byte would turn 79 into 59 and find it by mistake;
    // instead ズ.BMP counts as a new name and keeps its spelling.
    EXPECT_EQ(Host("C:\\ズ.BMP"), root_ / Utf8(u8"ズ.BMP"));
    // Bytes that are not Shift-JIS name nothing.
    EXPECT_FALSE(dos::HostPath("C:\\PICS\\\x82").has_value());
}

TEST_F(DosPaths, NothingEscapesAboveADrivesRoot) {
    // Surplus .. steps are dropped at the root, so the rest of the path lands inside the drive's
    // own directory, whether it exists there or not.
    EXPECT_EQ(Host("C:\\..\\..\\etc\\passwd"), root_ / "etc/passwd");
    EXPECT_EQ(Host("C:\\PICS\\..\\..\\..\\PICS\\.\\PHOTO.BMP"), root_ / "Pics/Photo.BMP");
    EXPECT_EQ(Host("D:\\.."), root_ / "d");
    // FullPath works on the text alone: x need not exist and pics keeps its case, while the drive
    // letter becomes upper-case and slashes become backslashes.
    EXPECT_EQ(dos::FullPath("c:/pics/./x/../a.bmp").value(), "C:\\pics\\a.bmp");
    EXPECT_EQ(dos::FullPath("C:..\\..").value(), "C:\\");
}

TEST_F(DosPaths, DrivesAreMappedOrAbsent) {
    EXPECT_FALSE(dos::HostPath("E:\\X").has_value());
    // Drives count from 0 for A, so 25 is Z and 26 is already out of range.
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);  // C:
    EXPECT_EQ(GetDriveType(3), DRIVE_FIXED);  // D:
    EXPECT_EQ(GetDriveType(4), 0u);           // E:
    EXPECT_EQ(GetDriveType(26), 0u);
    EXPECT_EQ(GetDriveType(-1), 0u);
    // Mapping to a missing directory succeeds, but the drive is still reported as absent.
    ASSERT_TRUE(dos::SetDrive('E', root_ / "missing"));
    EXPECT_EQ(GetDriveType(4), 0u);  // mapped to nothing
    dos::SetDrive('E', "");
    EXPECT_FALSE(dos::SetDrive('W', root_.path()));  // always the Windows directory
    EXPECT_FALSE(dos::SetDrive('1', root_.path()));
}

TEST_F(DosPaths, RelativePathsUseTheCurrentDirectoryOfTheirDrive) {
    ASSERT_TRUE(dos::SetCurrentDirectory("C:\\PICS"));
    EXPECT_EQ(dos::CurrentDirectory(), "C:\\PICS");
    EXPECT_EQ(Host("PHOTO.BMP"), root_ / "Pics/Photo.BMP");
    EXPECT_EQ(Host("..\\x"), root_ / "x");
    // A leading backslash without a drive starts at the root of the current drive, not in its
    // current directory.
    EXPECT_EQ(Host("\\x"), root_ / "x");
    ASSERT_TRUE(dos::SetCurrentDirectory("D:\\MUSIC"));
    EXPECT_EQ(dos::CurrentDirectory(), "D:\\MUSIC");
    EXPECT_EQ(Host("C:PHOTO.BMP"), root_ / "Pics/Photo.BMP");  // C: kept its own
    EXPECT_EQ(Host("SONG.WAV"), root_ / "d/Music/Song.wav");
    // A missing directory and a plain file are both refused, and the last check shows that a
    // refusal leaves the current directory as it was.
    EXPECT_FALSE(dos::SetCurrentDirectory("C:\\NOWHERE"));
    EXPECT_FALSE(dos::SetCurrentDirectory("C:\\PICS\\PHOTO.BMP"));
    EXPECT_EQ(dos::CurrentDirectory(), "D:\\MUSIC");
}

TEST_F(DosPaths, OpenFileTellsWhetherAFileExists) {
    OFSTRUCT of;
    // With OF_EXIST success is the value 1, not a file handle to be closed.
    EXPECT_EQ(OpenFile("C:\\PICS\\PHOTO.BMP", &of, OF_EXIST), 1);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(of.nErrCode, 0u);
    EXPECT_STREQ(of.szPathName, "C:\\PICS\\PHOTO.BMP");

    EXPECT_EQ(OpenFile("c:/pics/none.bmp", &of, OF_EXIST), HFILE_ERROR);
    // The error tells the cases apart: here the directory exists and the file is missing, while
    // below the directory itself is missing.
    EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenFile("C:\\NODIR\\A.BMP", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(OpenFile("C:\\PICS", &of, OF_EXIST), HFILE_ERROR);  // a directory
    EXPECT_EQ(OpenFile("E:\\A.BMP", &of, OF_EXIST), HFILE_ERROR);

    // A bare name not in the current directory is found in the Windows one.
    EXPECT_EQ(OpenFile("sound.wav", &of, OF_EXIST), 1);
    // The path reported keeps the caller's spelling, although the file on the host is SOUND.WAV.
    EXPECT_STREQ(of.szPathName, "W:\\sound.wav");
    ASSERT_TRUE(dos::SetCurrentDirectory("D:\\MUSIC"));
    EXPECT_EQ(OpenFile("song.wav", &of, OF_EXIST), 1);
    EXPECT_STREQ(of.szPathName, "D:\\MUSIC\\song.wav");

    // A path too long for szPathName cannot be opened.
    std::string deep = "C:\\" + std::string(130, 'A');
    EXPECT_EQ(OpenFile(deep.c_str(), &of, OF_EXIST), HFILE_ERROR);
}

// What the music list can name that is no file: none of it exists, and
// asking never blocks or reads past the name.
TEST_F(DosPaths, OpenFileFindsNoFileWhereThereIsNone) {
    ASSERT_EQ(mkfifo((root_ / "Pics/PIPE.WAV").c_str(), 0600), 0);
    std::string tooLong(300, 'A');
    const char* const names[] = {nullptr,        "", "C:", "C:\\", "C:\\PICS\\", "C:\\PICS\\PIPE.WAV", "Z:\\A.WAV",
                                 tooLong.c_str()};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(name, &of, OF_EXIST), HFILE_ERROR);
        EXPECT_NE(of.nErrCode, 0u);
    }
    EXPECT_EQ(OpenFile("C:\\PICS\\PHOTO.BMP", nullptr, OF_EXIST), HFILE_ERROR);
}

TEST_F(DosPaths, OpenFileToReadOpensRegularFilesWithinALimit) {
    // As pictures are read: each opening gives just its own file, read from
    // any offset.
    WriteBytes(root_ / "Pics/LONGER.BMP", "BM and more");
    // The caller has to check that the file was opened first. The bytes carry no terminator, so
    // the string is built from the count read.
    auto text = [](const std::optional<host::RegularFile>& file, size_t offset) {
        char bytes[32];
        const std::optional<size_t> n = host::ReadInto(file->fd.get(), bytes, sizeof bytes, offset);
        return n ? std::string(bytes, *n) : std::string("(read failed)");
    };
    const std::optional<host::RegularFile> longer = dos::OpenFileToRead("C:\\PICS\\LONGER.BMP", 100);
    ASSERT_TRUE(longer);
    EXPECT_EQ(text(longer, 0), "BM and more");
    // The offset is given with each read, so the earlier read to the end does not matter: skipping
    // "BM " leaves "and more".
    EXPECT_EQ(text(longer, 3), "and more");
    const std::optional<host::RegularFile> photo = dos::OpenFileToRead("C:\\PICS\\PHOTO.BMP", 100);
    ASSERT_TRUE(photo);
    EXPECT_EQ(text(photo, 0), "BM");
    // The file has 2 bytes and the limit is 1: it is refused as a whole, not cut short.
    EXPECT_FALSE(dos::OpenFileToRead("C:\\PICS\\PHOTO.BMP", 1));
    EXPECT_FALSE(dos::OpenFileToRead("C:\\PICS", 100));
    EXPECT_FALSE(dos::OpenFileToRead("C:\\NONE", 100));
}

TEST_F(DosPaths, WindowsDirectoryIsDriveW) {
    char buffer[8];
    // Success returns the length without the terminator, 3 for "W:\"; a buffer of 3 has no room
    // for the terminator, so the call below returns 4.
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "W:\\");
    EXPECT_EQ(GetWindowsDirectory(buffer, 3), 4u);  // too small: the size needed
    EXPECT_EQ(Host("W:\\sound.wav"), root_ / "win/SOUND.WAV");
    EXPECT_EQ(GetDriveType(22), DRIVE_FIXED);
}

TEST_F(DosPaths, WindowsDirectoryComesFromTheEnvironmentUnlessSet) {
    struct SavedEnv {
        const char* name;
        std::string value;
        bool set;
    };
    // The environment belongs to the whole process, so the old values are kept and put back at the
    // end. The flag separates a variable that was empty from one that was not set.
    SavedEnv saved[] = {{"PETAL_WINDIR", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (SavedEnv& e : saved) {
        if (const char* v = std::getenv(e.name)) e = {e.name, v, true};
    }
    // Clears the directory set by the fixture, which would otherwise win over the environment, as
    // "/override" does below.
    dos::SetWindowsDirectory("");
    setenv("HOME", "/home/someone", 1);
    setenv("PETAL_WINDIR", "/srv/windir", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // With three sources set, PETAL_WINDIR is taken as it stands; XDG_CONFIG_HOME comes next with
    // petal appended, and HOME last with .config/petal.
    EXPECT_EQ(dos::WindowsDirectory(), "/srv/windir");
    unsetenv("PETAL_WINDIR");
    EXPECT_EQ(dos::WindowsDirectory(), "/cfg/petal");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // to be ignored
    EXPECT_EQ(dos::WindowsDirectory(), "/home/someone/.config/petal");
    dos::SetWindowsDirectory("/override");
    EXPECT_EQ(dos::WindowsDirectory(), "/override");
    for (const SavedEnv& e : saved) {
        if (e.set) {
            setenv(e.name, e.value.c_str(), 1);
        } else {
            unsetenv(e.name);
        }
    }
}

TEST(ErrorMode, SetErrorModeReturnsThePreviousMode) {
    UINT original = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
    // Puts the original mode back for later tests, and the 0 returned confirms that the previous
    // call took effect.
    EXPECT_EQ(SetErrorMode(original), 0u);
}

}  // namespace
