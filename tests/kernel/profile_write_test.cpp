// Writing profile files: only the written line changes, new keys and
// sections go where they belong, and a write that fails or is killed half-way
// leaves the old file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "tests/kernel/profile_fixture.h"

namespace {

using kernel_test::ProfileTest;
using kernel_test::ReadBytes;
using kernel_test::WriteBytes;
namespace dos = layer::dos;

// s with its only occurrence of from replaced by to.
std::string Replaced(const std::string& s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    // These checks do not stop the test, so the return below must cope with a text that was not
    // found.
    EXPECT_NE(at, std::string::npos) << from;
    // Searching from at + 1 also finds an overlapping second match. When at is npos, the sum wraps
    // to 0 and the search fails again, so a missing text is reported once.
    EXPECT_EQ(s.find(from, at + 1), std::string::npos) << from;
    return at == std::string::npos ? s : s.substr(0, at) + to + s.substr(at + from.size());
}

// Hidden files are listed too, which is how the tests notice temporary files. A set makes the
// comparison independent of the directory's order.
std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

ino_t Inode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs body in a child process and gives its wait status.
template <typename Body>
int InChild(Body body) {
    pid_t pid = fork();
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice. A failed EXPECT in the child would be recorded only in
    // its own copy of the test state, so a body reports through its return value.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Holds what a careless rewrite would lose: comments, blank lines, blanks around a value and an
// unknown key. The comment above [ScreenSaver] stands before that header, so deleting the section
// leaves it in place.
const std::string kControlIni =
    "; CONTROL.INI, written by hand\r\n"
    "[current]\r\n"
    "color schemes=Windows Default\r\n"
    "\r\n"
    "[Screen Saver.ペタリナ]\r\n"
    "待ち時間=2\r\n"
    "  切替色が黒 = 1 \r\n"
    "; the picture list\r\n"
    "総数=1\r\n"
    "組み合わせ1=C:\\PICS\\A.BMP,ブラインドワイプ\r\n"
    "\r\n"
    "; the password lives here\r\n"
    "[ScreenSaver]\r\n"
    "Password=\r\n"
    "Unknown Key=kept as is\r\n";

TEST_F(ProfileTest, AWriteChangesOnlyItsOwnLineOfAHandWrittenFile) {
    struct Case {
        const char* why;
        const char* section;
        const char* key;
        const char* value;
        // Owns its text, because most expectations are temporaries made by Replaced or by joining
        // strings.
        std::string expected;
    };
    const std::string& in = kControlIni;
    // Expectations are cut from the same text as the input, so a change to any other byte shows.
    // The new key 音量 belongs right after the last key of its section, before the blank line and
    // the comment that follow. Deleting what is not there still counts as success.
    const Case cases[] = {
        {"change a value", "Screen Saver.ペタリナ", "待ち時間", "5", Replaced(in, "待ち時間=2", "待ち時間=5")},
        {"blanks around it stay", "Screen Saver.ペタリナ", "切替色が黒", "0",
         Replaced(in, "切替色が黒 = 1 ", "切替色が黒 = 0 ")},
        {"names in another case", "SCREEN SAVER.ペタリナ", "総数", "2", Replaced(in, "総数=1", "総数=2")},
        {"empty value filled", "screensaver", "PASSWORD", "ABC", Replaced(in, "Password=\r\n", "Password=ABC\r\n")},
        {"new key after the last key of its section", "Screen Saver.ペタリナ", "音量", "3",
         Replaced(in, "ブラインドワイプ\r\n", "ブラインドワイプ\r\n音量=3\r\n")},
        {"new section at the end", "Boot", "shell", "progman.exe", in + "[Boot]\r\nshell=progman.exe\r\n"},
        {"a trail byte apart is another section", "Screen Saver.ズタリナ", "総数", "0",
         in + "[Screen Saver.ズタリナ]\r\n総数=0\r\n"},
        {"delete a key", "Screen Saver.ペタリナ", "総数", nullptr, Replaced(in, "総数=1\r\n", "")},
        {"delete a section", "ScreenSaver", nullptr, nullptr,
         Replaced(in, "[ScreenSaver]\r\nPassword=\r\nUnknown Key=kept as is\r\n", "")},
        {"delete what is not there", "Screen Saver.ペタリナ", "none", nullptr, in},
    };
    for (const Case& c : cases) {
        // Each case starts from the full text again; otherwise the edits would pile up and no
        // longer match in.
        givenFile(kControlIni);
        EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.why;
        EXPECT_EQ(fileNow(), c.expected) << c.why;
    }
}

TEST_F(ProfileTest, NewLinesGoWhereTheyBelongInOddFiles) {
    struct Case {
        const char* why;
        // A std::string and not a char pointer, since one case has a NUL byte inside.
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Added lines end in CR LF even in an LF file, and an unfinished last line is ended before
    // anything follows it. A change touches only the first duplicate, the one that reads find; a
    // deletion takes them all, or K=2 would come to light once k=1 is gone. In a section without
    // keys the new one goes right below the header. The length 21 of the NUL case is 5 + 6 + 5 + 5
    // bytes.
    const Case cases[] = {
        {"no final newline, same section", "[S]\r\nk=1", "S", "j", "2", "[S]\r\nk=1\r\nj=2\r\n"},
        {"no final newline, new section", "[S]\r\nk=1", "T", "x", "y", "[S]\r\nk=1\r\n[T]\r\nx=y\r\n"},
        {"only a header", "[S]", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"LF file keeps its lines", "[S]\nk=1\n", "S", "j", "2", "[S]\nk=1\nj=2\r\n"},
        {"first duplicate key changes", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "9", "[S]\r\nk=9\r\nk=2\r\n"},
        {"first duplicate section grows", "[S]\r\nk=1\r\n[S]\r\nj=2\r\n", "S", "j", "3",
         "[S]\r\nk=1\r\nj=3\r\n[S]\r\nj=2\r\n"},
        {"delete removes every duplicate", "[S]\r\nk=1\r\nK=2\r\nj=3\r\n", "S", "k", nullptr, "[S]\r\nj=3\r\n"},
        {"delete the last line without newline", "[S]\r\nj=3\r\nk=1", "S", "k", nullptr, "[S]\r\nj=3\r\n"},
        {"quoted value replaced", "[S]\r\nk=\"old\"\r\n", "S", "k", "new", "[S]\r\nk=new\r\n"},
        {"section without keys", "[S]\r\n; note\r\n\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n; note\r\n\r\n[T]\r\n"},
        {"NUL and broken bytes elsewhere stay", std::string("[A]\r\nx=\0\xFF\r\n[S]\r\nk=1\r\n", 21), "S", "k", "2",
         std::string("[A]\r\nx=\0\xFF\r\n[S]\r\nk=2\r\n", 21)},
        {"lines before the first section stay", "k=0\r\n[S]\r\n", "S", "k", "1", "k=0\r\n[S]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        givenFile(c.before);
        EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.why;
        EXPECT_EQ(fileNow(), c.after) << c.why;
    }
}

// Many edits in one batch change the file in memory, line by line: the
// result is the file that the same edits give one batch each, each over the
// file as written by the one before.
TEST_F(ProfileTest, EditsInOneBatchGiveWhatTheyGiveOneByOne) {
    struct Edit {
        const char* section;
        const char* key;    // null: the whole section
        const char* value;  // null: delete
    };
    const std::vector<Edit> edits = {
        {"S", "k2", nullptr},  // a key in the middle goes
        {"S", "n1", "1"},      // new keys after the last one
        {"S", "n2", "2"},
        {"S", "n1", "one"},  // a new key changed again
        {"T", "t", "new section"},
        {"S", "n2", nullptr},  // the last key goes; the next comes after the one before it
        {"S", "n3", "3"},
        {"B", nullptr, nullptr},       // a section in the middle goes, with its comment
        {"b", "again", "at the end"},  // and comes back at the end
        {"T", nullptr, nullptr},       // a section made in this batch goes
        {"Last", "x", "1"},            // after a file whose last line had no line end
        {"S", "K1", "first"},          // names in another case
        {"S", "k1", "first"},          // a write that changes nothing
    };
    const std::string before = "[S]\r\nk1=1\r\nk2=2\r\nk3=3\r\n\r\n[B]\r\n; b's\r\nb=1\n[E]\r\ne=1";
    givenFile(before);
    for (const Edit& e : edits) Write(e.section, e.key, e.value);
    const std::string batched = fileNow();
    givenFile(before);
    for (const Edit& e : edits) {
        Write(e.section, e.key, e.value);
        Flush();
    }
    EXPECT_EQ(batched, fileNow());
    EXPECT_EQ(batched,
              "[S]\r\nk1=first\r\nk3=3\r\nn1=one\r\nn3=3\r\n\r\n[E]\r\ne=1\r\n[b]\r\nagain=at the end\r\n"
              "[Last]\r\nx=1\r\n");
    // And reads in the batch saw each edit.
    givenFile(before);
    for (const Edit& e : edits) {
        Write(e.section, e.key, e.value);
        if (e.key) { EXPECT_EQ(Read(e.section, e.key), e.value ? e.value : "(default)") << e.section << " " << e.key; }
    }
}

TEST_F(ProfileTest, WhatIsWrittenReadsBack) {
    // 表 and ソ have the backslash byte 5C as trail byte. In "a=b;c" neither the second '=' nor the
    // ';' may end the value. All go to the same key in turn, so the stored line both grows and
    // shrinks.
    const std::string values[] = {"", "0", "C:\\表示\\ソフト.BMP,スクロール", std::string(5000, 'x'), "a=b;c", "ヂズ"};
    for (const std::string& value : values) {
        ASSERT_TRUE(Write("Screen Saver.ペタリナ", "組み合わせ1", value.c_str()));
        // An empty value must read back as empty and not as the default. The size 10000 holds the
        // 5000 bytes of the longest value.
        EXPECT_EQ(Read("Screen Saver.ペタリナ", "組み合わせ1", "(default)", 10000), value);
    }
    ASSERT_TRUE(Write("Screen Saver.ペタリナ", "組み合わせ1", nullptr));
    EXPECT_EQ(Read("Screen Saver.ペタリナ", "組み合わせ1"), "(default)");
}

TEST_F(ProfileTest, WhatCannotBeStoredIsRefusedAndChangesNothing) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"S", "k", "two\r\nlines"}, {"S", "k", "lf\n"},  {"S", "a=b", "v"}, {"S", "", "v"}, {"S", "  ", "v"},
        {"S", "[k", "v"},           {"S", ";k", "v"},    {"a]b", "k", "v"}, {"", "k", "v"}, {"a\r\nb", "k", "v"},
        {nullptr, "k", "v"},        {"S\x82", "k", "v"},  // a lone lead byte would swallow the ']'
    };
    givenFile(kControlIni);
    for (const Case& c : cases) {
        EXPECT_FALSE(Write(c.section, c.key, c.value)) << (c.section ? c.section : "(null)") << " " << c.key;
        EXPECT_EQ(fileNow(), kControlIni);
    }
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", nullptr));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "E:\\UNMAPPED.INI"));
}

TEST_F(ProfileTest, WritesThatChangeNothingLeaveTheFileAlone) {
    givenFile(kControlIni);
    // A write replaces the file by renaming a new one over it, which would give hostFile() another
    // inode.
    ino_t inode = Inode(hostFile());
    // The key already holds 2, so there is nothing to write.
    EXPECT_TRUE(Write("Screen Saver.ペタリナ", "待ち時間", "2"));
    EXPECT_TRUE(Write("Screen Saver.ペタリナ", "none", nullptr));
    EXPECT_TRUE(Write("none", nullptr, nullptr));
    EXPECT_EQ(Inode(hostFile()), inode);
    // Deleting from a missing file succeeds, but must not create it.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, "MISSING.INI"));
    EXPECT_FALSE(std::filesystem::exists(windir_ / "MISSING.INI"));
}

TEST_F(ProfileTest, TheWindowsDirectoryIsMadeWhenAWriteNeedsIt) {
    // Neither config nor petal exists yet, so the write has to make two levels.
    std::string windir = windir_ / "config/petal";
    dos::SetWindowsDirectory(windir);
    EXPECT_TRUE(Write("S", "k", "v"));
    EXPECT_EQ(ReadBytes(windir + "/" + kFile), "[S]\r\nk=v\r\n");
    EXPECT_EQ(Listing(windir), std::set<std::string>{kFile});  // no temporary file left
    // Made for the user alone: the settings hold the encoded password.
    for (const std::string& dir : {(windir_ / "config").string(), windir}) {
        struct stat st;
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        // The mask drops the file type and keeps all permission bits, set-user-ID and the like
        // included.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
    }
}

TEST_F(ProfileTest, AReplacedFileKeepsItsModeAndItsSymbolicLink) {
    givenFile("[S]\r\nk=1\r\n");
    ASSERT_EQ(chmod(hostFile().c_str(), 0640), 0);
    EXPECT_TRUE(Write("S", "k", "2"));
    ASSERT_TRUE(Flush());
    struct stat st;
    ASSERT_EQ(stat(hostFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    std::string real = windir_ / "elsewhere/real.ini";
    WriteBytes(real, "[S]\r\nk=1\r\n");
    std::filesystem::remove(hostFile());
    std::filesystem::create_symlink(real, hostFile());
    EXPECT_TRUE(Write("S", "k", "3"));
    ASSERT_TRUE(Flush());
    EXPECT_TRUE(std::filesystem::is_symlink(hostFile()));
    EXPECT_EQ(ReadBytes(real), "[S]\r\nk=3\r\n");

    // A new file may hold the encoded password: its owner's alone, whatever
    // the umask.
    for (mode_t umaskNow : {022, 0}) {
        mode_t mask = umask(umaskNow);
        EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "NEW.INI"));
        umask(mask);
        ASSERT_EQ(stat((windir_ / "NEW.INI").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << umaskNow;
        std::filesystem::remove(windir_ / "NEW.INI");
        WritePrivateProfileString(nullptr, nullptr, nullptr, "NEW.INI");  // the next call looks again
    }
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t tempMode = 0;  // of the replacement, once its bytes are in it

void NoteTempMode(dos::WriteStep step) {
    if (step != dos::WriteStep::TempWritten) return;
    for (const auto& entry : std::filesystem::directory_iterator(dos::WindowsDirectory()))
        if (entry.path().filename().string().starts_with(".")) tempMode = ModeOf(entry.path());
}

// The encoded password makes a file its owner's alone, from the moment the
// replacement holds it; a file without one keeps its mode.
TEST_F(ProfileTest, AFileThatHoldsAPasswordIsWrittenForItsOwnerAlone) {
    struct Case {
        const char* why;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        mode_t after;
    };
    const Case cases[] = {
        {"a password written", "[S]\r\nk=1\r\n", "ScreenSaver", "Password", "ABC", 0600},
        {"another key of a file with a password", "[ScreenSaver]\r\nPassword=ABC\r\n", "S", "k", "1", 0600},
        {"a file without a password", "[S]\r\nk=1\r\n", "S", "k", "2", 0644},
        {"an empty password", "[S]\r\nk=1\r\n", "screensaver", "password", "", 0644},
    };
    dos::SetWriteStepHook(NoteTempMode);
    for (const Case& c : cases) {
        givenFile(c.before);
        ASSERT_EQ(chmod(hostFile().c_str(), 0644), 0);
        tempMode = 0;
        EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.why;
        ASSERT_TRUE(Flush()) << c.why;
        EXPECT_EQ(ModeOf(hostFile()), c.after) << c.why;
        EXPECT_EQ(tempMode, c.after) << c.why;
    }
    dos::SetWriteStepHook(nullptr);
}

// A link in the Windows directory that belongs neither to the user nor to
// the directory's owner may have been planted by someone else: it is not
// followed, for reading or writing, so the file it leads to stays as it was.
TEST_F(ProfileTest, ALinkThatBelongsToSomeoneElseIsNeitherFollowedNorWritten) {
    constexpr uid_t kNobody = 65534;
    std::string victim = windir_ / "home/.profile";
    WriteBytes(victim, "[S]\r\nk=mine\r\n");
    struct Case {
        const char* why;
        mode_t folder;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a shared sticky folder", 01777, geteuid(), kNobody, false},
        {"another user's link in a folder of a third", 0777, 1, kNobody, false},
        {"the folder owner's link", 01777, kNobody, kNobody, true},
        {"the user's own link", 01777, kNobody, geteuid(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string shared = windir_ / "shared";
        std::filesystem::remove_all(shared);
        std::filesystem::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), c.folder), 0);
        std::string link = shared + "/" + kFile;
        std::filesystem::create_symlink(victim, link);
        if (lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)) != 0 ||
            chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)) != 0) {
            GTEST_SKIP() << "giving a link to another user needs root: " << std::strerror(errno);
        }
        dos::SetWindowsDirectory(shared);
        Flush();
        EXPECT_EQ(Read("S", "k"), c.followed ? "mine" : "(default)");
        EXPECT_EQ(Write("S", "k", "theirs"), c.followed ? TRUE : FALSE);
        Flush();
        EXPECT_EQ(ReadBytes(victim), c.followed ? "[S]\r\nk=theirs\r\n" : "[S]\r\nk=mine\r\n");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        WriteBytes(victim, "[S]\r\nk=mine\r\n");
        dos::SetWindowsDirectory(windir_.path());
    }
}

