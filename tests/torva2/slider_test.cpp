// The slider: keys, clicks and drags move it and tell the parent with
// WM_HSCROLL (the slider in the high word of lParam); after EngineSliderScroll
// GetScrollPos gives the new position.
#include <algorithm>

#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

// Drives an engine slider with keys, mouse messages and WM_HSCROLL, and checks the scroll messages
// its parent records, the position it then holds and the pixels it draws. Each test calls Setup
// for a range and a start, acts on the slider, then reads Scrolls, GetScrollPos or Pixels. The
// geometry constants turn a position into an x for the mouse, so they have to agree with how the
// slider lays out its thumb.
constexpr int kId = 151;
constexpr int kWidth = 162;
constexpr int kHeight = 20;
// Thumb geometry of a slider kWidth wide: 10 pixels, 2 from either end.
constexpr int kThumbHalf = 5;
// The thumb's left edge can travel 162 - 4 - 10 = 148 pixels, so in the range 0..7 one position is
// about 21 pixels wide.
constexpr int kSpan = kWidth - 4 - 10;

class SliderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        parent_ = MakeWindow(10, 10, 400, 200);
        slider_ = MakeChild(parent_, "ORLESLIDER", "", WS_TABSTOP, kId, 20, 20, kWidth, kHeight);
        ASSERT_NE(slider_, 0);
    }

    void Setup(int low, int high, int position) {
        EngineSliderSetup(parent_, kId, low, high, position);
        // Cleared after the setup call, so that Scrolls gives only what the test itself causes.
        Recorded().scrolls.clear();
    }
    // The x is cut to 16 bits: -50 travels as 0xFFCE, and the slider has to read it back as
    // signed. The y stays at mid-height, 10.
    void Mouse(UINT message, int x) { SendMessage(slider_, message, 0, MAKELPARAM(static_cast<WORD>(x), kHeight / 2)); }
    // The SB_ codes and positions the parent got.
    std::vector<std::pair<WPARAM, int>> Scrolls() const {
        std::vector<std::pair<WPARAM, int>> out;
        for (const Sent& s : Recorded().scrolls) {
            EXPECT_EQ(HIWORD(s.lParam), slider_) << "the slider is not in the high word";
            out.emplace_back(s.wParam, static_cast<int16_t>(LOWORD(s.lParam)));
        }
        return out;
    }
    // x of the thumb's centre at a position of the range 0..high.
    static int ThumbCentre(int position, int high) { return 2 + position * kSpan / high + kThumbHalf; }

    HWND parent_ = 0;
    HWND slider_ = 0;
};

using Moves = std::vector<std::pair<WPARAM, int>>;

