// Blind wipe by rows: the strip table, bands of d rows closing each strip
// from both its edges, then opening from its middle, and the remainder strip
// below the ten drawn only at the first and the last step.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

struct BlindCase {
    int width, height;
    int s;          // strip height
    int q;          // band rows a step
    int remainder;  // first row below the ten strips
};

const BlindCase kCases[] = {
    {640, 480, 48, 3, 480},
    {640, 350, 34, 3, 340},   // 35 made even; 10 rows over
    {1024, 768, 76, 5, 760},  // 16 does not divide 76; 8 rows over
    {640, 600, 60, 4, 600},   // the bands of a strip overlap at the midpoint
};

TEST(BlindWipe, StripTable) {
    for (const BlindCase& c : kCases) {
        SCOPED_TRACE(c.height);
        Stage stage(c.width, c.height);
        MonitorChange& monitor = stage.monitor(0);
        BuildBlindStrips(monitor);
        const BlindStrip* table = monitor.blindStrips;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(table[i].top, c.s * i);
            EXPECT_EQ(table[i].bottom, c.s * (i + 1));
            EXPECT_EQ(table[i].height, c.s);
            EXPECT_EQ(table[i].middle, c.s * i + c.s / 2);
            EXPECT_EQ(table[i].upperStart, c.s * i);
        }
        const BlindStrip& rest = table[10];
        const bool over = c.remainder < c.height;
        EXPECT_EQ(rest.top, over ? c.remainder : 0);
        EXPECT_EQ(rest.bottom, over ? c.height : 0);
        EXPECT_EQ(rest.height, c.height - c.remainder);
    }
}

TEST(BlindWipe, RowsOfEveryStep) {
    LentColour black(true);
    for (const BlindCase& c : kCases) {
        Stage stage(c.width, c.height);
        const int W = c.width, H = c.height, s = c.s, q = c.q;
        RunAgainstModel(stage, kEffectBlindWipe, kBlack, [&](int, WORD k, WORD) {
            std::vector<Draw> draws;
            const bool cover = k <= 7;
            const int d = cover ? q * (k + 1) : q * (k - 7);
            for (int i = 0; i < 10; ++i) {
                if (cover) {
                    draws.push_back({Rows(s * i, s * i + d, W), From::Colour});
                    draws.push_back({Rows(s * (i + 1) - d, s * (i + 1), W), From::Colour});
                } else {
                    const int middle = s * i + s / 2;
                    draws.push_back({Rows(middle - d, middle + d, W), From::Next});
                }
            }
            if (k == 0) draws.push_back({Rows(c.remainder, H, W), From::Colour});
            if (k == 15) draws.push_back({Rows(c.remainder, H, W), From::Next});
            return draws;
        });
    }
}

}  // namespace
