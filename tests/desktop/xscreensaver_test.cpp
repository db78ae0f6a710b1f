// petal as a module of the desktop's screen savers. Under the real
// XScreenSaver daemon, with a program list that holds only the installed
// petal, activating the daemon shows petal's first picture, from the drive
// its settings map, in the daemon's window, and the daemon ends petal when
// it unblanks. The daemon runs its modules only for a user other than root;
// as root the test runs it as nobody. The desktop's screen-saver entry, and
// the options the settings programs give, draw into the window they name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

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
        argv.insert(argv.end(),
                    {"env", "HOME=" + dir.path().string(), "DISPLAY=" + x.name(), "xscreensaver-command", what});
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

    // The build installed into a prefix of the scratch directory, as
    // `cmake --install` installs it for a user.
    std::filesystem::path install() {
        const std::filesystem::path prefix = dir / "prefix";
        Process p({PETAL_CMAKE, "--install", PETAL_BUILD_DIR, "--prefix", prefix.string()},
                  desktop_test::Environment({}), (dir / "install.log").string());
        EXPECT_EQ(p.waitExit(), 0) << dir.read("install.log");
        return prefix;
    }

    const passwd* user_ = nullptr;
};

// A window id as the screen-saver programs write one.
std::string Hex(unsigned long window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    return id;
}

bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    return all.empty() || (close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z');
}

