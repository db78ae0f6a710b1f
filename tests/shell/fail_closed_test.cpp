// A protected saver whose settings file is taken away, emptied or spoilt
// while it runs still asks for the password it started with, and only that
// one ends it; a file that can still be read counts, so a password changed
// meanwhile is the one asked for. The saver runs in the test's process on
// the headless host, with a timer that changes the file at a chosen moment
// and counts the prompts; each run is a child process of its own, since the
// saver keeps its module state for the life of a process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/profile.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/entry.h"
#include "shell/password.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/windows.h"

namespace {

using petal_test::ScratchDir;

// What a child reports of its run.
struct Outcome {
    bool closed;      // the saver ended before the run's time was up
    int prompts;      // times the prompt came
    int notices;      // times the wrong-password notice came
    long startReads;  // reads of the settings file until the slide show ran
};

// The run's side, in the child.
struct Run {
    uint64_t changeAt;
    std::function<void()> change;
    Outcome outcome{};
    long readsBefore = 0;
    bool changed = false, promptShown = false, noticeShown = false, started = false;
};
Run* g_run = nullptr;

HWND DialogWith(int id, bool withEdit) {
    for (HWND h : petal_test::TopLevels()) {
        if (petal_test::ClassOf(h) == "#32770" && GetDlgItem(h, id) && (GetDlgItem(h, kPromptEdit) != 0) == withEdit)
            return h;
    }
    return 0;
}

void Probe(HWND, UINT, UINT, DWORD now) {
    Run& run = *g_run;
    if (!run.started) {
        run.started = true;
        run.outcome.startReads = static_cast<long>(layer::ProfileFileReads()) - run.readsBefore;
    }
    if (!run.changed && now >= run.changeAt) {
        run.changed = true;
        run.change();
    }
    bool prompt = DialogWith(kPromptIcon, true) != 0;
    bool notice = DialogWith(kNoticeIcon, false) != 0;
    if (prompt && !run.promptShown) ++run.outcome.prompts;
    if (notice && !run.noticeShown) ++run.outcome.notices;
    run.promptShown = prompt;
    run.noticeShown = notice;
}

int SaverWithProbe(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    g_run->readsBefore = static_cast<long>(layer::ProfileFileReads());
    SetTimer(0, 0, 10, Probe);
    char commandLine[] = "/s";
    return WinMain(instance, previous, commandLine, show);
}

// Runs the saver over the Windows directory with the script; change runs at
// changeAt (virtual milliseconds).
Outcome RunSaver(const ScratchDir& windir, const std::string& script, uint64_t changeAt,
                 const std::function<void()>& change) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        close(pipeEnds[0]);
        Run run{changeAt, change};
        g_run = &run;
        layer::dos::SetWindowsDirectory(windir.path().string());
        std::string error;
        std::optional<layer::Script> parsed = layer::ParseScript(script, &error);
        if (!parsed) _exit(2);
        layer::HeadlessHost host(640, 480, *parsed, parsed->lastTime + 1000);
        layer::RunProgram(host, PetalResources(), SaverWithProbe, "", {});
        run.outcome.closed = !host.timedOut();
        bool sent = write(pipeEnds[1], &run.outcome, sizeof run.outcome) == sizeof run.outcome;
        _exit(sent ? 0 : 3);
    }
    close(pipeEnds[1]);
    Outcome outcome{};
    bool got = read(pipeEnds[0], &outcome, sizeof outcome) == sizeof outcome;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saver's run failed: " << status;
    return outcome;
}

std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

std::string ControlIni(int protection, const std::string& password, const std::string& pictures = "") {
    return "[Screen Saver.ペタリナ]\r\nPWProtected=" + std::to_string(protection) + "\r\n" + pictures +
           "[ScreenSaver]\r\nPassword=" + Encoded(password) + "\r\n";
}

class FailClosed : public ::testing::Test {
protected:
    std::string ini() const { return (windir_.path() / "CONTROL.INI").string(); }

    ScratchDir windir_;
};

