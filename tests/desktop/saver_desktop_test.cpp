// The saver on a real X server: it covers the screen, input ends it, a
// window manager's close does not, and the end signals end it at any moment.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "tests/desktop/saver_fixture.h"

using desktop_test::Petal;
using desktop_test::SaverDesktop;
using desktop_test::WaitUntil;

namespace {

constexpr int kSignalled = 128 + SIGTERM;

TEST_F(SaverDesktop, CoversTheScreenAndAKeyEndsIt) {
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    EXPECT_TRUE(running(petal)) << "the saver ended by itself";
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST_F(SaverDesktop, CoversTheScreenUnderAWindowManager) {
    ASSERT_TRUE(x.startWindowManager()) << x.log();
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST_F(SaverDesktop, WindowManagersCloseIsSwallowed) {
    // Each close comes before a key the saver answers visibly, so once the
    // answer shows, the close has been handled.
    protect("petal");
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    std::vector<unsigned long> windows = x.windowsNamed("petal");
    ASSERT_EQ(windows.size(), 1u);
    x.closeWindow(windows[0]);
    openPrompt(petal);
    x.closeWindow(windows[0]);  // the prompt's turn
    ASSERT_EQ(x.key({"Escape"}), 0);
    waitForPromptGone(petal);
    EXPECT_TRUE(running(petal));
    // Only the right password ends it.
    openPrompt(petal);
    answer("petal");
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST_F(SaverDesktop, AltF4UnderAWindowManagerAsksForThePassword) {
    ASSERT_TRUE(x.startWindowManager()) << x.log();
    protect("petal");
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    // The Alt press is a key and opens the prompt; openbox turns the F4 into its close.
    ASSERT_EQ(x.key({"alt+F4"}), 0);
    waitForPrompt(petal);
    ASSERT_EQ(x.key({"alt+F4"}), 0);  // the close, now at the prompt
    // openbox sends the close when it comes to it: on a loaded machine that
    // could be after the wrong password below, and the close would take the
    // notice away before its Enter, which would then open a new prompt.
    ASSERT_TRUE(x.syncWindowManager());
    // A wrong password: the notice, then the saver runs on.
    answer("wrong");
    ASSERT_EQ(x.key({"Return"}), 0);
    waitForPromptGone(petal);
    EXPECT_TRUE(running(petal));
    openPrompt(petal);
    answer("petal");
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

// A protected saver under openbox, over another program's window that
// Alt+Tab would hand the keyboard to.
class SaverOverAnotherWindow : public SaverDesktop {
protected:
    void SetUp() override {
        SaverDesktop::SetUp();
        ASSERT_TRUE(x.startWindowManager()) << x.log();
        other =
            desktop_test::Process({"xmessage", "-geometry", "+0+0", "other"},
                                  desktop_test::Environment({"DISPLAY=" + x.name()}), (dir / "xmessage.log").string());
        ASSERT_TRUE(WaitUntil([&] { return !x.windowsNamed("xmessage").empty(); })) << x.log();
        protect("petal");
    }

    // The prompt shown, Alt+Tab leaves the keyboard with the saver, and the
    // password typed after it ends the saver.
    void altTabLeavesTheKeyboard(Petal& petal) {
        std::vector<unsigned long> saver = x.windowsNamed("petal");
        ASSERT_EQ(saver.size(), 1u);
        openPrompt(petal);
        ASSERT_EQ(x.key({"alt+Tab"}), 0);
        ASSERT_TRUE(x.syncWindowManager());
        EXPECT_EQ(x.focused(), saver[0]) << "another window has the keyboard";
        answer("petal");
        EXPECT_EQ(petal.process().waitExit(), 0) << "the password went elsewhere\n" << petal.log();
    }

    desktop_test::Process other;
};

TEST_F(SaverOverAnotherWindow, TheWindowManagersShortcutsGiveTheKeyboardToNoOtherWindow) {
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    // petal has taken the keyboard it was given at the start; openbox would
    // take Alt+Tab to hand the keyboard on.
    altTabLeavesTheKeyboard(petal);
}

TEST_F(SaverOverAnotherWindow, TakesTheKeyboardOnceAnotherProgramLetsItGo) {
    desktop_test::KeyboardHolder holder(x);
    ASSERT_TRUE(holder.hold());
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    const std::string refusal = "another program holds the keyboard";
    ASSERT_TRUE(WaitUntil([&] { return petal.log().find(refusal) != std::string::npos; })) << petal.log();
    holder.letGo();
    // Once petal has it, no other program can take it.
    ASSERT_TRUE(WaitUntil([&] {
        if (!holder.hold()) return true;
        holder.letGo();
        return false;
    })) << "petal never took the keyboard\n"
        << petal.log();
    altTabLeavesTheKeyboard(petal);
    const std::string log = petal.log();
    EXPECT_EQ(log.find(refusal), log.rfind(refusal)) << "the refusal was told more than once\n" << log;
}

TEST_F(SaverDesktop, AltWithLettersTypesNothingAtThePrompt) {
    protect("petal");
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    openPrompt(petal);
    // The password's letters with Alt held, then Enter: an empty entry, which is wrong.
    ASSERT_EQ(x.key({"alt+p", "alt+e", "alt+t", "alt+a", "alt+l", "Return"}), 0);
    ASSERT_EQ(x.key({"Return"}), 0);  // the notice
    waitForPromptGone(petal);
    EXPECT_TRUE(running(petal)) << "Alt with the letters typed the password";
}

TEST_F(SaverDesktop, ThePromptTypesFromTheKeysWithTheInputMethodOff) {
    // The prompt has the input method off, so SDL sends no text: every
    // character, shifted ones and punctuation among them, comes from its key.
    protect("p@ss:1.-/,X");
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    openPrompt(petal);
    answer("p@ss:1.-/,X");
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST_F(SaverDesktop, EndSignalsEndItAtAnyMoment) {
    enum class Moment { BeforeItCanTakeIt, AtStart, AtFirstPicture, WhilePromptOpen };
    struct Case {
        const char* name;
        int signal;
        Moment moment;
    };
    const Case cases[] = {
        // Held in the new process until it takes it: nothing may be lost before then.
        {"SIGTERM before petal can take it", SIGTERM, Moment::BeforeItCanTakeIt},
        {"SIGTERM as it starts", SIGTERM, Moment::AtStart},
        {"SIGTERM at the first picture", SIGTERM, Moment::AtFirstPicture},
        {"SIGINT at the first picture", SIGINT, Moment::AtFirstPicture},
        {"SIGTERM over the password prompt", SIGTERM, Moment::WhilePromptOpen},
    };
    protect("petal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several runs: a signal once went unnoticed in some of them.
        for (int run = 0; run < 3; ++run) {
            bool early = c.moment == Moment::BeforeItCanTakeIt || c.moment == Moment::AtStart;
            desktop_test::ProcessOptions options;
            options.holdEndSignals = c.moment == Moment::BeforeItCanTakeIt;
            Petal petal(x, dir, "/s", {}, options);
            if (!early) waitForPicture(petal);
            if (c.moment == Moment::WhilePromptOpen) openPrompt(petal);
            petal.process().signal(c.signal);
            std::optional<int> status = petal.process().waitExit();
            ASSERT_TRUE(status) << "still running after the signal\n" << petal.log();
            // Before its handler is in place a signal ends the process by itself.
            if (c.moment == Moment::AtStart && *status == kSignalled) continue;
            EXPECT_EQ(*status, 0) << petal.log();
        }
    }
}

// One petal a display: a configuration dialog open on one display keeps
// no saver from starting on another, and a second saver on the same
// display ends at once, saying why.
TEST_F(SaverDesktop, OnePetalADisplay) {
    petal_test::ScratchDir otherLogs;
    desktop_test::XServer other{otherLogs};
    ASSERT_TRUE(other.ok()) << other.log();
    Petal dialog(other, dir, "/c", {"SDL_AUDIODRIVER=none"});
    ASSERT_TRUE(WaitUntil([&] { return !other.windowsNamed("TORVA Engine").empty(); })) << dialog.log();
    Petal saver(x, dir, "/s");
    waitForPicture(saver);
    Petal second(x, dir, "/s");
    EXPECT_EQ(second.process().waitExit(), 0) << second.log();
    EXPECT_NE(second.log().find("petal: the saver does not start: another petal of yours runs on display " + x.name()),
              std::string::npos)
        << second.log();
    EXPECT_TRUE(running(saver)) << saver.log();
    EXPECT_TRUE(running(dialog)) << dialog.log();
    EXPECT_TRUE(allRed());
}

TEST(SaverDesktopScreen, FollowsTheScreensSizeAsItChanges) {
    // A picture as large as the screen can grow: the screen shows its
    // top-left part, as large as the screen is, every pixel where it belongs.
    petal_test::ScratchDir dir;
    desktop_test::XServer x{dir, 1024, 768};
    ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
    auto colour = [](int column, int row) {
        return static_cast<uint32_t>(((row & 0xFF) << 16) | ((column & 0xFF) << 8) | ((row >> 8) << 4) | (column >> 8));
    };
    dir.write("pics/BIG.BMP", petal_test::Bmp24(1024, 768, colour));
    dir.write("windows/CONTROL.INI", desktop_test::SaverIni({"BIG.BMP"}));
    // The saver's window covers the screen, and the screen shows the picture.
    auto shows = [&](int width, int height) {
        std::vector<unsigned long> saver = x.windowsNamed("petal");
        if (saver.size() != 1 || x.box(saver[0]) != desktop_test::Box{0, 0, width, height}) return false;
        desktop_test::Screenshot screen = x.grab();
        if (screen.width != width || screen.height != height) return false;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (screen.at(column, row) != colour(column, row)) return false;
        return true;
    };
    // Xvfb's one output, of the largest size, off leaves the screen free to
    // take any size up to it; SDL then tells the screen's size from X alone.
    ASSERT_EQ(x.run({"xrandr", "--output", "screen", "--off", "--fb", "800x600"}), 0);
    Petal petal(x, dir, "/s", {"SDL_VIDEO_X11_XRANDR=0"});
    ASSERT_TRUE(WaitUntil([&] { return shows(800, 600); })) << petal.log();
    for (const char* size : {"1024x768", "640x480", "1000x700"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(x.run({"xrandr", "--fb", size}), 0);
        const int width = std::atoi(size);
        const int height = std::atoi(std::strchr(size, 'x') + 1);
        ASSERT_TRUE(WaitUntil([&] { return shows(width, height); })) << petal.log();
    }
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST(SaverDesktopScreen, EveryRowOfATallScreenShowsWithAndWithoutThePrompt) {
    // The saver's window draws into memory the X server shows as it is;
    // with the prompt over it the screen is composed apart and reaches the
    // server through a strip of a few hundred rows, band after band. A
    // server that shares no memory takes both through the connection. Each
    // row shows where it belongs every way.
    for (bool sharedMemory : {true, false}) {
        SCOPED_TRACE(sharedMemory ? "shared memory" : "through the connection");
        petal_test::ScratchDir dir;
        desktop_test::XServer x{dir, 1600, 1400, sharedMemory};
        ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
        auto colour = [](int column, int row) {
            return static_cast<uint32_t>(((row & 0xFF) << 16) | ((row >> 8) << 8) | (column & 0xFF));
        };
        std::string encoded = "petal";
        EncodePassword(encoded.data());
        dir.write("pics/ROWS.BMP", petal_test::Bmp24(x.width(), x.height(), colour));
        dir.write("windows/CONTROL.INI",
                  desktop_test::SaverIni({"ROWS.BMP"}, true) + "[ScreenSaver]\r\nPassword=" + encoded + "\r\n");
        Petal petal(x, dir, "/s");
        // Rows of the picture that show as they are, from..to.
        auto shown = [&](int from, int to) {
            desktop_test::Screenshot screen = x.grab();
            for (int row = from; row < to; ++row)
                for (int column = 0; column < screen.width; ++column)
                    if (screen.at(column, row) != colour(column, row)) return false;
            return true;
        };
        ASSERT_TRUE(WaitUntil([&] { return shown(0, x.height()); })) << petal.log();
        // The prompt, in the middle, leaves the rows far above and below it.
        ASSERT_EQ(x.key({"x"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return !shown(0, x.height()); })) << petal.log();
        EXPECT_TRUE(shown(0, 400));
        EXPECT_TRUE(shown(1000, x.height()));
        ASSERT_EQ(x.xdotool("type", {"petal"}), 0);
        ASSERT_EQ(x.key({"Return"}), 0);
        EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
    }
}

}  // namespace