TEST_F(SliderTest, KeysMoveItAndTellTheParent) {
    struct Case {
        int low, high, start;
        WORD vk;
        int expected;
        int code;  // -1: no message
    };
    // A page is 5 positions in the range 0..20 but 1 in 0..7. From position 3 in the range 0..1,
    // Left counts from the end at 1 and gives 0; Right gives 1 and is still reported, because the
    // position changed from 3.
    const Case cases[] = {
        {0, 7, 3, VK_RIGHT, 4, SB_LINERIGHT},
        {0, 7, 3, VK_DOWN, 4, SB_LINERIGHT},
        {0, 7, 3, VK_LEFT, 2, SB_LINELEFT},
        {0, 7, 3, VK_UP, 2, SB_LINELEFT},
        {0, 7, 3, VK_HOME, 0, SB_LEFT},
        {0, 7, 3, VK_END, 7, SB_RIGHT},
        {0, 7, 3, VK_PRIOR, 2, SB_PAGELEFT},
        {0, 20, 10, VK_NEXT, 15, SB_PAGERIGHT},
        {0, 7, 7, VK_RIGHT, 7, -1},
        {0, 7, 0, VK_LEFT, 0, -1},
        {0, 5, 2, 'A', 2, -1},
        // Kept outside the range, the position moves from the nearest end.
        {0, 1, 3, VK_RIGHT, 1, SB_LINERIGHT},
        {0, 1, 3, VK_LEFT, 0, SB_LINELEFT},
        {0, 1, 3, VK_END, 1, SB_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " at " << c.start << " key " << c.vk);
        Setup(c.low, c.high, c.start);
        SendMessage(slider_, WM_KEYDOWN, c.vk, 0);
        // A negative code becomes an empty list, so a message sent without a move fails the case.
        Moves expected = c.code < 0 ? Moves{} : Moves{{c.code, c.expected}};
        EXPECT_EQ(Scrolls(), expected);
        EXPECT_EQ(GetScrollPos(slider_, SB_CTL), c.expected);
    }
    // A dialog takes the arrow keys to move the focus unless the control asks for them with this
    // flag.
    EXPECT_TRUE(SendMessage(slider_, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

TEST_F(SliderTest, ScrollTakesThePositionOfTheMessageForItsOwnSliderOnly) {
    Setup(0, 7, 1);
    // The slider gets no input here: the parent acts on the message, and that alone moves the
    // position from 1 to 5.
    SendMessage(parent_, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(5, slider_));
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 5);

    HWND button = MakeChild(parent_, "BUTTON", "x", BS_PUSHBUTTON, 7, 0, 0, 20, 20);
    // The button is a child of the same parent but no slider, so its scroll position must stay 0.
    SendMessage(parent_, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(5, button));
    EXPECT_EQ(GetScrollPos(button, SB_CTL), 0);
    HWND other = MakeWindow(0, 0, 10, 10);
    // The slider is not a child of this window, so the call must leave it at 5 and not move it to
    // 2.
    EngineSliderScroll(other, SB_THUMBPOSITION, MAKELPARAM(2, slider_));
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 5);
}

TEST_F(SliderTest, OutOfRangePositionIsKeptAndDrawnAtTheEnd) {
    Setup(0, 1, 3);
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 3);
    int low = -1, high = -1;
    GetScrollRange(slider_, SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);
    // The picture at 3 must equal the one at 1, the end of the range. The one at 0 must differ,
    // which shows that the comparison can tell positions apart.
    std::vector<uint32_t> outside = Pixels(slider_);
    Setup(0, 1, 1);
    EXPECT_EQ(Pixels(slider_), outside);
    Setup(0, 1, 0);
    EXPECT_NE(Pixels(slider_), outside);
}

TEST_F(SliderTest, DraggingTheThumbTracksAndEndsWithThePosition) {
    Setup(0, 7, 0);
    int grab = ThumbCentre(0, 7);
    Mouse(WM_LBUTTONDOWN, grab);
    EXPECT_EQ(GetCapture(), slider_);
    EXPECT_EQ(GetFocus(), slider_);
    Mouse(WM_MOUSEMOVE, grab + 1);  // not far enough for a new position
    // The centre for 4 is 2 + 4 * 148 / 7 + 5 = 91, which is 84 pixels right of the grab at 7.
    Mouse(WM_MOUSEMOVE, ThumbCentre(4, 7));
    // Pulled beyond either end, the thumb stops at 7 and at 0.
    Mouse(WM_MOUSEMOVE, 500);
    Mouse(WM_MOUSEMOVE, -50);
    Mouse(WM_MOUSEMOVE, ThumbCentre(4, 7));
    Mouse(WM_LBUTTONUP, ThumbCentre(4, 7));
    EXPECT_EQ(GetCapture(), 0);
    // Seven mouse messages give five scrolls: the press and the one-pixel move report nothing, and
    // the release sends the closing SB_THUMBPOSITION.
    EXPECT_EQ(
        Scrolls(),
        (Moves{{SB_THUMBTRACK, 4}, {SB_THUMBTRACK, 7}, {SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 4}, {SB_THUMBPOSITION, 4}}));
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 4);

    // A drag cut short by the focus moving away still ends with the position.
    Recorded().scrolls.clear();
    Mouse(WM_LBUTTONDOWN, ThumbCentre(4, 7));
    Mouse(WM_MOUSEMOVE, ThumbCentre(6, 7));
    // No button release is sent: losing the focus must by itself free the capture and send
    // SB_THUMBPOSITION.
    SetFocus(parent_);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(Scrolls(), (Moves{{SB_THUMBTRACK, 6}, {SB_THUMBPOSITION, 6}}));
}

