// Profile writes in batches: every call sees a write at once, the disk gets
// the file once per batch (when the program waits for a message, when a
// dialog ends, when the program ends, at the flush call), and a batch that
// cannot be written is reported by the flush and leaves the file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/loader.h"
#include "platform/user/user.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "tests/kernel/profile_fixture.h"
#include "tests/support/live_objects.h"

namespace {

using kernel_test::ProfileTest;
using kernel_test::ReadBytes;
using kernel_test::WriteBytes;
namespace dos = layer::dos;

// Checks profile writes from two sides: what the read calls return, and which bytes are on disk. A
// hook on the write steps counts how often a file is replaced, which tells one batched write-out
// from many. Failures come either from an injected write fault or from real file permissions met
// by a child process. The last test runs small entry procedures on a headless host, and two of
// them leave what they saw on disk in a global for the test to compare.
const std::string kBefore = "[S]\r\nk=1\r\n";

// The hook is handed only the step, so the count lives outside the fixture and SetUp resets it for
// each test.
long replacements = 0;

void CountReplacement(dos::WriteStep step) {
    if (step == dos::WriteStep::Renamed) ++replacements;
}

class ProfileBatchTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        replacements = 0;
        dos::SetWriteStepHook(CountReplacement);
    }
    void TearDown() override {
        // The hook and any armed fault must go before the base TearDown, because that one flushes
        // pending writes and could otherwise run into a leftover fault.
        dos::SetWriteStepHook(nullptr);
        petal_test::LiveObjects::EndFaults();
        ProfileTest::TearDown();
    }
    // Reads the file without flushing first, unlike fileNow() in the base class, so pending writes
    // stay invisible here.
    std::string onDisk() const { return ReadBytes(hostFile()); }
};

TEST_F(ProfileBatchTest, WritesAreSeenAtOnceAndReachTheDiskOnceAtTheFlush) {
    givenFile(kBefore);
    std::string expected = "[S]\r\nk=1\r\n";
    for (int i = 0; i < 200; ++i) {
        std::string key = "n" + std::to_string(i);
        ASSERT_TRUE(Write("S", key.c_str(), std::to_string(i).c_str()));
        EXPECT_EQ(Read("S", key.c_str()), std::to_string(i));
        expected += key + "=" + std::to_string(i) + "\r\n";
    }
    // A null value deletes the key, so the batch mixes a removal with the 200 additions.
    EXPECT_TRUE(Write("S", "k", nullptr));
    // The five characters are k=1 plus the carriage return and line feed. The new keys all start
    // with n, so the search can only find the original line.
    expected.erase(expected.find("k=1\r\n"), 5);
    EXPECT_EQ(GetPrivateProfileInt("S", "n7", 0, kFile), 7u);
    EXPECT_EQ(onDisk(), kBefore);
    EXPECT_EQ(replacements, 0);

    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile));
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(replacements, 1);
    // Nothing new: nothing to write.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile));
    EXPECT_EQ(replacements, 1);
}

TEST_F(ProfileBatchTest, ANewFileIsCreatedAtTheFirstWrite) {
    // Looked for by another spelling before it is there.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "test.ini"), 0u);
    EXPECT_TRUE(Write("S", "k", "v"));
    EXPECT_EQ(onDisk(), "[S]\r\nk=v\r\n");
    // Another spelling of the name now finds the same file.
    EXPECT_TRUE(WritePrivateProfileString("S", "j", "w", "test.ini"));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "Test.Ini"));
    EXPECT_EQ(onDisk(), "[S]\r\nk=v\r\nj=w\r\n");
    EXPECT_EQ(replacements, 2);
}

TEST_F(ProfileBatchTest, ABatchThatCannotBeWrittenIsReportedByTheFlushAndLeavesTheFile) {
    struct Case {
        const char* why;
        std::function<void()> flushFirst;  // an automatic write-out before the program's flush
    };
    const Case cases[] = {
        {"failed at the flush", [] {}},
        {"failed when the program waited", [] { layer::FlushProfileWrites(); }},
    };
    for (const Case& c : cases) {
        givenFile(kBefore);
        ASSERT_TRUE(Write("S", "k", "2")) << c.why;
        ASSERT_TRUE(Write("S", "j", "3")) << c.why;
        // Armed after both writes have been accepted, so the failure falls on the write-out. In
        // the second case flushFirst uses it up, and the program's own flush must still report the
        // earlier failure.
        layer::Accounting::instance().failNth(layer::Resource::FileWrite, 1);
        c.flushFirst();
        EXPECT_FALSE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile)) << c.why;
        EXPECT_EQ(onDisk(), kBefore) << c.why;
        // The lost writes read as not made.
        EXPECT_EQ(Read("S", "k"), "1") << c.why;
        EXPECT_EQ(Read("S", "j"), "(default)") << c.why;
        // Told once; a later batch is written again.
        EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile)) << c.why;
        ASSERT_TRUE(Write("S", "k", "4")) << c.why;
        EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile)) << c.why;
        // Only k=4 arrives. The j=3 of the failed batch must not come back with the later one.
        EXPECT_EQ(onDisk(), "[S]\r\nk=4\r\n") << c.why;
    }
}

