// The step protocol for every effect: step counts, the midpoint tick, a screen all in colour at the midpoint and all new
// picture at the end, cover steps that never read the next picture copy, and
// nothing kept from one change to the next.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

TEST(EffectStepCount, StepsOfEachEffect) {
    struct Case {
        EffectId effect;
        WORD steps;
    };
    const Case cases[] = {
        {kEffectBlindWipe, 16}, {kEffectWinkWipe, 16}, {kEffectScroll, 16}, {kEffectStandard, 2},
        {kEffectStaircaseWipe, 20}, {kEffectNone, 0}, {300, 0}, {306, 0}, {0xFFFF, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EffectStepCount(c.effect), c.steps) << c.effect;
}

struct EffectCase {
    EffectId effect;
    int ticks;
    int midpointTick;
};

const EffectCase kEffects[] = {
    {kEffectBlindWipe, 16, 7}, {kEffectWinkWipe, 16, 7}, {kEffectStaircaseWipe, 160, 79},
    {kEffectScroll, 16, 7},    {kEffectStandard, 2, 0},
};

struct Screen {
    int width;
    int height;
    WORD black;
};

// Sizes that every divisor divides, and ones that leave rows or columns over.
const Screen kScreens[] = {{640, 480, 1}, {640, 350, 0}, {1024, 768, 1}, {643, 200, 0}, {100, 37, 1}};

std::string Name(EffectId effect, const Screen& s) {
    return "effect " + std::to_string(effect) + " on " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

bool IsPicture(uint32_t pixel, uint32_t salt) { return (pixel & 0xC00000) == salt; }

TEST(EffectProtocol, CoverInColourThenRevealTheNextPicture) {
    for (const Screen& size : kScreens) {
        LentColour lent(size.black);
        const uint32_t colour = size.black ? kBlack : kWhite;
        Stage stage(size.width, size.height);
        for (const EffectCase& e : kEffects) {
            SCOPED_TRACE(Name(e.effect, size));
            stage.showCurrent();
            const long gdiObjects = layer::Accounting::instance().live(layer::Resource::GdiObject);
            Change change(stage, e.effect);
            while (!change.done()) {
                const int tick = change.tick();
                ASSERT_EQ(change.phase(), tick <= e.midpointTick ? kPhaseCover : kPhaseReveal) << "tick " << tick;
                const layer::Surface before = stage.pixels();
                change.step();
                const layer::Surface& after = stage.pixels();
                // Cover ticks draw colour (Scroll also the old picture), reveal ticks the new picture.
                const size_t rowBytes = static_cast<size_t>(after.width()) * sizeof(uint32_t);
                for (int y = 0; y < after.height(); ++y) {
                    const uint32_t* was = before.row(y);
                    const uint32_t* is = after.row(y);
                    if (std::memcmp(was, is, rowBytes) == 0) continue;
                    for (int x = 0; x < after.width(); ++x) {
                        const uint32_t p = is[x];
                        if (p == was[x]) continue;
                        const bool allowed = tick <= e.midpointTick
                                                 ? p == colour || (e.effect == kEffectScroll && IsPicture(p, kCurrentSalt))
                                                 : IsPicture(p, kNextSalt);
                        ASSERT_TRUE(allowed) << "tick " << tick << " pixel " << x << "," << y << " " << std::hex << p;
                    }
                }
                if (tick == e.midpointTick) {
                    for (int y = 0; y < after.height(); ++y)
                        for (int x = 0; x < after.width(); ++x)
                            ASSERT_EQ(after.pixel(x, y), colour) << "at the midpoint, pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(change.tick(), e.ticks);
            EXPECT_EQ(change.midpointTick(), e.midpointTick);
            EXPECT_EQ(change.phase(), kPhaseReveal);
            const layer::Surface& end = stage.pixels();
            for (int y = 0; y < end.height(); ++y)
                for (int x = 0; x < end.width(); ++x)
                    ASSERT_EQ(end.pixel(x, y), PicturePixel(x, y, kNextSalt)) << "at the end, pixel " << x << "," << y;
            EXPECT_EQ(layer::Accounting::instance().live(layer::Resource::GdiObject), gdiObjects);
        }
    }
}

std::vector<uint64_t> Frames(Stage& stage, EffectId effect, ChangeOptions options) {
    stage.showCurrent();
    std::vector<uint64_t> frames;
    Change change(stage, effect, options);
    while (!change.done()) {
        change.step();
        frames.push_back(Fingerprint(stage.pixels()));
    }
    return frames;
}

TEST(EffectProtocol, CoverNeverReadsTheNextCopyAndChangesStartAfresh) {
    for (const Screen& size : {Screen{640, 350, 1}, Screen{643, 200, 0}}) {
        LentColour lent(size.black);
        Stage stage(size.width, size.height);
        for (const EffectCase& e : kEffects) {
            SCOPED_TRACE(Name(e.effect, size));
            const std::vector<uint64_t> first = Frames(stage, e.effect, {});
            // A later change starts from state 53; whatever the previous one left must not show.
            EXPECT_EQ(Frames(stage, e.effect, {.changeState = kChangeComposed}), first);
            // Handed the next copy already in the cover phase, the steps draw the same.
            EXPECT_EQ(Frames(stage, e.effect, {.coverSource = stage.next(), .changeState = kChangeComposed}), first);
        }
    }
}

// Screens smaller than the effects' divisors: nothing is drawn out of bounds
// and every change still reaches its midpoint and its end.
TEST(EffectProtocol, TinyScreens) {
    for (const Screen& size : {Screen{1, 1, 1}, Screen{7, 5, 0}, Screen{15, 15, 1}, Screen{9, 19, 1}}) {
        LentColour lent(size.black);
        Stage stage(size.width, size.height);
        for (const EffectCase& e : kEffects) {
            SCOPED_TRACE(Name(e.effect, size));
            Change change(stage, e.effect);
            while (!change.done()) change.step();
            EXPECT_EQ(change.tick(), e.ticks);
            EXPECT_EQ(change.midpointTick(), e.midpointTick);
        }
    }
}

TEST(Standard, ColourThenTheWholeNewPicture) {
    for (WORD black : {1, 0}) {
        LentColour lent(black);
        Stage stage(640, 480);
        const layer::Rect all{0, 0, 640, 480};
        RunAgainstModel(stage, kEffectStandard, black ? kBlack : kWhite, [&](int tick, WORD, WORD) {
            return std::vector<Draw>{{all, tick == 0 ? From::Colour : From::Next}};
        });
    }
}

}  // namespace