TEST_F(XScreenSaverModule, ShowsTheFirstPictureInTheDaemonsWindowAndEndsWithIt) {
    std::vector<std::string> prefix = asDaemonUser();
    if (getuid() == 0 && prefix.empty())
        GTEST_SKIP() << "running as root and there is no user nobody to run the daemon";
    // Protection on: the daemon's input and locking, never a prompt of petal's.
    protect("petal");
    // petal installed as a user installs it, named by its path: the
    // daemon's PATH need not hold it. The daemon's user may not reach into
    // the build tree: the leak suppressions go into its home too.
    const std::filesystem::path installed = install();
    std::filesystem::copy_file(PETAL_LSAN_SUPPRESSIONS, dir / "lsan.supp");
    dir.write(".xscreensaver", "mode: one\nselected: 0\nprograms: " + (installed / "bin/petal").string() +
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
    argv.insert(argv.end(),
                {"env", "-u", "PETAL_WINDIR", "-u", "PETAL_DRIVES", "-u", "XDG_CONFIG_HOME",
                 "HOME=" + dir.path().string(), "DISPLAY=" + x.name(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                 "LSAN_OPTIONS=" + lsan, "xscreensaver", "-no-splash", "-verbose"});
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

// MATE's and Cinnamon's savers run the command of the installed screen-saver
// entry with XSCREENSAVER_WINDOW naming their window, and nothing of petal's
// in the environment.
TEST_F(XScreenSaverModule, TheDesktopsScreenSaverEntryDrawsIntoTheSaversWindow) {
    const std::filesystem::path installed = install();
    std::ifstream entry(installed / "share/applications/screensavers/petal.desktop");
    std::string line;
    std::vector<std::string> argv;
    while (std::getline(entry, line)) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        for (std::string word; words >> std::quoted(word);) argv.push_back(word);
    }
    ASSERT_FALSE(argv.empty()) << "the entry has no command";
    EXPECT_EQ(argv[0], (installed / "bin/petal").string());
    dir.write(".config/petal/CONTROL.INI",
              desktop_test::SaverIni({"RED.BMP"}) + "[petal]\r\nD=" + (dir / "pics").string() + "\r\n");
    unsigned long window = x.createWindow(x.width() / 2, x.height() / 2);
    Process petal(argv,
                  desktop_test::Environment({"HOME=" + dir.path().string(), "DISPLAY=" + x.name(),
                                             "XSCREENSAVER_WINDOW=" + Hex(window),
                                             "LSAN_OPTIONS=suppressions=" PETAL_LSAN_SUPPRESSIONS}),
                  (dir / "entry.log").string());
    const size_t quarter = static_cast<size_t>(x.width() / 2 * (x.height() / 2));
    EXPECT_TRUE(WaitUntil([&] { return x.grab().count(desktop_test::kRed) == quarter; })) << dir.read("entry.log");
    petal.signal(SIGTERM);
    EXPECT_EQ(petal.waitExit(), 0) << dir.read("entry.log");
}

// The daemon's window may change its size while petal runs (another monitor,
// another mode): the picture follows it.
TEST_F(XScreenSaverModule, FollowsTheSizeOfTheDaemonsWindow) {
    unsigned long window = x.createWindow(x.width() / 2, x.height() / 2);
    desktop_test::Petal petal(x, dir, "/s", {"XSCREENSAVER_WINDOW=" + Hex(window)});
    size_t quarter = static_cast<size_t>(x.width() / 2 * (x.height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return x.grab().count(desktop_test::kRed) == quarter; })) << petal.log();
    x.resizeWindow(window, x.width(), x.height());
    EXPECT_TRUE(WaitUntil([&] { return allRed(); })) << petal.log();
    petal.process().signal(SIGTERM);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

// The settings programs of the desktop run the saver in a window of their
// own (XScreenSaver's preview: `petal /s --window-id 0x600E22`), a daemon
// may ask for the root window, which its own window then stands for: petal
// draws there, shows no dialog and leaves the rest of the screen alone.
TEST_F(XScreenSaverModule, DrawsIntoTheWindowItsOptionsName) {
    const desktop_test::Box quarter{0, 0, x.width() / 2, x.height() / 2};
    const desktop_test::Box other{x.width() / 2, x.height() / 2, x.width() / 2, x.height() / 2};
    const desktop_test::Box screen{0, 0, x.width(), x.height()};
    enum Windows { kNone, kPreview, kBoth };
    struct Case {
        std::string options;  // $W: the preview's window
        Windows windows;      // kBoth: XSCREENSAVER_WINDOW names the other
        desktop_test::Box red;
    };
    const Case cases[] = {
        {"/s --window-id 0x$W", kPreview, quarter},
        {"-S -window-id $W --an-option-of-another-host", kPreview, quarter},
        {"s --root --window-id 0x$W", kBoth, quarter},  // the window named over the daemon's
        {"/s --root", kBoth, other},
        {"/s -root", kNone, screen},
    };
    for (const Case& c : cases) {
        x.setRootColour(0x000000);
        unsigned long preview = c.windows >= kPreview ? x.createWindow(quarter.width, quarter.height) : 0;
        unsigned long daemon = c.windows == kBoth ? x.createWindow(other.width, other.height, other.x, other.y) : 0;
        std::string line = std::regex_replace(c.options, std::regex(R"(0x\$W)"), Hex(preview));
        line = std::regex_replace(line, std::regex(R"(\$W)"), std::to_string(preview));
        SCOPED_TRACE(line);
        std::vector<std::string> env;
        if (daemon) env.push_back("XSCREENSAVER_WINDOW=" + Hex(daemon));
        desktop_test::Petal petal(x, dir, line, env);
        const size_t area = static_cast<size_t>(c.red.width) * c.red.height;
        auto shown = [&] {
            desktop_test::Screenshot shot = x.grab();
            return shot.count(desktop_test::kRed) == area && shot.at(c.red.x, c.red.y) == desktop_test::kRed &&
                   shot.at(c.red.x + c.red.width - 1, c.red.y + c.red.height - 1) == desktop_test::kRed;
        };
        EXPECT_TRUE(WaitUntil(shown)) << petal.log() << "red pixels: " << x.grab().count(desktop_test::kRed);
        EXPECT_TRUE(x.windowsNamed("TORVA Engine").empty()) << "a dialog opened";
        petal.process().signal(SIGTERM);
        EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
        for (unsigned long w : {preview, daemon})
            if (w) x.destroyWindow(w);
    }
}

// A window id that names no window is refused with the reason, before
// anything shows.
TEST_F(XScreenSaverModule, AWindowIdThatIsNoWindowIsRefused) {
    struct Case {
        std::string commandLine;
        std::vector<std::string> env;
        std::string says;
    };
    const Case cases[] = {
        {"/s --window-id", {}, "petal: --window-id needs a window id"},
        {"/s -window-id 12z", {}, "petal: -window-id: 12z is not a window id"},
        {"/s --window-id 0x", {}, "petal: --window-id: 0x is not a window id"},
        {"/s --window-id 0x123456789", {}, "petal: --window-id: 0x123456789 is not a window id"},
        {"/s", {"XSCREENSAVER_WINDOW=junk"}, "petal: XSCREENSAVER_WINDOW: junk is not a window id"},
        {"/s --window-id 0x1fffffff", {}, "there is no window 0x1fffffff on the display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        desktop_test::Petal petal(x, dir, c.commandLine, c.env);
        EXPECT_EQ(petal.process().waitExit(), 1);
        EXPECT_NE(petal.log().find(c.says), std::string::npos) << petal.log();
    }
}

}  // namespace