TEST_F(ProfileBatchTest, APlaceThatCannotBeWrittenRefusesTheWriteAtOnce) {
    // As a user without root's rights, in a child: a read-only file and a
    // read-only folder.
    struct Case {
        const char* why;
        mode_t folder;
        mode_t file;
    };
    const Case cases[] = {
        {"read-only file", 0755, 0444},
        {"read-only folder", 0555, 0644},
    };
    constexpr uid_t kNobody = 65534;
    for (const Case& c : cases) {
        std::string folder = windir_ / "ro";
        std::filesystem::create_directory(folder);
        WriteBytes(folder + "/RO.INI", kBefore);
        ASSERT_EQ(chmod((folder + "/RO.INI").c_str(), c.file), 0);
        // The folder mode is set last, since a 0555 folder would not let an ordinary user create
        // the file inside it.
        ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
        // Root is not bound by these modes, so the child will switch to kNobody. Handing over the
        // ownership makes the owner bits the ones that apply to it.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(windir_.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown((folder + "/RO.INI").c_str(), kNobody, kNobody), 0);
        }
        // Giving up root cannot be undone, so it happens in a child. The child reports through its
        // exit status, because a failed expectation there would not reach the parent's test
        // result.
        pid_t pid = fork();
        if (pid == 0) {
            // If the child hangs, the alarm signal ends it and WIFEXITED below is false, so the
            // test fails instead of waiting forever.
            alarm(60);
            // The group has to change first, as after setuid the process no longer has the right
            // to change it. Exit status 2 marks a failed switch, apart from 1 for a wrong result.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
            dos::SetWindowsDirectory(folder);
            bool refused = WritePrivateProfileString("S", "k", "2", "RO.INI") == FALSE;
            char value[8];
            GetPrivateProfileString("S", "k", "", value, sizeof value, "RO.INI");
            _exit(refused && std::string(value) == "1" ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.why;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.why;
        EXPECT_EQ(ReadBytes(folder + "/RO.INI"), kBefore) << c.why;
        // Without write permission on the folder, an ordinary user could not remove the file in
        // it.
        chmod(folder.c_str(), 0755);
        std::filesystem::remove_all(folder);
    }
}

// --- Where a running program's batches are written out -----------------------

std::string disk;  // what the entry saw on disk at its moment
std::string iniPath;

void WriteAKey(const char* value) { WritePrivateProfileString("S", "k", value, "TEST.INI"); }

BOOL WritingDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
    // The dialog writes and closes itself on its first WM_INITDIALOG, so it needs no input.
    if (message != WM_INITDIALOG) return FALSE;
    WriteAKey("dialog");
    EndDialog(dialog, 1);
    return TRUE;
}

int WaitEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    WriteAKey("waited");
    // Gives GetMessage something to return, since no other message is arranged here.
    SetTimer(0, 1, 100, nullptr);
    MSG msg;
    GetMessage(&msg, 0, 0, 0);  // waits for the timer
    // Taken while the program is still running, so the write-out at its end cannot account for
    // what is seen.
    disk = ReadBytes(iniPath);
    KillTimer(0, 1);
    return 0;
}

int DialogEntry(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    DialogBox(instance, MAKEINTRESOURCE(kDlgChangePassword), 0, WritingDialog);
    disk = ReadBytes(iniPath);
    return 0;
}

int EndEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    WriteAKey("ended");
    return 0;
}

TEST_F(ProfileBatchTest, ARunningProgramsBatchIsWrittenWhenItWaitsWhenADialogEndsAndAtItsEnd) {
    struct Case {
        const char* why;
        layer::EntryProc entry;
        std::string expected;
    };
    const Case cases[] = {
        {"waiting for a message", WaitEntry, "[S]\r\nk=waited\r\n"},
        {"a dialog ended", DialogEntry, "[S]\r\nk=dialog\r\n"},
        {"the program ended", EndEntry, "[S]\r\nk=ended\r\n"},
    };
    iniPath = hostFile();
    for (const Case& c : cases) {
        givenFile(kBefore);
        // Cleared so that a snapshot left by the previous case cannot pass for this one.
        disk.clear();
        layer::HeadlessHost host(640, 480, {}, 10'000);
        layer::RunProgram(host, PetalResources(), c.entry, "", {});
        // EndEntry's batch is due only after it returns, so it takes no snapshot and the file is
        // read here. The other two are judged by what they saw while running.
        EXPECT_EQ(c.entry == EndEntry ? onDisk() : disk, c.expected) << c.why;
    }
}

}  // namespace
