// petal lets the display sleep: while it runs, in either mode, the X server's
// own screen saver still starts once no input has come for its timeout.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/desktop/saver_fixture.h"
// After the tests' headers: Xlib's macros (None, Bool ...) would break them.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

using desktop_test::Petal;
using desktop_test::SaverDesktop;
using desktop_test::WaitUntil;

namespace {

constexpr const char* kDialogTitle = "TORVA Engine";

class DisplaySleep : public SaverDesktop {
protected:
    void SetUp() override {
        SaverDesktop::SetUp();
        display_ = XOpenDisplay(x.name().c_str());
        ASSERT_NE(display_, nullptr);
        int event = 0;
        int error = 0;
        ASSERT_TRUE(XScreenSaverQueryExtension(display_, &event, &error)) << "the server has no MIT-SCREEN-SAVER";
        // As `xset s 3 0`: the server's saver starts after 3 s without input.
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
        XSetScreenSaver(display_, 3, 0, blanking, exposures);
        XSync(display_, False);
    }

    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    // Input as far as the server's saver is concerned: its timer starts again.
    void input() {
        XResetScreenSaver(display_);
        XSync(display_, False);
    }

    bool serverSaverOn() {
        XScreenSaverInfo info{};
        return XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info) && info.state == ScreenSaverOn;
    }

    Display* display_ = nullptr;
};

TEST_F(DisplaySleep, TheServersSaverStartsWhilePetalRuns) {
    struct Case {
        const char* commandLine;
        const char* shows;
    };
    const Case cases[] = {{"/s", "the picture over the screen"}, {"/c", "the configuration dialog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        input();
        Petal petal(x, dir, c.commandLine, {"SDL_AUDIODRIVER=none"});
        ASSERT_TRUE(WaitUntil([&] {
            return c.commandLine[1] == 's' ? allRed() : !x.windowsNamed(kDialogTitle).empty();
        })) << "petal never showed "
            << c.shows << "\n"
            << petal.log();
        input();
        ASSERT_FALSE(serverSaverOn());
        EXPECT_TRUE(WaitUntil([&] { return serverSaverOn(); })) << "the server's saver never started\n" << petal.log();
        EXPECT_TRUE(running(petal)) << petal.log();
        petal.process().signal(SIGTERM);
        EXPECT_TRUE(petal.process().waitExit()) << petal.log();
    }
}

}  // namespace