const char* const kRightPassword = "500 key A\n700 char petal\n900 key RETURN\n";
const char* const kEmptyEntry = "500 key A\n900 key RETURN\n1100 key RETURN\n";

TEST_F(FailClosed, AFileThatCannotBeReadKeepsTheProtectionAndThePasswordOfTheStart) {
    struct Spoiling {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    std::vector<Spoiling> spoilings = {
        {"renamed away", [](const std::string& p) { std::filesystem::rename(p, p + ".away"); }},
        {"emptied", [](const std::string& p) { std::filesystem::resize_file(p, 0); }},
        {"a directory in its place",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
        {"over the size limit", [](const std::string& p) { std::filesystem::resize_file(p, 17 << 20); }},
    };
    // Root reads whatever the mode says.
    if (geteuid() != 0) spoilings.push_back({"unreadable", [](const std::string& p) { chmod(p.c_str(), 0); }});
    struct Attempt {
        const char* name;
        const char* script;
        uint64_t spoilAt;
        bool closes;
        int notices;
    };
    const Attempt attempts[] = {
        {"the right password", kRightPassword, 300, true, 0},
        {"an empty entry", kEmptyEntry, 300, false, 1},
        {"an empty entry, spoilt with the prompt open", kEmptyEntry, 600, false, 1},
        {"a wrong password", "500 key A\n700 char wrong\n900 key RETURN\n1100 key RETURN\n", 300, false, 1},
    };
    for (const Spoiling& s : spoilings) {
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(std::string(s.name) + ", " + a.name);
            std::filesystem::remove_all(ini());
            std::filesystem::remove(ini() + ".away");
            windir_.write("CONTROL.INI", ControlIni(1, "PETAL"));
            std::string path = ini();
            Outcome o = RunSaver(windir_, a.script, a.spoilAt, [&s, path] { s.spoil(path); });
            EXPECT_EQ(o.closed, a.closes);
            EXPECT_EQ(o.prompts, 1);
            EXPECT_EQ(o.notices, a.notices);
            chmod(path.c_str(), 0644);
        }
    }
}

// A file that can be read is read at each attempt: what it says now counts.
TEST_F(FailClosed, AFileThatCanBeReadCountsAsItIsNow) {
    struct Case {
        const char* name;
        std::string changedTo;
        const char* script;
        bool closes;
        int prompts, notices;
    };
    const Case cases[] = {
        {"a new password is the one asked for", ControlIni(1, "OTHER"),
         "500 key A\n700 char petal\n900 key RETURN\n1100 key RETURN\n1500 key B\n1700 char other\n1900 key RETURN\n",
         true, 2, 1},
        {"protection switched off", ControlIni(0, "PETAL"), "500 key A\n", true, 0, 0},
        {"a key without digits keeps the protection", "[Screen Saver.ペタリナ]\r\nPWProtected=on\r\n", kRightPassword,
         true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windir_.write("CONTROL.INI", ControlIni(1, "PETAL"));
        Outcome o = RunSaver(windir_, c.script, 300, [this, &c] { windir_.write("CONTROL.INI", c.changedTo); });
        EXPECT_EQ(o.closed, c.closes);
        EXPECT_EQ(o.prompts, c.prompts);
        EXPECT_EQ(o.notices, c.notices);
    }
}

// The start reads the settings file once, however many keys it reads.
TEST_F(FailClosed, TheStartReadsTheSettingsFileOnce) {
    std::string pictures = "総数=500\r\n";
    for (int n = 1; n <= 500; ++n)
        pictures += "組み合わせ" + std::to_string(n) + "=C:\\PICS\\P" + std::to_string(n) + ".BMP,スクロール\r\n";
    windir_.write("CONTROL.INI", ControlIni(1, "PETAL", pictures + "曲数=4\r\n"));
    Outcome o = RunSaver(windir_, kRightPassword, 300, [] {});
    EXPECT_EQ(o.startReads, 1);
    EXPECT_TRUE(o.closed);
}

}  // namespace
