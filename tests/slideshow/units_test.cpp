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

// Each pick is fed back as the one to avoid next; kEffectNone leaves the first pick free. The
// asserts stop at the first bad pick, so seen holds only values in range.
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
    // The setting is shared by the whole process, so it is put back at the end. The loop uses
    // EXPECTs, which do not return on failure, so the restore is still reached.
    const WORD saved = SaverSettings.blackTransition;
    for (WORD value : {0, 1, 2, 0xFFFF}) {
        SaverSettings.blackTransition = value;
        EXPECT_EQ(SettingTransitionColour(), value == 0 ? WHITENESS : BLACKNESS) << value;
    }
    SaverSettings.blackTransition = saved;
}

TEST(PlacePicture, CentresSmallerPicturesAndClipsLargerOnes) {
    const RECT screen{0, 0, 640, 480};
    // A monitor of 1280 x 1024 right of one of 1920 x 1080.
    const RECT right{1920, 0, 3200, 1024};
    struct Case {
        int16_t w, h;
        RECT area;
        Placement expected;
    };
    // Each axis is placed on its own, from the area's corner. 101 wide on 640 leaves 539, halved
    // and rounded down to 269. 800x300 is cut to 640 across yet centred down, at (480 - 300) / 2 =
    // 90. On the right monitor, 640 wide starts at 1920 + (1280 - 640) / 2 = 2240.
    const Case cases[] = {
        {320, 200, screen, {160, 140, 320, 200}},   {101, 480, screen, {269, 0, 101, 480}},
        {1024, 768, screen, {0, 0, 640, 480}},      {800, 300, screen, {0, 90, 640, 300}},
        {640, 480, screen, {0, 0, 640, 480}},       {1, 1, screen, {319, 239, 1, 1}},
        {640, 480, right, {2240, 272, 640, 480}},   {1920, 1080, right, {1920, 0, 1280, 1024}},
        {2000, 600, right, {1920, 212, 1280, 600}},
    };
    for (const Case& c : cases) {
        Placement p = PlacePicture(c.w, c.h, c.area);
        EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(SaverWindow, PaletteChangedByTheWindowItselfIsNotPassedToTheEngine) {
    // The layer must exist first: the window calls below reach its window manager.
    petal_test::HeadlessLayer<> headless(640, 480, layer::Script{}, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.lpszClassName = "WindowsScreenSaverClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND saver =
        CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP, 0, 0, 640, 480, 0, 0, 0, nullptr);
    ASSERT_NE(saver, 0);
    std::ostringstream trace;
    layer::torva2::SetTrace(&trace, nullptr);
    // wParam names the window that changed the palette, here the receiver itself.
    EXPECT_EQ(SendMessage(saver, WM_PALETTECHANGED, saver, 0), 0);
    EXPECT_EQ(trace.str(), "");
    // Another window's change: the engine is handed the window and the
    // picture's palette, none yet, and its answer is the message's.
    EXPECT_EQ(SendMessage(saver, WM_PALETTECHANGED, static_cast<WPARAM>(saver + 1), 0), 0);
    EXPECT_EQ(trace.str(), "0 EnginePaletteMessage " + std::to_string(saver) + " 0 -> 0\n");
    // The trace points at a local stream, so it is detached before that stream goes. Both ASSERTs
    // come before it is set, so neither can return with it attached.
    layer::torva2::SetTrace(nullptr, nullptr);
}

}  // namespace
