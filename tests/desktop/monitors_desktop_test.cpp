// The saver on a real X server of several monitors: one window covers them
// all, and each monitor shows the picture centred on it, before and after a
// change; a monitor that mirrors a part of another shows that one's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/desktop.h"

using desktop_test::Petal;
using desktop_test::Screenshot;
using desktop_test::WaitUntil;
using desktop_test::XServer;

namespace {

constexpr uint32_t kBlack = 0, kRed = 0xFF0000, kGreen = 0x00FF00;

struct Area {
    int x, y, width, height;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct Picture {
    const char* name;
    int width, height;
    uint32_t colour;
};

const Picture kFirst{"A.BMP", 800, 600, kRed};
const Picture kSecond{"B.BMP", 640, 480, kGreen};

// How many pixels differ from the picture centred on each monitor on black.
size_t Wrong(const Screenshot& shot, const std::vector<Area>& monitors, const Picture& p) {
    size_t wrong = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            uint32_t expected = kBlack;
            for (const Area& m : monitors) {
                const Area placed{m.x + (m.width - p.width) / 2, m.y + (m.height - p.height) / 2, p.width, p.height};
                if (m.contains(x, y)) expected = placed.contains(x, y) ? p.colour : kBlack;
            }
            wrong += shot.at(x, y) != expected;
        }
    }
    return wrong;
}

class SaverOnMonitors : public ::testing::Test {
protected:
    void showPictures() {
        for (const Picture& p : {kFirst, kSecond})
            dir.write(std::string("pics/") + p.name,
                      petal_test::Bmp24(p.width, p.height, [&](int, int) { return p.colour; }));
        dir.write("windows/CONTROL.INI", desktop_test::SaverIni({kFirst.name, kSecond.name}));
    }

    // Waits until the screen shows the picture on each monitor.
    void waitFor(const XServer& x, Petal& petal, const std::vector<Area>& monitors, const Picture& p) {
        size_t wrong = 0;
        EXPECT_TRUE(WaitUntil([&] { return (wrong = Wrong(x.grab(), monitors, p)) == 0; }))
            << petal.log() << p.name << ": " << wrong << " pixels wrong";
    }

    petal_test::ScratchDir dir;
};

TEST_F(SaverOnMonitors, ThePictureIsCentredOnEachThroughAChange) {
    // One screen of 3200 x 1080 with RandR's monitors on it, side by side, as
    // a desktop of two displays is: 1920 x 1080, and 1280 x 1024 right of it.
    XServer x(dir, 3200, 1080);
    ASSERT_TRUE(x.ok()) << x.log();
    ASSERT_EQ(x.run({"xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"}), 0);
    ASSERT_EQ(x.run({"xrandr", "--setmonitor", "right", "1280/338x1024/270+1920+0", "none"}), 0);
    const std::vector<Area> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    showPictures();
    Petal petal(x, dir, "/s");
    waitFor(x, petal, monitors, kFirst);
    // Ten seconds after the start the Standard change brings the next picture.
    waitFor(x, petal, monitors, kSecond);
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

TEST_F(SaverOnMonitors, AMonitorInsideAnotherShowsThatOnesPicture) {
    // Xvfb's Xinerama lays its screens over each other from the top left: the
    // smaller shows a part of the larger, as a mirrored display does.
    XServer x(dir, 1920, 1080, true, {"+xinerama", "-screen", "1", "1280x1024x24"});
    ASSERT_TRUE(x.ok()) << x.log();
    showPictures();
    Petal petal(x, dir, "/s");
    waitFor(x, petal, {{0, 0, 1920, 1080}}, kFirst);
    ASSERT_EQ(x.key({"x"}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << petal.log();
}

}  // namespace
