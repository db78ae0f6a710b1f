// Wink wipe by rows: the eyelid bands of h rows closing in from both edges,
// the midpoint step reaching e rows either side of the middle row m, and the
// reveal opening from m outwards.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

struct WinkCase {
    int width, height;
    int h, m, e;  // band height, middle row, reach of the midpoint step
};

const WinkCase kCases[] = {
    {640, 480, 30, 240, 240},
    {640, 350, 21, 175, 169},  // 16 does not divide the height
    {1024, 768, 48, 384, 384},
};

TEST(WinkWipe, RowsOfEveryStep) {
    LentColour black(true);
    for (const WinkCase& c : kCases) {
        Stage stage(c.width, c.height);
        const int W = c.width, H = c.height, h = c.h, m = c.m;
        RunAgainstModel(stage, kEffectWinkWipe, kBlack, [&](int, WORD k, WORD) -> std::vector<Draw> {
            if (k < 7)
                return {{Rows(h * k, h * k + h, W), From::Colour}, {Rows(H - h * k - h, H - h * k, W), From::Colour}};
            if (k == 7) return {{Rows(m, m + c.e, W), From::Colour}, {Rows(m - c.e, m, W), From::Colour}};
            if (k < 15) {
                const int o = h * (k - 8);
                return {{Rows(m + o, m + o + h, W), From::Next}, {Rows(m - o - h, m - o, W), From::Next}};
            }
            return {{Rows(0, H, W), From::Next}};  // 240 to 960 and -480 to 240 on 640x480, clipped
        });
    }
}

TEST(WinkWipe, MidpointTakesTheRowsTheBandsLeftOver) {
    // 640x350: steps 0 to 6 leave rows 147 to 203; step 7 covers rows 6 to 344.
    LentColour white(false);
    Stage stage(640, 350);
    Change change(stage, kEffectWinkWipe);
    while (change.k() < 7) change.step();
    const layer::Surface& s = stage.pixels();
    for (int y = 0; y < 350; ++y) EXPECT_EQ(s.pixel(320, y) == kWhite, y < 147 || y >= 203) << "row " << y;
    change.step();
    for (int y = 0; y < 350; ++y) EXPECT_EQ(s.pixel(320, y), kWhite) << "row " << y;
    EXPECT_EQ(stage.monitor(0).changeRectangle.top, 175);
    EXPECT_EQ(stage.monitor(0).changeRectangle.bottom, 175);
}

}  // namespace
