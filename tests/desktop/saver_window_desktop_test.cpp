// Nothing another program does to a protected saver's window hides it:
// unmapped, iconified, covered or destroyed, the saver comes back over the
// whole screen with the keyboard and the pointer, the keys typed then reach
// no other window, and only the right password ends it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/desktop/saver_fixture.h"

using desktop_test::KeyRecorder;
using desktop_test::Petal;
using desktop_test::SaverDesktop;
using desktop_test::WaitUntil;

namespace {

constexpr uint32_t kBlue = 0x0000FF;

enum class Hiding { Unmap, Iconify, Cover, Destroy };

struct Case {
    const char* name;
    Hiding hiding;
    bool windowManager;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HiddenSaver : public SaverDesktop, public ::testing::WithParamInterface<Case> {};

TEST_P(HiddenSaver, ComesBackWithTheInputAndOnlyTheRightPasswordEndsIt) {
    if (GetParam().windowManager) { ASSERT_TRUE(x.startWindowManager()) << x.log(); }
    x.setRootColour(kBlue);
    protect("petal");
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    std::vector<unsigned long> windows = x.windowsNamed("petal");
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return x.inputHeld(); })) << petal.log();

    const std::string saver = std::to_string(windows[0]);
    switch (GetParam().hiding) {
        case Hiding::Unmap: ASSERT_EQ(x.xdotool("windowunmap", {saver}), 0); break;
        case Hiding::Iconify: ASSERT_EQ(x.xdotool("windowminimize", {saver}), 0); break;
        case Hiding::Cover: break;                                                     // the recorder's window is all
        case Hiding::Destroy: ASSERT_EQ(x.xdotool("windowclose", {saver}), 0); break;  // XDestroyWindow
    }
    // Another program's window over the screen, with the keyboard's focus:
    // the keys go there unless the saver holds them.
    KeyRecorder recorder(x, kBlue);
    recorder.show();
    ASSERT_TRUE(WaitUntil([&] { return allRed(); })) << "the saver did not come back over the screen\n" << petal.log();
    EXPECT_EQ(x.windowsNamed("petal").size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return x.inputHeld(); })) << "the saver did not take the input back\n" << petal.log();
    EXPECT_TRUE(running(petal)) << petal.log();

    // A wrong password keeps it running; the right one ends it.
    openPrompt(petal);
    answer("wrong");
    ASSERT_EQ(x.key({"Return"}), 0);  // the notice
    waitForPromptGone(petal);
    EXPECT_TRUE(running(petal)) << petal.log();
    openPrompt(petal);
    answer("petal");
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
    EXPECT_EQ(recorder.keysReceived(), 0) << "keys reached another program's window";
}

INSTANTIATE_TEST_SUITE_P(Hidings, HiddenSaver,
                         ::testing::Values(Case{"Unmapped", Hiding::Unmap, true},
                                           Case{"UnmappedWithoutAWindowManager", Hiding::Unmap, false},
                                           Case{"Iconified", Hiding::Iconify, true},
                                           Case{"Covered", Hiding::Cover, true},
                                           Case{"Destroyed", Hiding::Destroy, true},
                                           Case{"DestroyedWithoutAWindowManager", Hiding::Destroy, false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
