// The slide show's own procedures, in the process: the choice of effects,
// the transition colour lent to them, the placement rule, and the palette
// messages.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/crt.h"
#include "platform/torva2/trace.h"
#include "settings/settings.h"
#include "slideshow/slideshow.h"
#include "tests/support/headless_layer.h"

namespace {

TEST(PickRandomEffect, NeverRepeatsAndCoversAllFive) {
    crt_srand(1234);
    std::set<EffectId> seen;
    EffectId previous = kEffectNone;
    for (int i = 0; i < 1000; ++i) {
        EffectId e = PickRandomEffect(previous);
        ASSERT_GE(e, kEffectBlindWipe);
        ASSERT_LE(e, kEffectStandard);
        ASSERT_NE(e, previous);
        seen.insert(e);
        previous = e;
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(TransitionColour, BlackUnlessTheSettingIsZero) {
    const WORD saved = SaverSettings.blackTransition;
    for (WORD value : {0, 1, 2, 0xFFFF}) {
        SaverSettings.blackTransition = value;
        EXPECT_EQ(SettingTransitionColour(), value == 0 ? WHITENESS : BLACKNESS) << value;
    }
    SaverSettings.blackTransition = saved;
}

TEST(PlacePicture, CentresSmallerPicturesAndClipsLargerOnes) {
    const RECT screen{0, 0, 640, 480};
    struct Case {
        int16_t w, h;
        Placement expected;
    };
    const Case cases[] = {
        {320, 200, {160, 140, 320, 200}},
        {101, 480, {269, 0, 101, 480}},
        {1024, 768, {0, 0, 640, 480}},
        {800, 300, {0, 90, 640, 300}},
        {640, 480, {0, 0, 640, 480}},
        {1, 1, {319, 239, 1, 1}},
    };
    for (const Case& c : cases) {
        Placement p = PlacePicture(c.w, c.h, screen);
        EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(SaverWindow, PaletteChangedByTheWindowItselfIsNotPassedToTheEngine) {
    petal_test::HeadlessLayer<> headless(640, 480, layer::Script{}, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.lpszClassName = "WindowsScreenSaverClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND saver = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP, 0, 0, 640, 480, 0, 0, 0,
                                nullptr);
    ASSERT_NE(saver, 0);
    std::ostringstream trace;
    layer::torva2::SetTrace(&trace, nullptr);
    EXPECT_EQ(SendMessage(saver, WM_PALETTECHANGED, saver, 0), 0);
    EXPECT_EQ(trace.str(), "");
    // Another window's change: the engine is handed the window and the
    // picture's palette, none yet, and its answer is the message's.
    EXPECT_EQ(SendMessage(saver, WM_PALETTECHANGED, static_cast<WPARAM>(saver + 1), 0), 0);
    EXPECT_EQ(trace.str(), "0 EnginePaletteMessage " + std::to_string(saver) + " 0 -> 0\n");
    layer::torva2::SetTrace(nullptr, nullptr);
}

}  // namespace
