// The configuration dialogs on a display of small pixels: drawn at twice
// their size, each pixel a square of four, with clicks, caption drags and
// the window manager's moves mapped back to the dialog's own pixels; the
// saver, which draws the screen's own pixels, drawn as it is.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/config_fixture.h"

using desktop_test::Box;
using desktop_test::Petal;
using desktop_test::Screenshot;
using desktop_test::WaitUntil;
using desktop_test::XServer;

namespace {

using desktop_test::kCaptionHeight;
using desktop_test::kFrame;
using desktop_test::kMainHeight;
using desktop_test::kMainWidth;
using desktop_test::kRoot;
using desktop_test::kTitle;

// Writes the X resources, as a desktop's settings do.
void SetResources(const XServer& x, const petal_test::ScratchDir& dir, const std::string& resources) {
    dir.write("Xresources", resources);
    ASSERT_EQ(x.run({"xrdb", "-merge", (dir / "Xresources").string()}), 0);
}

class LargeScreen : public desktop_test::ConfigDesktopBase {
protected:
    LargeScreen() : ConfigDesktopBase(1600, 1000) {}

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << x.log();
        x.setRootColour(kRoot);
        ASSERT_TRUE(x.startWindowManager()) << x.log();
        dir.write("windows/CONTROL.INI", ini);
        SetResources(x, dir, "Xft.dpi: 192\n");
    }

    // The middle of the doubled place of a point of the main dialog's client area.
    void clickClient(const Box& b, int clientX, int clientY) {
        ASSERT_EQ(x.xdotool("mousemove", {std::to_string(b.x + 2 * (kFrame + clientX) + 1),
                                          std::to_string(b.y + 2 * (kCaptionHeight + kFrame + clientY) + 1)}),
                  0);
        ASSERT_EQ(x.xdotool("click", {"1"}), 0);
    }

    // The change-password button's doubled place opens its dialog, and Escape closes it.
    void openAndCloseTheChangePasswordDialog(const Box& from) {
        clickClient(from, 426, 202);
        unsigned long dialog = 0;
        waitForDialog(&dialog);
        ASSERT_FALSE(HasFatalFailure());
        std::optional<Box> b = x.box(dialog);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width % 2, 0);
        EXPECT_EQ(b->height % 2, 0);
        ASSERT_EQ(x.key({"Escape"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return mainAlone(); }));
    }
};

TEST_F(LargeScreen, TheDialogIsDrawnTwiceItsSizeAndItsControlsWorkAtTheirDoubledPlaces) {
    openMain(2 * kMainWidth, 2 * kMainHeight);
    ASSERT_FALSE(HasFatalFailure());
    // The same dialog on the headless host of half the screen: every pixel
    // of it a square of four here, in the middle of the screen as there.
    petal_test::ScratchDir sim;
    sim.write("windows/CONTROL.INI", ini);
    petal_test::RunSim(sim, {"--screen", "800x500", "--no-sound"},
                       "1000 snapshot " + (sim / "main.bmp").string() + "\n", "/c");
    const petal_test::Snapshot headless = petal_test::ReadSnapshot(sim / "main.bmp");
    ASSERT_EQ(headless.width, 800);
    EXPECT_EQ(mainBox.x, 2 * ((800 - kMainWidth) / 2));
    EXPECT_EQ(mainBox.y, 2 * ((500 - kMainHeight) / 2));
    size_t wrong = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const Screenshot shot = x.grab();
        wrong = 0;
        for (int y = mainBox.y; y < mainBox.y + mainBox.height; ++y)
            for (int x0 = mainBox.x; x0 < mainBox.x + mainBox.width; ++x0)
                wrong += shot.at(x0, y) != headless.at(x0 / 2, y / 2);
        return wrong == 0;
    })) << wrong
        << " pixels are not the headless dialog's doubled";
    openAndCloseTheChangePasswordDialog(mainBox);
    ASSERT_FALSE(HasFatalFailure());

    // A caption drag moves the window by as much as the pointer moved.
    const Box from = mainBox;
    ASSERT_EQ(x.xdotool("mousemove", {std::to_string(from.x + 400), std::to_string(from.y + 20)}), 0);
    ASSERT_EQ(x.xdotool("mousedown", {"1"}), 0);
    ASSERT_EQ(x.xdotool("mousemove", {std::to_string(from.x + 600), std::to_string(from.y + 180)}), 0);
    const Box dragged{from.x + 200, from.y + 160, from.width, from.height};
    EXPECT_TRUE(WaitUntil([&] { return x.box(main) == dragged; })) << "the window did not follow the pointer";
    ASSERT_EQ(x.xdotool("mouseup", {"1"}), 0);

    // The window manager moves it to a place between two of the dialog's
    // pixels: it stays there, and its controls work where they now are.
    ASSERT_EQ(x.xdotool("windowmove", {std::to_string(main), "301", "201"}), 0);
    const Box moved{301, 201, from.width, from.height};
    ASSERT_TRUE(WaitUntil([&] { return x.box(main) == moved; })) << "the window manager did not move it";
    openAndCloseTheChangePasswordDialog(moved);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(x.box(main), moved) << "petal moved the window back";
    // Cancel's doubled place.
    clickClient(moved, 490, 56);
    expectCancelled();
}

