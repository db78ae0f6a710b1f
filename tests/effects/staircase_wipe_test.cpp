// Staircase wipe by ticks: ten rows from the bottom up, each covered by a
// band growing w columns a tick from the right edge, then each filled with
// its row of the new picture sliding in from the right.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

struct StaircaseCase {
    int width, height;
    int w;    // columns a tick
    int r;    // row height
    int top;  // height of the top row
};

const StaircaseCase kCases[] = {
    {640, 480, 80, 48, 48},
    {1024, 768, 128, 76, 84},  // 10 does not divide the height
    {643, 200, 80, 20, 20},    // 8 does not divide the width
    {643, 355, 80, 35, 40},    // neither
};

TEST(StaircaseWipe, BandOfEveryTick) {
    LentColour white(false);
    for (const StaircaseCase& c : kCases) {
        Stage stage(c.width, c.height);
        const int W = c.width, H = c.height;
        RunAgainstModel(stage, kEffectStaircaseWipe, kWhite, [&](int, WORD k, WORD j) -> std::vector<Draw> {
            const int b = j == 7 ? W : c.w * (j + 1);
            const int x = W - b;
            const int row = k < 10 ? k : k - 10;  // counted from the bottom
            const layer::Rect band =
                row == 9 ? layer::Rect{x, 0, W, c.top} : layer::Rect{x, H - c.r * (row + 1), W, H - c.r * row};
            if (k < 10) return {{band, From::Colour}};
            return {{band, From::Next, -x}};
        });
    }
}

TEST(StaircaseWipe, NamedTicksOn640x480) {
    LentColour black(true);
    Stage stage(640, 480);
    const layer::Surface& s = stage.pixels();
    Change change(stage, kEffectStaircaseWipe);
    change.step();  // tick 0: the bottom row's first band
    EXPECT_EQ(s.pixel(560, 432), kBlack);
    EXPECT_EQ(s.pixel(639, 479), kBlack);
    EXPECT_EQ(s.pixel(559, 479), PicturePixel(559, 479, kCurrentSalt));
    EXPECT_EQ(s.pixel(560, 431), PicturePixel(560, 431, kCurrentSalt));
    while (change.tick() < 80) change.step();  // to tick 79, the midpoint
    EXPECT_EQ(change.midpointTick(), 79);
    EXPECT_EQ(s.pixel(0, 0), kBlack);
    change.step();  // tick 80: the new bottom row's columns 0 to 80 at 560 to 640
    EXPECT_EQ(s.pixel(560, 432), PicturePixel(0, 432, kNextSalt));
    EXPECT_EQ(s.pixel(639, 479), PicturePixel(79, 479, kNextSalt));
    EXPECT_EQ(s.pixel(559, 479), kBlack);
    while (!change.done()) change.step();
    EXPECT_EQ(change.tick(), 160);
    EXPECT_EQ(s.pixel(0, 0), PicturePixel(0, 0, kNextSalt));
}

}  // namespace