TEST_F(ProfileTest, AWriteGoesThroughASymbolicLinkWhoseTargetIsMissing) {
    struct Case {
        const char* why;
        std::string link;    // what the link holds
        std::string target;  // the file that must receive the write, or "" when the write fails
    };
    const Case cases[] = {
        {"absolute target", windir_ / "elsewhere/new.ini", windir_ / "elsewhere/new.ini"},
        {"relative target", "elsewhere/rel.ini", windir_ / "elsewhere/rel.ini"},
        {"link to a link", windir_ / "elsewhere/hop", windir_ / "elsewhere/final.ini"},
        {"target in a missing folder", windir_ / "nowhere/x.ini", ""},
        {"a loop of links", windir_ / "elsewhere/loop", ""},
    };
    std::filesystem::create_directories(windir_ / "elsewhere");
    std::filesystem::create_symlink(windir_ / "elsewhere/final.ini", windir_ / "elsewhere/hop");
    std::filesystem::create_symlink(windir_ / "elsewhere/loop", windir_ / "elsewhere/loop");
    for (const Case& c : cases) {
        std::filesystem::remove(hostFile());
        std::filesystem::create_symlink(c.link, hostFile());
        Flush();  // the next call looks at the new link
        EXPECT_EQ(Write("S", "k", "v"), c.target.empty() ? FALSE : TRUE) << c.why;
        EXPECT_TRUE(std::filesystem::is_symlink(hostFile())) << c.why;
        EXPECT_EQ(std::filesystem::read_symlink(hostFile()), c.link) << c.why;
        if (!c.target.empty()) {
            EXPECT_EQ(ReadBytes(c.target), "[S]\r\nk=v\r\n") << c.why;
            EXPECT_EQ(Read("S", "k"), "v") << c.why;
        }
    }
}