TEST_F(SliderTest, ClickOnTheTrackPagesTowardTheClick) {
    Setup(0, 7, 3);
    // At 3 the thumb covers x 65 to 74, so 159 is on the track to its right and 3 on the track to
    // its left.
    Mouse(WM_LBUTTONDOWN, kWidth - 3);
    Mouse(WM_LBUTTONUP, kWidth - 3);
    Mouse(WM_LBUTTONDOWN, 3);
    Mouse(WM_LBUTTONUP, 3);
    // This press has no release, so the capture check below shows that a press on the track starts
    // no drag.
    Mouse(WM_LBUTTONDOWN, 3);
    EXPECT_EQ(Scrolls(), (Moves{{SB_PAGERIGHT, 4}, {SB_PAGELEFT, 3}, {SB_PAGELEFT, 2}}));
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 2);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(SliderTest, DisabledSliderIsGreyAndTakesNoInput) {
    Setup(0, 7, 3);
    auto hasBlack = [](const std::vector<uint32_t>& p) { return std::find(p.begin(), p.end(), 0u) != p.end(); };
    // Black must be found while the slider is enabled, or its absence afterwards would prove
    // nothing.
    EXPECT_TRUE(hasBlack(Pixels(slider_)));
    EnableWindow(slider_, FALSE);
    EXPECT_FALSE(hasBlack(Pixels(slider_)));
    // SendMessage goes straight to the window procedure, past the input routing that spares a
    // disabled window, so the slider itself has to refuse the key and the presses.
    SendMessage(slider_, WM_KEYDOWN, VK_RIGHT, 0);
    Mouse(WM_LBUTTONDOWN, ThumbCentre(3, 7));
    Mouse(WM_MOUSEMOVE, ThumbCentre(6, 7));
    Mouse(WM_LBUTTONDOWN, kWidth - 3);
    EXPECT_EQ(Scrolls(), Moves{});
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(GetScrollPos(slider_, SB_CTL), 3);
}

// The pixels with the platform's dotted focus rectangle drawn around them.
std::vector<COLORREF> WithFocusFrame(const std::vector<COLORREF>& pixels, int width, int height) {
    petal_test::Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(canvas.dc(), x, y, pixels[static_cast<size_t>(y * width + x)]);
    RECT all = canvas.all();
    // DrawFocusRect inverts what is already there, so the picture has to be on the canvas before
    // it.
    DrawFocusRect(canvas.dc(), &all);
    return canvas.pixels();
}

TEST_F(SliderTest, FocusIsShownByADottedFrame) {
    Setup(0, 7, 3);
    std::vector<uint32_t> unfocused = Pixels(slider_);
    // The frame's place is white while the slider has no focus.
    EXPECT_TRUE(
        std::all_of(unfocused.begin(), unfocused.begin() + kWidth, [](uint32_t c) { return c == RGB(255, 255, 255); }));
    SetFocus(slider_);
    std::vector<uint32_t> focused = Pixels(slider_);
    EXPECT_EQ(focused, WithFocusFrame(unfocused, kWidth, kHeight));
    // Dotted: along the top, black and white by turns.
    for (int x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(focused[static_cast<size_t>(x)], x % 2 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    // Losing the focus must bring back every pixel, with no trace of the frame.
    SetFocus(parent_);
    EXPECT_EQ(Pixels(slider_), unfocused);
}

}  // namespace
}  // namespace torva2_test
