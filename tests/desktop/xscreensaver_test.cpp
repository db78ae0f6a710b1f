// petal as an XScreenSaver module, under the real daemon: with a program list
// that holds only petal, activating the daemon shows petal's first picture,
// from the drive its settings map, in the daemon's window, and the daemon
// ends petal when it unblanks. The
// daemon runs its modules only for a user other than root; as root the test
// runs it as nobody.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "tests/desktop/saver_fixture.h"

using desktop_test::Process;
using desktop_test::SaverDesktop;
using desktop_test::WaitUntil;

namespace {

class XScreenSaverModule : public SaverDesktop {
protected:
    // The command that runs the rest of its line as the daemon's user.
    std::vector<std::string> asDaemonUser() {
        if (getuid() != 0) return {};
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) return {};
        user_ = nobody;
        return {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                "--clear-groups"};
    }

    // The daemon's user owns the scratch directory: its home and petal's settings.
    void handOver() {
        if (!user_) return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(chown(entry.path().c_str(), user_->pw_uid, user_->pw_gid), 0) << entry.path();
        ASSERT_EQ(chown(dir.path().c_str(), user_->pw_uid, user_->pw_gid), 0);
    }

    int command(const std::vector<std::string>& prefix, const std::string& what) {
        std::vector<std::string> argv = prefix;
        argv.insert(argv.end(), {"env", "HOME=" + dir.path().string(), "DISPLAY=" + x.name(), "xscreensaver-command",
                                 what});
        Process p(argv, desktop_test::Environment({}), (dir / "command.log").string());
        std::optional<int> status = p.waitExit();
        return status ? *status : -1;
    }

    // The process id the daemon's log gives petal, once it has started it.
    std::optional<pid_t> petalPid() {
        std::ifstream log(dir / "xscreensaver.log");
        std::string line;
        std::smatch m;
        static const std::regex forked(R"(forked ".*petal /s" in pid (\d+))");
        while (std::getline(log, line))
            if (std::regex_search(line, m, forked)) return static_cast<pid_t>(std::stol(m[1]));
        return std::nullopt;
    }

    const passwd* user_ = nullptr;
};

bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    return all.empty() || (close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z');
}

TEST_F(XScreenSaverModule, ShowsTheFirstPictureInTheDaemonsWindowAndEndsWithIt) {
    std::vector<std::string> prefix = asDaemonUser();
    if (getuid() == 0 && prefix.empty()) GTEST_SKIP() << "running as root and there is no user nobody to run the daemon";
    // Protection on: the daemon's input and locking, never a prompt of petal's.
    protect("petal");
    // The daemon's user may not reach into the build tree: petal and its
    // leak suppressions go into its home.
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(PETAL_EXE, dir / "bin/petal");
    std::filesystem::copy_file(PETAL_LSAN_SUPPRESSIONS, dir / "lsan.supp");
    dir.write(".xscreensaver", "mode: one\nselected: 0\nprograms: " + (dir / "bin/petal").string() +
                                   " /s\ntimeout: 1:00:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                                   "dpmsEnabled: False\n");
    std::filesystem::create_directories(dir / "run");
    // The daemon gives petal nothing of its own: the settings are where a
    // user's are, in the home, and they map the drive.
    dir.write(".config/petal/CONTROL.INI",
              dir.read("windows/CONTROL.INI") + "[petal]\r\nD=" + (dir / "pics").string() + "\r\n");
    handOver();
    std::string lsan = "suppressions=" + (dir / "lsan.supp").string();
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {"env", "-u", "PETAL_WINDIR", "-u", "PETAL_DRIVES", "-u", "XDG_CONFIG_HOME",
                             "HOME=" + dir.path().string(), "DISPLAY=" + x.name(),
                             "XDG_RUNTIME_DIR=" + (dir / "run").string(), "LSAN_OPTIONS=" + lsan, "xscreensaver",
                             "-no-splash", "-verbose"});
    Process daemon(argv, desktop_test::Environment({}), (dir / "xscreensaver.log").string());
    ASSERT_TRUE(daemon.started()) << "xscreensaver is not installed";
    // The daemon answers once it has started.
    ASSERT_TRUE(WaitUntil([&] { return command(prefix, "-activate") == 0; })) << dir.read("xscreensaver.log");
    ASSERT_TRUE(WaitUntil([&] { return allRed(); })) << dir.read("xscreensaver.log");
    std::optional<pid_t> pid = petalPid();
    ASSERT_TRUE(pid) << dir.read("xscreensaver.log");
    EXPECT_FALSE(Ended(*pid));
    ASSERT_EQ(command(prefix, "-deactivate"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Ended(*pid); })) << "petal runs on after the daemon unblanked";
}

// The daemon's window may change its size while petal runs (another monitor,
// another mode): the picture follows it.
TEST_F(XScreenSaverModule, FollowsTheSizeOfTheDaemonsWindow) {
    unsigned long window = x.createWindow(x.width() / 2, x.height() / 2);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    desktop_test::Petal petal(x, dir, "/s", {std::string("XSCREENSAVER_WINDOW=") + id});
    size_t quarter = static_cast<size_t>(x.width() / 2 * (x.height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return x.grab().count(desktop_test::kRed) == quarter; })) << petal.log();
    x.resizeWindow(window, x.width(), x.height());
    EXPECT_TRUE(WaitUntil([&] { return allRed(); })) << petal.log();
    petal.process().signal(SIGTERM);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

}  // namespace
