// The saver on a real X server: it covers the screen, and input ends it.
#include <gtest/gtest.h>

#include "tests/desktop/desktop.h"

using desktop_test::Petal;
using desktop_test::WaitUntil;
using desktop_test::XServer;

namespace {

constexpr uint32_t kRed = 0xFF0000;

class SaverDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
        dir.write("pics/RED.BMP", petal_test::Bmp24(x.width(), x.height(), [](int, int) { return kRed; }));
        dir.write("windows/CONTROL.INI", desktop_test::SaverIni({"RED.BMP"}));
    }

    // Waits until the saver's first picture fills the whole screen.
    void waitForPicture(Petal& petal) {
        ASSERT_TRUE(WaitUntil([&] { return x.grab().count(kRed) == static_cast<size_t>(x.width() * x.height()); }))
            << petal.log() << "red pixels: " << x.grab().count(kRed) << " at 0,0: " << std::hex << x.pixel(0, 0)
            << " centre: " << x.pixel(x.width() / 2, x.height() / 2);
    }

    petal_test::ScratchDir dir;
    XServer x{dir};
};

TEST_F(SaverDesktop, CoversTheScreenAndAKeyEndsIt) {
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    EXPECT_FALSE(petal.process().waitExit(0)) << "the saver ended by itself";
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

}  // namespace
