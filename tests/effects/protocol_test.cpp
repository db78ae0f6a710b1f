// The step protocol for every effect, run through the effects table: no
// change for a number that names no effect, a screen all in colour at the
// midpoint and all new picture at the end, no tick more than the drawing
// needs, cover steps that never read the next picture copy, and nothing kept
// from one change to the next.
#include <map>
#include <optional>
#include <utility>

#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

// A number that names no effect is no change: it has no steps, and a tick
// of it draws nothing and moves no counter.
TEST(EffectTable, ANumberThatNamesNoEffectIsNoChange) {
    Stage stage(64, 48);
    for (EffectId effect : {kEffectNone, EffectId{300}, EffectId{306}, EffectId{0xFFFF}}) {
        SCOPED_TRACE(effect);
        EXPECT_EQ(FindEffect(effect), nullptr);
        EXPECT_EQ(EffectStepCount(effect), 0);
        const uint64_t before = Fingerprint(stage.pixels());
        ChangeCounters counters;
        StepEffect(effect, {stage.screen(), stage.current(), stage.next(), stage.monitors(), stage.monitorCount()},
                   counters);
        EXPECT_EQ(Fingerprint(stage.pixels()), before);
        EXPECT_EQ(counters.step, 0);
        EXPECT_EQ(counters.subStep, 0);
        EXPECT_EQ(counters.phase, kPhaseCover);
        EXPECT_EQ(counters.changeState, kChangeBeforeFirst);
    }
}

// The five effects the table knows.
constexpr EffectId kEffects[] = {kEffectBlindWipe, kEffectWinkWipe, kEffectStaircaseWipe, kEffectScroll,
                                 kEffectStandard};

struct Screen {
    int width;
    int height;
    WORD black;
    bool even = false;  // every divisor of the effects divides it
};

// Sizes that every divisor divides, and ones that leave rows or columns over.
const Screen kScreens[] = {{640, 480, 1, true}, {640, 350, 0}, {1024, 768, 1, true}, {643, 200, 0}, {100, 37, 1}};

std::string Name(EffectId effect, const Screen& s) {
    return "effect " + std::to_string(effect) + " on " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

bool IsPicture(uint32_t pixel, uint32_t salt) { return (pixel & 0xC00000) == salt; }

// Whether the screen is row for row the picture, given top row first.
bool Shows(const layer::Surface& s, const std::vector<uint32_t>& picture) {
    const size_t width = static_cast<size_t>(s.width());
    for (int y = 0; y < s.height(); ++y)
        if (std::memcmp(s.row(y), picture.data() + static_cast<size_t>(y) * width, width * sizeof(uint32_t)) != 0)
            return false;
    return true;
}

// The tick that asks for the composition leaves the screen all in colour,
// the last tick all new picture; on a screen that every divisor divides a
// change lasts no tick longer than its drawing needs: those are the first
// ticks to leave the screen so.
TEST(EffectProtocol, CoverInColourThenRevealTheNextPicture) {
    for (const Screen& size : kScreens) {
        LentColour lent(size.black);
        const uint32_t colour = size.black ? kBlack : kWhite;
        Stage stage(size.width, size.height);
        const std::vector<uint32_t> allColour(static_cast<size_t>(size.width) * size.height, colour);
        std::vector<uint32_t> allNew;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) allNew.push_back(PicturePixel(x, y, kNextSalt));
        for (EffectId effect : kEffects) {
            SCOPED_TRACE(Name(effect, size));
            stage.showCurrent();
            const long gdiObjects = layer::Accounting::instance().live(layer::Resource::GdiObject);
            Change change(stage, effect);
            ASSERT_FALSE(change.done());
            std::optional<int> firstColour, firstNew;  // the first ticks that left the screen so
            while (!change.done()) {
                const int tick = change.tick();
                const bool covering = !change.midpointTick();
                ASSERT_EQ(change.phase(), covering ? kPhaseCover : kPhaseReveal) << "tick " << tick;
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
                        const bool allowed =
                            covering ? p == colour || (effect == kEffectScroll && IsPicture(p, kCurrentSalt))
                                     : IsPicture(p, kNextSalt);
                        ASSERT_TRUE(allowed) << "tick " << tick << " pixel " << x << "," << y << " " << std::hex << p;
                    }
                }
                if (Shows(after, allColour)) {
                    if (!firstColour) firstColour = tick;
                } else {
                    ASSERT_NE(change.midpointTick(), tick) << "not all in colour at the midpoint";
                }
                if (Shows(after, allNew)) {
                    if (!firstNew) firstNew = tick;
                } else {
                    ASSERT_FALSE(change.done()) << "not all new picture at the end";
                }
            }
            ASSERT_TRUE(change.midpointTick());
            if (size.even) {
                EXPECT_EQ(firstColour, change.midpointTick());
                EXPECT_EQ(firstNew, change.tick() - 1);
            }
            EXPECT_EQ(change.phase(), kPhaseReveal);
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
        for (EffectId effect : kEffects) {
            SCOPED_TRACE(Name(effect, size));
            const std::vector<uint64_t> first = Frames(stage, effect, {});
            // A later change starts from state 53; whatever the previous one left must not show.
            EXPECT_EQ(Frames(stage, effect, {.changeState = kChangeComposed}), first);
            // Handed the next copy already in the cover phase, the steps draw the same.
            EXPECT_EQ(Frames(stage, effect, {.coverSource = stage.next(), .changeState = kChangeComposed}), first);
        }
    }
}

// The ticks of a change and the tick that asks for the composition.
std::pair<int, std::optional<int>> Length(Stage& stage, EffectId effect) {
    Change change(stage, effect);
    while (!change.done()) change.step();
    return {change.tick(), change.midpointTick()};
}

// Screens smaller than the effects' divisors: nothing is drawn out of bounds
// and every change still reaches its midpoint and its end, at the ticks it
// reaches them on a whole screen.
TEST(EffectProtocol, TinyScreens) {
    std::map<EffectId, std::pair<int, std::optional<int>>> lengths;
    {
        Stage whole(640, 480);
        for (EffectId effect : kEffects) lengths[effect] = Length(whole, effect);
    }
    for (const Screen& size : {Screen{1, 1, 1}, Screen{7, 5, 0}, Screen{15, 15, 1}, Screen{9, 19, 1}}) {
        LentColour lent(size.black);
        Stage stage(size.width, size.height);
        for (EffectId effect : kEffects) {
            SCOPED_TRACE(Name(effect, size));
            EXPECT_EQ(Length(stage, effect), lengths.at(effect));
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