TEST_F(LargeScreen, PetalScaleSaysTheFactorAndASettingOfNeitherIsSaid) {
    struct Case {
        const char* setting;
        int factor;
        bool said;
    };
    const Case cases[] = {
        {"PETAL_SCALE=1", 1, false},  // none, whatever the display
        {"PETAL_SCALE=2", 2, false},
        {"PETAL_SCALE=3", 2, true},  // said, and Xft.dpi decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        openMain(c.factor * kMainWidth, c.factor * kMainHeight, {c.setting});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(x.key({"Escape"}), 0);
        expectCancelled();
        EXPECT_EQ(petal->log().find("PETAL_SCALE=3") != std::string::npos, c.said) << petal->log();
    }
    // Without Xft.dpi a display of small pixels at 96 dots an inch draws them as they are.
    ASSERT_EQ(x.run({"xrdb", "-remove"}), 0);
    openMain(kMainWidth, kMainHeight);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"Escape"}), 0);
    expectCancelled();
}

TEST(LargeScreenBySize, AScreenOf192DotsAnInchDrawsThemTwiceTheirSize) {
    // No Xft.dpi: the screen's size in millimetres tells.
    petal_test::ScratchDir dir;
    XServer x(dir, 1600, 1000, true, {"-dpi", "192"});
    ASSERT_TRUE(x.ok()) << x.log();
    dir.write("windows/CONTROL.INI", desktop_test::SaverIni({"RED.BMP"}));
    Petal petal(x, dir, "/c", {"SDL_AUDIODRIVER=none"});
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<unsigned long> w = x.windowsNamed(kTitle);
        std::optional<Box> b = w.size() == 1 ? x.box(w[0]) : std::nullopt;
        return b && b->width == 2 * kMainWidth && b->height == 2 * kMainHeight;
    })) << petal.log();
    ASSERT_EQ(x.key({"Escape"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 1) << petal.log();
}

TEST(LargeScreenSaver, TheSaverDrawsTheScreensOwnPixels) {
    petal_test::ScratchDir dir;
    XServer x(dir, 800, 600);
    ASSERT_TRUE(x.ok()) << x.log();
    SetResources(x, dir, "Xft.dpi: 192\n");
    // A picture of the screen's size, with a white pixel at its bottom right:
    // drawn larger, it would not show.
    dir.write("pics/RED.BMP", petal_test::Bmp24(800, 600, [](int px, int py) {
                  return px == 799 && py == 599 ? 0xFFFFFFu : 0xFF0000u;
              }));
    dir.write("windows/CONTROL.INI", desktop_test::SaverIni({"RED.BMP"}));
    Petal petal(x, dir, "/s");
    EXPECT_TRUE(WaitUntil([&] {
        const Screenshot s = x.grab();
        return s.count(0xFF0000) == 800u * 600u - 1 && s.at(799, 599) == 0xFFFFFFu;
    })) << petal.log();
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

}  // namespace
