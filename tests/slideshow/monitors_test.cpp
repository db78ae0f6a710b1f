// The slide show on a screen of two monitors, through petal-sim: each
// monitor shows the picture centred (or cut) on it, every change turns each
// monitor wholly to the transition colour at its midpoint and ends with the
// next picture placed on each, and what no monitor shows stays black.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sim.h"

using petal_test::Bmp24;
using petal_test::ReadSnapshot;
using petal_test::RunSim;
using petal_test::ScratchDir;
using petal_test::Snapshot;

namespace {

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF;

struct Area {
    int x, y, width, height;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// A screen of 1600 x 600: a monitor of 1000 x 600 and, right of it, one of
// 600 x 400 a hundred rows down; above and below that one no monitor shows.
constexpr int kWidth = 1600, kHeight = 600;
const std::vector<Area> kMonitors = {{0, 0, 1000, 600}, {1000, 100, 600, 400}};

struct Picture {
    const char* name;
    int width, height;
    uint32_t colour;
    const char* effect;  // of the change that takes it off the screen
};

// One change with each effect, through white; the third picture is larger
// than the right monitor, which shows its top-left part.
const Picture kPictures[] = {
    {"A.BMP", 400, 300, 0xFF0000, "ブラインドワイプ"},
    {"B.BMP", 301, 201, 0x00FF00, "ウィンクワイプ"},
    {"C.BMP", 800, 500, 0x0000FF, "階段状ワイプ"},
    {"D.BMP", 640, 350, 0xFFFF00, "スクロール"},
    {"E.BMP", 100, 37, 0xFF00FF, "スタンダード"},
};

// What the screen shows with the picture on every monitor, or with every
// monitor in the colour.
uint32_t Expected(int x, int y, const Picture* picture, uint32_t colour) {
    for (const Area& m : kMonitors) {
        if (!m.contains(x, y)) continue;
        if (!picture) return colour;
        const int left = picture->width < m.width ? m.x + (m.width - picture->width) / 2 : m.x;
        const int top = picture->height < m.height ? m.y + (m.height - picture->height) / 2 : m.y;
        return Area{left, top, picture->width, picture->height}.contains(x, y) ? picture->colour : kBlack;
    }
    return kBlack;
}

void ExpectScreen(const Snapshot& shot, const Picture* picture, const std::string& when) {
    ASSERT_EQ(shot.width, kWidth) << when;
    ASSERT_EQ(shot.height, kHeight) << when;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (shot.at(x, y) != Expected(x, y, picture, kWhite)) {
                ADD_FAILURE() << when << ": pixel " << x << "," << y << " is " << std::hex << shot.at(x, y)
                              << ", expected " << Expected(x, y, picture, kWhite);
                return;
            }
}

TEST(SlideShowOnMonitors, EveryChangeIsDrawnOnEachMonitor) {
    ScratchDir dir;
    std::string ini = "[Screen Saver.ペタリナ]\r\n待ち時間=0\r\n切替色が黒=0\r\n総数=5\r\n";
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const Picture& p = kPictures[i];
        dir.write(std::string("pics/") + p.name, Bmp24(p.width, p.height, [&](int, int) { return p.colour; }));
        ini += "組み合わせ" + std::to_string(i + 1) + "=D:\\" + p.name + "," + p.effect + "\r\n";
    }
    dir.write("windows/CONTROL.INI", ini);
    // Tick n falls at n x 100 ms. A change starts 100 ticks after the start,
    // and 200 after the end of the one before; its midpoint and last ticks
    // follow from its steps: 16 (the midpoint the 8th), the Staircase wipe's
    // 160 (the 80th), the Standard's 2 (the first).
    struct Check {
        int tick;
        const Picture* picture;  // none: the midpoint, all colour
    };
    std::vector<Check> checks = {{5, &kPictures[0]}};
    int start = 100;
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const std::string effect = kPictures[i].effect;
        const int ticks = effect == "階段状ワイプ" ? 160 : effect == "スタンダード" ? 2 : 16;
        const int midpoint = effect == "階段状ワイプ" ? 79 : effect == "スタンダード" ? 0 : 7;
        checks.push_back({start + midpoint, nullptr});
        checks.push_back({start + ticks - 1, &kPictures[(i + 1) % std::size(kPictures)]});
        start += ticks - 1 + 200;
    }
    std::string script;
    for (const Check& c : checks)
        script += std::to_string(c.tick * 100) + " snapshot " + (dir / ("s" + std::to_string(c.tick) + ".bmp")).string() + "\n";
    auto r = RunSim(dir,
                    {"--windir", (dir / "windows").string(), "--drive", "D=" + (dir / "pics").string(), "--screen",
                     "1600x600", "--monitor", "0,0,1000x600", "--monitor", "1000,100,600x400"},
                    script, "/s");
    EXPECT_EQ(r.exitCode, 124) << r.err;
    for (const Check& c : checks) {
        const std::string when = (c.picture ? std::string(c.picture->name) + " at tick " : "all white at tick ") +
                                 std::to_string(c.tick);
        ExpectScreen(ReadSnapshot(dir / ("s" + std::to_string(c.tick) + ".bmp")), c.picture, when);
    }
}

TEST(SlideShowOnMonitors, AMonitorOutsideTheScreenIsRefused) {
    ScratchDir dir;
    for (const char* monitor : {"0,0,641x480", "100,100,0x10", "1,2", "a,0,10x10"}) {
        auto r = RunSim(dir, {"--monitor", monitor}, "", "/s");
        EXPECT_EQ(r.exitCode, 2) << monitor;
        EXPECT_NE(r.err.find("--monitor X,Y,WxH"), std::string::npos) << monitor << ": " << r.err;
    }
}

}  // namespace
