// The dialog-directory functions over a drive of real files: what each file
// type lists, the static showing where, the directory gone into, the
// selection read back as a path, and a path that is not there.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "tests/support/sim.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

namespace dos = layer::dos;
constexpr int kFiles = 1;
constexpr int kDirectories = 2;
constexpr int kWhere = 3;

class DirectoryLists : public UserTest {
protected:
    void SetUp() override {
        for (const char* name :
             {"PICS/A.BMP", "PICS/b.bmp", "PICS/c.dib", "PICS/Long Name.bmp", "PICS/SUB/D.BMP", "E.BMP"}) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << "BM";
        }
        std::filesystem::create_directories(dir_ / "PICS" / "\xE5\x86\x99\xE7\x9C\x9F");  // 写真
        dos::SetDrive('P', dir_.path().string());
        dos::SetCurrentDirectory("P:\\");
        Start();
        dialog_ = MakeParent(0, 0, 400, 300);
        MakeChild(dialog_, "listbox", "", LBS_SORT | LBS_HASSTRINGS | WS_VSCROLL, kFiles, 10, 10, 150, 100);
        MakeChild(dialog_, "listbox", "", LBS_SORT | LBS_HASSTRINGS | WS_VSCROLL, kDirectories, 170, 10, 150, 100);
        MakeChild(dialog_, "static", "c:\\windows", SS_LEFT | SS_NOPREFIX, kWhere, 10, 120, 300, 16);
    }
    std::vector<std::string> Rows(int id) {
        std::vector<std::string> rows;
        LRESULT n = SendDlgItemMessage(dialog_, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char row[300];
            SendDlgItemMessage(dialog_, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
            rows.push_back(row);
        }
        return rows;
    }
    std::string Where() {
        char text[300];
        GetDlgItemText(dialog_, kWhere, text, sizeof text);
        return text;
    }
    int List(const char* path, int id, int staticId, UINT type) {
        std::string buffer = path;
        return DlgDirList(dialog_, buffer.data(), id, staticId, type);
    }
    // Selects the row and reads it back as DlgDirSelect gives it.
    std::pair<BOOL, std::string> Select(int id, const char* row) {
        SendDlgItemMessage(dialog_, id, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
        char path[OFS_MAXPATHNAME] = "untouched";
        BOOL place = DlgDirSelect(dialog_, path, id);
        return {place, path};
    }

    petal_test::ScratchDir dir_;
    HWND dialog_ = 0;
};

TEST_F(DirectoryLists, EachFileTypeListsItsRows) {
    char path[] = "p:\\pics\\*.bmp";
    ASSERT_TRUE(DlgDirList(dialog_, path, kFiles, kWhere, 0));
    EXPECT_STREQ(path, "*.bmp");  // the caller's text keeps its pattern
    EXPECT_EQ(Rows(kFiles), (std::vector<std::string>{"A.BMP", "B.BMP", "Long Name.bmp"}));
    EXPECT_EQ(Where(), "p:\\pics");
    EXPECT_EQ(dos::CurrentDirectory(), "P:\\PICS");

    ASSERT_TRUE(List("*.*", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(Rows(kDirectories), (std::vector<std::string>{"[..]", "[SUB]", "[写真]"}));
    ASSERT_TRUE(List("*.*", kFiles, 0, DDL_DIRECTORY));
    EXPECT_EQ(Rows(kFiles),
              (std::vector<std::string>{"[..]", "[SUB]", "[写真]", "A.BMP", "B.BMP", "C.DIB", "Long Name.bmp"}));
    ASSERT_TRUE(List("*.*", kFiles, 0, DDL_EXCLUSIVE | DDL_DRIVES));
    std::vector<std::string> drives = Rows(kFiles);
    EXPECT_NE(std::find(drives.begin(), drives.end(), "[-p-]"), drives.end());
    for (const std::string& row : drives) EXPECT_EQ(row.substr(0, 2) + row.substr(3), "[--]") << row;

    // At the root there is nothing above.
    ASSERT_TRUE(List("P:\\", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(Rows(kDirectories), (std::vector<std::string>{"[PICS]"}));
    EXPECT_EQ(Where(), "p:\\");
}

TEST_F(DirectoryLists, TheSelectionIsAPathToGoTo) {
    ASSERT_TRUE(List("P:\\PICS", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));  // a directory is gone into
    EXPECT_EQ(Where(), "p:\\pics");
    EXPECT_EQ(Select(kDirectories, "[SUB]"), (std::pair<BOOL, std::string>{TRUE, "SUB\\"}));
    ASSERT_TRUE(List("SUB\\", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(Where(), "p:\\pics\\sub");
    EXPECT_EQ(Select(kDirectories, "[..]"), (std::pair<BOOL, std::string>{TRUE, "..\\"}));
    ASSERT_TRUE(List("..\\", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(dos::CurrentDirectory(), "P:\\PICS");
    // A name typed in another case reads as the listing shows it.
    ASSERT_TRUE(List("p:\\pics\\sub\\", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(dos::CurrentDirectory(), "P:\\PICS\\SUB");

    std::ofstream(dir_ / "PICS" / "[A\xE4\xBA\x91") << "BM";  // [A云: 云 ends in the byte of ']'
    ASSERT_TRUE(List("P:\\PICS\\*.*", kFiles, 0, DDL_DRIVES));
    EXPECT_EQ(Select(kFiles, "[-p-]"), (std::pair<BOOL, std::string>{TRUE, "p:"}));
    EXPECT_EQ(Select(kFiles, "Long"), (std::pair<BOOL, std::string>{FALSE, "Long Name.bmp"}));
    // A file whose name is in brackets up to a trail byte that reads as ']'.
    EXPECT_EQ(Select(kFiles, "[A"), (std::pair<BOOL, std::string>{FALSE, "[A云"}));
    SendDlgItemMessage(dialog_, kFiles, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    char path[OFS_MAXPATHNAME] = "untouched";
    EXPECT_FALSE(DlgDirSelect(dialog_, path, kFiles));
    EXPECT_STREQ(path, "untouched");

    // A drive alone is its current directory.
    dos::SetCurrentDirectory("C:\\");
    ASSERT_TRUE(List("P:", kDirectories, kWhere, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(Where(), "p:\\pics");
}

TEST_F(DirectoryLists, APathThatIsNotThereChangesNothing) {
    ASSERT_TRUE(List("P:\\PICS\\*.BMP", kFiles, kWhere, 0));
    for (const char* path : {"P:\\NOWHERE\\*.*", "Q:\\*.*", "P:\\PICS\\A.BMP\\*.*"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(List(path, kFiles, kWhere, 0));
        EXPECT_EQ(Rows(kFiles).size(), 3u);
        EXPECT_EQ(Where(), "p:\\pics");
        EXPECT_EQ(dos::CurrentDirectory(), "P:\\PICS");
    }
    // A short buffer is never written past its end.
    char drive[] = "P:";
    EXPECT_TRUE(DlgDirList(dialog_, drive, kFiles, 0, 0));
    EXPECT_STREQ(drive, "P:");
}

}  // namespace
}  // namespace user_test
