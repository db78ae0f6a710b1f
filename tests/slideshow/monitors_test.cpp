// The saver on a screen of two monitors, through petal-sim: each monitor
// shows the picture centred (or cut) on it, every change turns each monitor
// wholly to the transition colour at its midpoint and ends with the next
// picture placed on each, what no monitor shows stays black, and the password
// prompt opens on the monitor that holds the pointer.
#include <gtest/gtest.h>

#include <algorithm>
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
    {"A.BMP", 400, 300, 0xFF0000, "ブラインドワイプ"}, {"B.BMP", 301, 201, 0x00FF00, "ウィンクワイプ"},
    {"C.BMP", 800, 500, 0x0000FF, "階段状ワイプ"},     {"D.BMP", 640, 350, 0xFFFF00, "スクロール"},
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
    // and 100 after the end of the one before; its midpoint and last ticks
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
        start += ticks - 1 + 100;
    }
    std::string script;
    for (const Check& c : checks)
        script += std::to_string(c.tick * 100) + " snapshot " +
                  (dir / ("s" + std::to_string(c.tick) + ".bmp")).string() + "\n";
    auto r = RunSim(dir,
                    {"--windir", (dir / "windows").string(), "--drive", "D=" + (dir / "pics").string(), "--screen",
                     "1600x600", "--monitor", "0,0,1000x600", "--monitor", "1000,100,600x400"},
                    script, "/s");
    EXPECT_EQ(r.exitCode, 124) << r.err;
    for (const Check& c : checks) {
        const std::string when =
            (c.picture ? std::string(c.picture->name) + " at tick " : "all white at tick ") + std::to_string(c.tick);
        ExpectScreen(ReadSnapshot(dir / ("s" + std::to_string(c.tick) + ".bmp")), c.picture, when);
    }
}

// The box around the white pixels of a snapshot: all that is white of a
// dialog's face or a notice's frame and text.
Area WhiteBox(const Snapshot& shot) {
    int left = shot.width, top = shot.height, right = 0, bottom = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == kWhite) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return {left, top, right - left, bottom - top};
}

bool Within(const Area& inner, const Area& outer) {
    return inner.width > 0 && outer.contains(inner.x, inner.y) &&
           outer.contains(inner.x + inner.width - 1, inner.y + inner.height - 1);
}

std::string Describe(const Area& a) {
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

const std::vector<std::string> kTwoMonitors = {"--screen",     "1600x600",  "--monitor",
                                               "0,0,1000x600", "--monitor", "1000,100,600x400"};

TEST(SlideShowOnMonitors, ThePromptOpensOnThePointersMonitor) {
    // The 358 x 148 prompt, centred on the right monitor, over a red picture.
    const Area prompt{1000 + (600 - 358) / 2, 100 + (400 - 148) / 2, 358, 148};
    ScratchDir dir;
    dir.write("pics/RED.BMP", Bmp24(600, 400, [](int, int) { return 0xFF0000u; }));
    dir.write("windows/CONTROL.INI",
              "[Screen Saver.ペタリナ]\r\n総数=1\r\n組み合わせ1=D:\\RED.BMP,スタンダード\r\n"
              "PWProtected=1\r\n");
    std::vector<std::string> options = kTwoMonitors;
    options.insert(options.end(), {"--drive", "D=" + (dir / "pics").string(), "--cursor", "1300,300"});
    auto r = RunSim(dir, options, "500 key A\n600 snapshot " + (dir / "prompt.bmp").string() + "\n", "/s");
    EXPECT_EQ(r.exitCode, 124) << r.err;
    // Its white: the face inside the 4-pixel frame, and above it the title's
    // letters, from the third row of the 20-pixel caption down.
    const Area face = WhiteBox(ReadSnapshot(dir / "prompt.bmp"));
    EXPECT_EQ(Describe(face), Describe({prompt.x + 4, prompt.y + 4 + 3, prompt.width - 8, prompt.height - 4 - 3 - 4}));
}

TEST(SlideShowOnMonitors, ANoticeKeepsToTheLargestMonitor) {
    // The notice of an empty list, first in the middle, then wherever it wanders.
    ScratchDir dir;
    dir.write("windows/CONTROL.INI", "[Screen Saver.ペタリナ]\r\n");
    std::string script;
    for (int t = 500; t <= 60500; t += 5000)
        script += std::to_string(t) + " snapshot " + (dir / ("n" + std::to_string(t) + ".bmp")).string() + "\n";
    auto r = RunSim(dir, kTwoMonitors, script, "/s");
    EXPECT_EQ(r.exitCode, 124) << r.err;
    std::vector<std::string> places;
    for (int t = 500; t <= 60500; t += 5000) {
        const Area notice = WhiteBox(ReadSnapshot(dir / ("n" + std::to_string(t) + ".bmp")));
        EXPECT_TRUE(Within(notice, kMonitors[0])) << "at " << t << " ms: " << Describe(notice);
        places.push_back(Describe(notice));
    }
    const Area first = WhiteBox(ReadSnapshot(dir / "n500.bmp"));
    EXPECT_EQ(first.x + first.width / 2, 500);
    EXPECT_EQ(first.y + first.height / 2, 300);
    // The same notice, moved to a place of its own every five seconds.
    for (int t = 5500; t <= 60500; t += 5000) {
        const Area notice = WhiteBox(ReadSnapshot(dir / ("n" + std::to_string(t) + ".bmp")));
        EXPECT_EQ(notice.width, first.width) << "at " << t << " ms";
        EXPECT_EQ(notice.height, first.height) << "at " << t << " ms";
    }
    const size_t snapshots = places.size();
    std::sort(places.begin(), places.end());
    EXPECT_EQ(static_cast<size_t>(std::unique(places.begin(), places.end()) - places.begin()), snapshots)
        << "the notice stayed where it was";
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
