// Notices: a message box on the black window that moves every few seconds,
// the same way in every run; the code on show.
#include <algorithm>
#include <set>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/torva2/notice.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

using layer::torva2::kNoticeMoveTicks;

// Drives notices through the engine's own calls on a 640x480 window and judges them by the pixels
// read back. Time passes only as a test calls EngineNoticeTick, so moves are counted in ticks and
// need no waiting. Saver leaves its window white, so any black around the box has to come from the
// notice, and Lit then finds the box as the pixels that are not black.
class NoticeTest : public EngineTest {
protected:
    HWND Saver() {
        HWND w = MakeWindow(0, 0, 640, 480);
        UpdateWindow(w);
        HDC hdc = GetDC(w);
        RECT all{0, 0, 640, 480};
        FillRect(hdc, &all, GetStockObject(WHITE_BRUSH));  // whatever was on show before
        ReleaseDC(w, hdc);
        return w;
    }
};

// The bounding box of the non-black pixels; empty when all are black.
layer::Rect Lit(const std::vector<uint32_t>& pixels, int width) {
    // Starts inside out, so the first lit pixel sets all four sides. Right and bottom are
    // exclusive: one lit pixel at (5, 7) gives {5, 7, 6, 8}.
    layer::Rect r{width, 1 << 20, -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 0) continue;
        int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    }
    return r.empty() ? layer::Rect{} : r;
}

TEST_F(NoticeTest, ShownCentredOnBlackAndMovedEveryFewSeconds) {
    HWND saver = Saver();
    EngineShowNotice(saver, kNoticeEmptyList);
    EXPECT_EQ(EngineNoticeCode(), kNoticeEmptyList);
    std::vector<uint32_t> first = Pixels(saver);
    layer::Rect box = Lit(first, 640);
    ASSERT_FALSE(box.empty());
    EXPECT_LT(box.width(), 640);
    // Halving an odd width rounds down, hence the tolerance: a box 301 wide at left 169 gives 169
    // + 150 = 319.
    EXPECT_NEAR(box.left + box.width() / 2, 320, 1);
    EXPECT_NEAR(box.top + box.height() / 2, 240, 1);

    // Counts from 1 to stop one tick short of a move. Each round below therefore opens with the
    // tick that is due to move the box.
    for (unsigned i = 1; i < kNoticeMoveTicks; ++i) EngineNoticeTick(saver);
    EXPECT_EQ(Pixels(saver), first);
    std::set<std::pair<int, int>> places{{box.left, box.top}};
    for (int move = 0; move < 4; ++move) {
        for (unsigned i = 0; i < kNoticeMoveTicks; ++i) EngineNoticeTick(saver);
        std::vector<uint32_t> now = Pixels(saver);
        layer::Rect moved = Lit(now, 640);
        // Only the box is lit: the old one was erased.
        EXPECT_EQ(moved.width(), box.width());
        EXPECT_EQ(moved.height(), box.height());
        EXPECT_GE(moved.left, 0);
        EXPECT_LE(moved.right, 640);
        EXPECT_LE(moved.bottom, 480);
        places.insert({moved.left, moved.top});
    }
    // The start and four moves make at most five places; one repeat is allowed.
    EXPECT_GE(places.size(), 4u);
}

TEST_F(NoticeTest, SameCodeSamePlaces) {
    auto run = [&] {
        HWND saver = Saver();
        EngineShowNotice(saver, kNoticePictureNotLoaded);
        // Three periods, so that the moves are compared as well as the starting place.
        for (unsigned i = 0; i < 3 * kNoticeMoveTicks; ++i) EngineNoticeTick(saver);
        std::vector<uint32_t> pixels = Pixels(saver);
        DestroyWindow(saver);
        return pixels;
    };
    srand(7);
    // The first number after seed 7. Drawing it again after both runs shows that neither took a
    // number or reseeded.
    int expected = rand();
    srand(7);
    std::vector<uint32_t> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(rand(), expected) << "the program's random numbers were used";
}

TEST_F(NoticeTest, RepaintOverTheNoticeIsUndoneByTheNextTick) {
    HWND saver = Saver();
    EngineShowNotice(saver, kNoticeOutOfGdiMemory);
    std::vector<uint32_t> shown = Pixels(saver);
    HDC hdc = GetDC(saver);
    PatBlt(hdc, 0, 0, 640, 480, BLACKNESS);
    ReleaseDC(saver, hdc);
    // One tick has to redraw the box where it stood, without waiting for the next move.
    EngineNoticeTick(saver);
    EXPECT_EQ(Pixels(saver), shown);
}

TEST_F(NoticeTest, CodeIsZeroWithoutANoticeOrItsWindow) {
    EXPECT_EQ(EngineNoticeCode(), 0);
    HWND saver = Saver();
    EngineNoticeTick(saver);  // nothing on show: no harm
    EngineShowNotice(saver, 4321);
    EXPECT_EQ(EngineNoticeCode(), 4321);
    DestroyWindow(saver);
    // Only the window was destroyed, yet the code has to drop to 0, and a tick on the dead handle
    // must do nothing harmful.
    EXPECT_EQ(EngineNoticeCode(), 0);
    EngineNoticeTick(saver);
}

TEST(NoticeMessages, EachCodeSaysItsOwnThing) {
    std::set<std::string> texts;
    for (WORD code : {kNoticePictureNotLoaded, kNoticeOutOfGdiMemory, kNoticeEmptyList,
                      layer::torva2::kNoticeNoSystemFont, WORD{1234}}) {
        std::string utf8 = layer::cp932::ToUtf8(layer::torva2::NoticeMessage(code));
        // These bytes are U+FFFD in UTF-8, the mark of text that could not be converted.
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << utf8;
        texts.insert(utf8);
    }
    // The set drops duplicates, so five entries mean that no two codes share a text.
    EXPECT_EQ(texts.size(), 5u);
    EXPECT_NE(layer::cp932::ToUtf8(layer::torva2::NoticeMessage(1234)).find("1234"), std::string::npos);
    EXPECT_NE(layer::cp932::ToUtf8(layer::torva2::NoticeMessage(kNoticeEmptyList))
                  .find(reinterpret_cast<const char*>(u8"設定")),
              std::string::npos)
        << "the empty-list notice says where to add pictures";
}

TEST_F(NoticeTest, StartupIsReadyWhenTheSystemFontIs) {
    HWND saver = Saver();
    // Whether the font exists depends on the machine, so the expected result is chosen to match.
    EXPECT_EQ(EngineStartup(saver), layer::gdi::SystemFontAvailable() ? 0 : layer::torva2::kNoticeNoSystemFont);
}

}  // namespace
}  // namespace torva2_test