TEST_F(ProfileTest, AWriteRemovesTheTemporaryFilesOfKilledWritersOnly) {
    givenFile("[S]\r\nk=1\r\n");
    // A temporary name is a dot, the file's name, a dot and six characters.
    const std::string stale = std::string(".") + kFile + ".a1B2c3";
    const std::string live = std::string(".") + kFile + ".LiVe42";
    // Near misses that must stay: a suffix of seven characters, another file's name, and no
    // leading dot.
    const std::string others[] = {std::string(".") + kFile + ".toolong", ".OTHER.INI.a1B2c3", "x.TEST.INI.abcdef"};
    WriteBytes(windir_ / stale, std::string(1000, 'x'));
    WriteBytes(windir_ / live, "half written");
    for (const std::string& name : others) WriteBytes(windir_ / name, "not ours");
    // A writer that still runs holds a lock on its temporary file.
    int held = open((windir_ / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file and not to the process, so the writer meets it through
    // its own open although it runs in the same process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(Write("S", "k", "2"));
    ASSERT_TRUE(Flush());
    std::set<std::string> expected{kFile, live};
    expected.insert(std::begin(others), std::end(others));
    // The stale file is gone; the locked one and the near misses are still there.
    EXPECT_EQ(Listing(windir_.path()), expected);
    EXPECT_EQ(ReadBytes(windir_ / live), "half written");
    // Closing the only descriptor releases the lock, just as the end of the writer's process
    // would.
    close(held);

    // Once its writer is gone, the next write removes it.
    EXPECT_TRUE(Write("S", "k", "3"));
    ASSERT_TRUE(Flush());
    expected.erase(live);
    EXPECT_EQ(Listing(windir_.path()), expected);
    EXPECT_EQ(fileNow(), "[S]\r\nk=3\r\n");
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    std::filesystem::create_directory(hostFile());  // not a regular file
    // A read treats the directory like a missing file. The write must tell the two apart, or it
    // would take the contents as empty and put a new file in their place.
    EXPECT_EQ(Read("S", "k"), "(default)");
    EXPECT_FALSE(Write("S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(hostFile()));
}

TEST_F(ProfileTest, AFileThatIsAPipeOrADeviceReadsAsMissingWithoutWaiting) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        bool (*stillThere)(const std::string& path);
    };
    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end, so reading
    // it whole would not finish. A link stands in for a device because making a device node needs
    // special rights.
    const Case cases[] = {
        {"named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         [](const std::string& p) { return std::filesystem::is_fifo(p); }},
        {"device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         [](const std::string& p) { return std::filesystem::is_symlink(p) && std::filesystem::is_character_file(p); }},
    };
    for (const Case& c : cases) {
        c.make(hostFile());
        // The makers do not report errors, so this confirms that the pipe or link exists before
        // the child runs.
        ASSERT_TRUE(c.stillThere(hostFile())) << c.what;
        // In a child, so that an open that waits for a writer fails the test
        // through the alarm instead of hanging the suite.
        int status = InChild([] {
            // SIGALRM kills the child after a minute, so WIFEXITED is false below if a call hangs.
            alarm(60);
            char buffer[16];
            GetPrivateProfileString("S", "k", "def", buffer, sizeof buffer, kFile);
            bool defaulted = std::string(buffer) == "def" && GetPrivateProfileInt("S", "n", 7, kFile) == 7;
            bool refused = Write("S", "k", "v") == FALSE;
            return defaulted && refused ? 0 : 1;
        });
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": the read waited";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        // The refused write must not have put a regular file in its place.
        EXPECT_TRUE(c.stillThere(hostFile())) << c.what;
        std::filesystem::remove(hostFile());
    }
}

TEST_F(ProfileTest, AWindowsDirectoryThatCannotBeMadeFailsTheWrite) {
    WriteBytes(windir_ / "plainfile", "x");
    // A regular file stands where a folder is needed, so making the directory fails whatever the
    // user's rights.
    dos::SetWindowsDirectory(windir_ / "plainfile/petal");
    EXPECT_FALSE(Write("S", "k", "v"));
    EXPECT_EQ(Read("S", "k"), "(default)");
}

TEST_F(ProfileTest, AFullDiskFailsTheWriteAndLeavesTheFileWhole) {
    givenFile(kControlIni);
    // A file size limit makes writes fail part-way, as a full disk does,
    // even for root.
    int status = InChild([] {
        // SIGXFSZ would kill the child by default; ignored, it lets the write past the limit
        // return an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // The text is longer than 64 bytes, so the new file breaks off part-way. The limit is set
        // only in the child, since an ordinary process could not raise the hard limit again.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The write is taken; the flush finds that it did not reach the disk.
        return Write("Screen Saver.ペタリナ", "待ち時間", "7") == TRUE && Flush() == FALSE ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report its failure";
    EXPECT_EQ(fileNow(), kControlIni);
    // The failed writer is still alive, so it has to remove its own temporary file.
    EXPECT_EQ(Listing(windir_.path()), std::set<std::string>{kFile});
}

// Set before the fork, so the child inherits it; the hook is passed only the step reached.
dos::WriteStep killAt;

void KillAtStep(dos::WriteStep step) {
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up.
    if (step == killAt) raise(SIGKILL);
}

TEST_F(ProfileTest, AWriterKilledBetweenItsStepsLeavesTheOldOrTheNewFileWhole) {
    struct Case {
        dos::WriteStep step;
        bool newFile;
    };
    const Case cases[] = {
        {dos::WriteStep::TempWritten, false},
        {dos::WriteStep::Synced, false},
        {dos::WriteStep::Renamed, true},
    };
    const std::string changed = Replaced(kControlIni, "総数=1", "総数=2");
    for (const Case& c : cases) {
        givenFile(kControlIni);
        EXPECT_EQ(Read("Screen Saver.ペタリナ", "総数"), "1");
        killAt = c.step;
        int status = InChild([] {
            dos::SetWriteStepHook(KillAtStep);
            Write("Screen Saver.ペタリナ", "総数", "2");
            Flush();
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << static_cast<int>(c.step);
        EXPECT_EQ(fileNow(), c.newFile ? changed : kControlIni) << static_cast<int>(c.step);
        EXPECT_EQ(Read("Screen Saver.ペタリナ", "総数"), c.newFile ? "2" : "1");
        // The killed writer's temporary file may stay behind; it is hidden
        // and never read.
        for (const std::string& name : Listing(windir_.path())) {
            if (name != kFile) { EXPECT_EQ(name.rfind(std::string(".") + kFile + ".", 0), 0u) << name; }
        }
    }
}

}  // namespace
