// Scroll by columns: the old picture sliding out left ahead of a band of
// colour w columns a step, then the new picture sliding in from the right.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

struct ScrollCase {
    int width, height;
    int w;  // columns a step
};

const ScrollCase kCases[] = {
    {640, 480, 80},
    {643, 120, 80},  // 8 does not divide the width: 3 columns over
    {1024, 768, 128},
};

TEST(Scroll, ColumnsOfEveryStep) {
    LentColour black(true);
    for (const ScrollCase& c : kCases) {
        Stage stage(c.width, c.height);
        const int W = c.width, H = c.height;
        RunAgainstModel(stage, kEffectScroll, kBlack, [&](int, WORD k, WORD) -> std::vector<Draw> {
            if (k < 7) {
                // Old columns w(k + 1) onwards at the left edge, colour from x to the right edge.
                const int x = W - c.w * (k + 1);
                return {{{0, 0, x, H}, From::Current, W - x}, {{x, 0, W, H}, From::Colour}};
            }
            if (k == 7) return {{{0, 0, W, H}, From::Colour}};
            if (k < 15) {
                // New columns from 0 stand from x to the right edge.
                const int x = W - c.w * (k - 7);
                return {{{x, 0, W, H}, From::Next, -x}};
            }
            return {{{0, 0, W, H}, From::Next}};
        });
    }
}

TEST(Scroll, WithoutACurrentCopyTheCoverDrawsOnlyTheColour) {
    // The first picture failed to load: nothing slides out, the band of colour still grows.
    LentColour white(false);
    Stage stage(640, 480);
    RunAgainstModel(stage, kEffectScroll, kWhite,
                    [](int, WORD k, WORD) -> std::vector<Draw> {
                        if (k < 7) return {{{560 - 80 * k, 0, 640, 480}, From::Colour}};
                        if (k == 7) return {{{0, 0, 640, 480}, From::Colour}};
                        if (k < 15) return {{{640 - 80 * (k - 7), 0, 640, 480}, From::Next, -(640 - 80 * (k - 7))}};
                        return {{{0, 0, 640, 480}, From::Next}};
                    },
                    {.currentCopy = false});
}

}  // namespace
