// Every effect on a window of several monitors: tick by tick, each monitor
// shows what a screen of its own size would show, its picture copies' pixels
// taken from its own place, and what no monitor shows is never drawn.
#include "tests/effects/effect_stage.h"

using namespace effects_test;

namespace {

// Sizes the effects divide evenly and unevenly, with gaps between them that
// no monitor shows: 643 x 200 and 100 x 37 leave rows and columns over.
constexpr int kWidth = 1290;
constexpr int kHeight = 540;
const std::vector<layer::Rect> kMonitors = {
    {0, 50, 640, 530},     // 640 x 480
    {645, 0, 1288, 200},   // 643 x 200
    {700, 210, 800, 247},  // 100 x 37
};

const EffectId kAllEffects[] = {kEffectBlindWipe, kEffectWinkWipe, kEffectStaircaseWipe, kEffectScroll,
                                kEffectStandard};

// A picture copy's pixel moved from a screen of the monitor's own to its place
// on the window; the colour stays as it is.
uint32_t AtPlace(uint32_t pixel, const layer::Rect& monitor) {
    for (uint32_t salt : {kCurrentSalt, kNextSalt}) {
        if ((pixel & 0xC00000) != salt) continue;
        const uint32_t v = pixel ^ salt;
        const int x = static_cast<int>(v & 0xFFF), y = static_cast<int>(v >> 12);
        return PicturePixel(x + monitor.left, y + monitor.top, salt);
    }
    return pixel;
}

// A fingerprint of the monitor's part of the window, or of a screen of the
// monitor's size with its pixels moved to the monitor's place.
uint64_t Fingerprint(const layer::Surface& s, const layer::Rect& part, const layer::Rect* movedTo) {
    uint64_t h = 14695981039346656037ull;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            h = (h ^ (movedTo ? AtPlace(s.pixel(x, y), *movedTo) : s.pixel(x, y))) * 1099511628211ull;
    return h;
}

TEST(EffectsOnMonitors, EachMonitorShowsWhatItsOwnScreenWould) {
    for (WORD black : {WORD{1}, WORD{0}}) {
        LentColour colour(black != 0);
        for (EffectId effect : kAllEffects) {
            SCOPED_TRACE("effect " + std::to_string(effect) + (black ? " through black" : " through white"));
            // Each monitor alone, as a screen of its size: its fingerprint after every tick.
            std::vector<std::vector<uint64_t>> alone;
            for (const layer::Rect& m : kMonitors) {
                Stage screen(m.width(), m.height());
                Change change(screen, effect);
                std::vector<uint64_t> ticks;
                while (!change.done()) {
                    change.step();
                    ticks.push_back(Fingerprint(screen.pixels(), {0, 0, m.width(), m.height()}, &m));
                }
                alone.push_back(ticks);
            }
            Stage stage(kWidth, kHeight, kMonitors);
            const layer::Surface before = stage.pixels();
            Change change(stage, effect);
            while (!change.done()) {
                const int tick = change.tick();
                change.step();
                for (size_t i = 0; i < kMonitors.size(); ++i)
                    ASSERT_EQ(Fingerprint(stage.pixels(), kMonitors[i], nullptr), alone[i].at(tick))
                        << "monitor " << i << " after tick " << tick;
            }
            ASSERT_EQ(change.tick(), static_cast<int>(alone[0].size()));
            // Between and around the monitors the old picture stays.
            const layer::Surface& after = stage.pixels();
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    bool shown = false;
                    for (const layer::Rect& m : kMonitors) shown = shown || m.contains(x, y);
                    if (!shown) { ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y; }
                }
            }
        }
    }
}

TEST(EffectsOnMonitors, EachMonitorKeepsItsOwnChangeRectangle) {
    // Wink wipe keeps its bands in the change rectangle: after the midpoint
    // step each monitor's meet in its own middle row.
    Stage stage(kWidth, kHeight, kMonitors);
    Change change(stage, kEffectWinkWipe);
    while (change.k() < 8) change.step();
    for (size_t i = 0; i < kMonitors.size(); ++i) {
        EXPECT_EQ(stage.monitor(i).changeRectangle.top, kMonitors[i].height() / 2) << i;
        EXPECT_EQ(stage.monitor(i).changeRectangle.bottom, kMonitors[i].height() / 2) << i;
    }
}

}  // namespace
