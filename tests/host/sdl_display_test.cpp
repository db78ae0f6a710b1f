// Large screens: the factor chosen from PETAL_SCALE, Xft.dpi or the screen's
// size, the mapping of places between the layer's pixels and the display's,
// and the window's pixels drawn as squares of the layer's, through SDL's
// dummy display.
#include "platform/host/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/sdl_window_surface.h"

namespace {

using layer::ChooseScale;
using layer::Rect;
using layer::Scale;

TEST(DesktopScale, TheSettingThenXftDpiThenTheScreensSize) {
    struct Case {
        const char* setting;
        const char* xftDpi;
        int pixels, millimetres;
        int factor;
        bool noted;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1920, 508, 1, false},  // 96 dots an inch
        {nullptr, nullptr, 3840, 677, 2, false},  // 144
        {nullptr, nullptr, 3840, 678, 1, false},  // just under
        {nullptr, nullptr, 3840, 0, 1, false},    // no size known
        {nullptr, "192", 1920, 508, 2, false},    // Xft.dpi before the size
        {nullptr, "96", 3840, 340, 1, false},
        {nullptr, "144.0", 1920, 508, 2, false},
        {nullptr, "143.9", 3840, 340, 1, false},
        {nullptr, "big", 3840, 340, 2, false},  // not a number: the size decides
        {nullptr, "", 1920, 508, 1, false},
        {nullptr, "-5", 3840, 340, 2, false},
        {"2", nullptr, 1920, 508, 2, false},  // the setting before all
        {"1", "192", 3840, 340, 1, false},
        {"", "192", 1920, 508, 2, false},  // empty: as none
        {"3", "192", 1920, 508, 2, true},  // neither 1 nor 2: said, and the display decides
        {"2x", nullptr, 1920, 508, 1, true},
    };
    for (const Case& c : cases) {
        std::string note;
        EXPECT_EQ(ChooseScale(c.setting, c.xftDpi, c.pixels, c.millimetres, &note), c.factor)
            << (c.setting ? c.setting : "-") << " " << (c.xftDpi ? c.xftDpi : "-") << " " << c.millimetres;
        EXPECT_EQ(!note.empty(), c.noted) << note;
        if (c.noted) { EXPECT_NE(note.find(std::string("PETAL_SCALE=") + c.setting), std::string::npos) << note; }
    }
}

TEST(DesktopScale, PlacesMapBothWays) {
    const Scale two(2);
    EXPECT_EQ(two.toDisplay(Rect{128, 122, 672, 378}), (Rect{256, 244, 1344, 756}));
    // Each display pixel belongs to the layer pixel it is a part of, on
    // either side of the origin: the desktop may move a window anywhere.
    struct Case {
        int display, layer;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1087, 543}, {-1, -1}, {-2, -1}, {-3, -2}, {-4, -2}};
    for (const Case& c : cases) EXPECT_EQ(two.toLayer(c.display), c.layer) << c.display;
    for (int v = -5; v <= 5; ++v) EXPECT_EQ(two.toLayer(two.toDisplay(v)), v);
    EXPECT_EQ(two.toLayer(Rect{1920, 0, 3200, 1024}), (Rect{960, 0, 1600, 512}));
    const Scale one;
    EXPECT_EQ(one.toLayer(-3), -3);
    EXPECT_EQ(one.toDisplay(Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
}

// SDL's dummy display, whose windows hold their pixels in memory.
class DummyDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Only started when asked for by name.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_VideoInit("dummy"), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_VideoQuit(); }
};

uint32_t WindowPixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

TEST_F(DummyDisplay, EachPixelIsASquareOfTheWindowsAndOnlyWhatChangedIsDrawn) {
    constexpr int kW = 37, kH = 23;
    layer::Surface pixels(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.row(y)[x] = static_cast<uint32_t>((x * 7) << 16 | (y * 11) << 8 | (x ^ y));
    SDL_Window* window = SDL_CreateWindow("scaled", 0, 0, 2 * kW, 2 * kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x12, 0x34, 0x56));
    const Rect changed{5, 3, 30, 20};
    layer::ShowOnWindow(window, pixels, {changed}, 2);
    for (int y = 0; y < 2 * kH; ++y) {
        for (int x = 0; x < 2 * kW; ++x) {
            const uint32_t expected = changed.contains(x / 2, y / 2) ? pixels.pixel(x / 2, y / 2) : 0x123456;
            ASSERT_EQ(WindowPixel(s, x, y), expected) << x << "," << y;
        }
    }
    // A change reaching past the window is cut to the window's whole squares.
    layer::ShowOnWindow(window, pixels, {{-4, -4, 100, 100}}, 2);
    for (int y = 0; y < 2 * kH; ++y)
        for (int x = 0; x < 2 * kW; ++x) ASSERT_EQ(WindowPixel(s, x, y), pixels.pixel(x / 2, y / 2)) << x << "," << y;
    SDL_DestroyWindow(window);
}

}  // namespace
