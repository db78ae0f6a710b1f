// Auto mode end to end: each change's effect is told from the screen at the
// change's first tick, and the next change is looked for exactly where that
// effect's length puts it, so a wrong length shows as an unknown screen.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/support/sim.h"

using petal_test::Bmp24;
using petal_test::ReadSnapshot;
using petal_test::RunSim;
using petal_test::ScratchDir;
using petal_test::Snapshot;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

// Ticks a change of each effect lasts.
const std::map<int, int> kTicks = {{301, 16}, {302, 16}, {303, 160}, {304, 16}, {305, 2}};

// The effect whose first step leaves this screen on 160 x 120, the old
// picture being `old`; 0 when the screen fits none.
int EffectAtFirstStep(const Snapshot& s, uint32_t old) {
    auto black = [&](int x, int y) { return s.at(x, y) == kBlack; };
    auto kept = [&](int x, int y) { return s.at(x, y) == old; };
    if (black(80, 60) && black(0, 0) && black(150, 115)) return 305;  // all colour
    if (black(150, 60) && kept(80, 60) && kept(0, 0)) return 304;     // a band at the right edge
    if (black(0, 0) && black(80, 11) && kept(80, 5)) return 301;      // the top and bottom row of every strip
    if (black(0, 0) && black(80, 6) && kept(80, 11)) return 302;      // the top and bottom 7 rows
    if (black(150, 115) && kept(150, 60) && kept(0, 0)) return 303;   // the bottom row's right column
    return 0;
}

TEST(AutoMode, EveryChangeIsOneOfTheFiveAndNeverTheSameTwiceInARow) {
    ScratchDir dir;
    dir.write("pics/A.BMP", Bmp24(160, 120, [](int, int) { return kRed; }));
    dir.write("pics/B.BMP", Bmp24(160, 120, [](int, int) { return kGreen; }));
    dir.write("windows/CONTROL.INI",
              "[Screen Saver.ペタリナ]\r\n待ち時間=0\r\nおまかせモード=1\r\n総数=2\r\n"
              "組み合わせ1=D:\\A.BMP,スタンダード\r\n組み合わせ2=D:\\B.BMP,スタンダード\r\n");
    std::vector<int> effects;
    std::vector<int> starts{100};  // the tick each change starts in
    std::string script;
    for (int change = 0; change < 8; ++change) {
        int start = starts.back();
        std::string shot = (dir / ("c" + std::to_string(change) + ".bmp")).string();
        script += std::to_string(start * 100) + " snapshot " + shot + "\n";
        RunSim(dir,
               {"--screen", "160x120", "--windir", (dir / "windows").string(), "--drive",
                "D=" + (dir / "pics").string(), "--until", std::to_string(start * 100 + 100)},
               script, "/s");
        int effect = EffectAtFirstStep(ReadSnapshot(shot), change % 2 == 0 ? kRed : kGreen);
        ASSERT_NE(effect, 0) << "change " << change << " at tick " << start << " shows no effect's first step";
        if (!effects.empty()) { EXPECT_NE(effect, effects.back()) << "change " << change; }
        effects.push_back(effect);
        // The change ends in its last tick; the next starts 100 ticks after that.
        starts.push_back(start + kTicks.at(effect) - 1 + 100);
    }
    // The headless host's fixed date seeds the same choices every run; these
    // eight changes bring all five effects, the Staircase wipe's 160 ticks among them.
    EXPECT_EQ(std::set<int>(effects.begin(), effects.end()).size(), 5u);
}

}  // namespace
