// The screen made of the windows that show: what changed reaches the host's
// pixels once, from the window on top there, and only that is presented.
#include <algorithm>
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

using layer::Rect;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// The headless host, recording what it is asked to present.
class RecordingHost : public layer::HeadlessHost {
public:
    RecordingHost() : HeadlessHost(kWidth, kHeight, layer::Script{}, 10000) {}

    bool screenLost() override { return std::exchange(lose, false); }
    uint32_t* screenMemory() override { return memory.empty() ? nullptr : memory.data(); }
    void present(const layer::Surface& pixels, const std::vector<Rect>& changed) override {
        HeadlessHost::present(pixels, changed);
        presented.insert(presented.end(), changed.begin(), changed.end());
        shownFrom.push_back(&pixels);
    }

    // How many times the presented rectangles hold each pixel.
    std::vector<int> coverage() const {
        std::vector<int> times(kWidth * kHeight, 0);
        for (const Rect& r : presented)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ++times[y * kWidth + x];
        return times;
    }

    bool lose = false;
    std::vector<uint32_t> memory;  // the memory it shows as it is, when it has any
    std::vector<Rect> presented;
    std::vector<const layer::Surface*> shownFrom;  // the pixels of each present
};

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class CompositorTest : public petal_test::LayerTest<RecordingHost> {
protected:
    void SetUp() override {
        StartLayer();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "CompositorTestWindow";
        wc.hbrBackground = GetStockObject(BLACK_BRUSH);
        RegisterClass(&wc);
    }

    HWND Make(int x, int y, int w, int h, DWORD exStyle = 0) {
        return Keep(
            CreateWindowEx(exStyle, "CompositorTestWindow", "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr));
    }

    // Everything drawn so far on the screen, and the record started afresh.
    void Settle() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        wm().compose();
        host().presented.clear();
        host().shownFrom.clear();
    }

    static void Fill(HWND hwnd, RECT r, uint32_t colour) {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }

    uint32_t At(int x, int y) const { return host().screen().pixel(x, y); }
};

TEST_F(CompositorTest, EachChangedPixelIsPresentedOnceAndNothingElse) {
    // A full-screen window with a small one on top of it, as the saver's
    // window with a prompt over it.
    struct Case {
        const char* name;
        bool onSmall;             // drawn in the small window, else in the full-screen one
        std::vector<RECT> drawn;  // in the window's own coordinates
        int presentedPixels;
        int presentedRects;  // at most
    };
    const Case cases[] = {
        // Strips far apart stay apart, as the slats of a blind wipe.
        {"two strips", false, {{0, 2, kWidth, 4}, {0, 40, kWidth, 42}}, 2 * kWidth * 2, 2},
        // What lies under the small window costs nothing.
        {"under the small window", false, {{22, 22, 28, 28}}, 0, 0},
        {"partly under it", false, {{0, 0, kWidth, kHeight}}, kWidth * kHeight - 20 * 20, 4},
        {"in the small window", true, {{5, 5, 10, 10}}, 25, 1},
        {"overlapping fills", true, {{0, 0, 10, 10}, {5, 5, 15, 15}}, 175, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND full = Make(0, 0, kWidth, kHeight);
        HWND small = Make(20, 20, 20, 20, WS_EX_TOPMOST);
        Settle();
        for (const RECT& r : c.drawn) Fill(c.onSmall ? small : full, r, kRed);
        wm().compose();

        std::vector<int> times = host().coverage();
        EXPECT_EQ(std::count(times.begin(), times.end(), 1), c.presentedPixels);
        EXPECT_EQ(std::count_if(times.begin(), times.end(), [](int t) { return t > 1; }), 0) << "presented twice";
        EXPECT_LE(host().presented.size(), static_cast<size_t>(c.presentedRects));
        // The screen shows each window where it is on top, drawn or not.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inSmall = x >= 20 && x < 40 && y >= 20 && y < 40;
                const int wx = inSmall ? x - 20 : x, wy = inSmall ? y - 20 : y;
                const bool drawn =
                    inSmall == c.onSmall && std::any_of(c.drawn.begin(), c.drawn.end(), [&](const RECT& r) {
                        return wx >= r.left && wx < r.right && wy >= r.top && wy < r.bottom;
                    });
                ASSERT_EQ(At(x, y), drawn ? kRed : 0u) << x << "," << y;
                if (times[y * kWidth + x] == 0) continue;
                ASSERT_TRUE(drawn) << "presented unchanged at " << x << "," << y;
            }
        }
        DestroyWindow(small);
        DestroyWindow(full);
        Settle();
    }
}

TEST_F(CompositorTest, AWindowThatCoversTheScreenAloneIsShownAsItIs) {
    // As the saver's window: its own pixels go to the host, composed into
    // nothing; with a prompt over it, the screen is composed once more.
    HWND full = Make(0, 0, kWidth, kHeight);
    Settle();
    Fill(full, {0, 0, kWidth, 8}, kRed);
    wm().compose();
    ASSERT_EQ(host().shownFrom.size(), 1u);
    const layer::Surface* own = host().shownFrom[0];
    EXPECT_EQ(own->width(), kWidth);
    EXPECT_EQ(own->pixel(0, 0), kRed) << "the window's own pixels";

    HWND prompt = Make(10, 10, 20, 10, WS_EX_TOPMOST);
    Settle();
    Fill(prompt, {0, 0, 20, 10}, kGreen);
    Fill(full, {0, 40, kWidth, 48}, kBlue);
    wm().compose();
    ASSERT_EQ(host().shownFrom.size(), 1u);
    EXPECT_NE(host().shownFrom[0], own) << "composed while another window shows";
    EXPECT_EQ(At(15, 15), kGreen);
    EXPECT_EQ(At(0, 45), kBlue);
    EXPECT_EQ(At(0, 0), kRed);

    DestroyWindow(prompt);
    Settle();
    Fill(full, {0, 0, kWidth, 8}, kBlue);
    wm().compose();
    ASSERT_EQ(host().shownFrom.size(), 1u);
    EXPECT_EQ(host().shownFrom[0], own);
    EXPECT_EQ(At(15, 15), 0u) << "what the prompt covered";
    EXPECT_EQ(At(0, 0), kBlue);
}

TEST_F(CompositorTest, OneWindowThatCoversTheScreenDrawsIntoTheHostsMemory) {
    host().memory.assign(kWidth * kHeight, 0x123456);
    auto memoryAt = [&](int x, int y) { return host().memory[y * kWidth + x]; };
    HWND small = Make(0, 0, 10, 10);
    HWND first = Make(0, 0, kWidth, kHeight);
    HWND second = Make(0, 0, kWidth, kHeight, WS_EX_TOPMOST);
    Settle();
    Fill(small, {0, 0, 10, 10}, kGreen);
    Fill(first, {0, 0, kWidth, kHeight - 1}, kRed);
    Fill(second, {0, 0, kWidth, 4}, kBlue);
    EXPECT_EQ(memoryAt(20, 20), kRed) << "the first window that covers the screen draws there";
    EXPECT_EQ(memoryAt(0, 0), kRed) << "no other window does";
    wm().compose();
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(20, 20), 0u) << "the second window, on top, shows";
    EXPECT_EQ(memoryAt(20, 20), kRed) << "what shows is composed elsewhere";

    // Once the first has gone, the next window that covers the screen has
    // the memory, and is shown from it alone.
    DestroyWindow(first);
    DestroyWindow(second);
    HWND third = Make(0, 0, kWidth, kHeight);
    Settle();
    Fill(third, {0, 0, kWidth, kHeight}, kBlue);
    wm().compose();
    EXPECT_EQ(memoryAt(20, 20), kBlue);
    ASSERT_EQ(host().shownFrom.size(), 1u);
    EXPECT_EQ(host().shownFrom[0]->data(), host().memory.data());
    EXPECT_EQ(At(20, 20), kBlue);
    // Made smaller, it draws in memory of its own.
    MoveWindow(third, 0, 0, 30, 30, TRUE);
    Settle();
    Fill(third, {0, 0, 30, 30}, kGreen);
    EXPECT_EQ(memoryAt(5, 5), kBlue);
    wm().compose();
    EXPECT_EQ(At(5, 5), kGreen);
    EXPECT_EQ(At(40, 40), 0u) << "the desktop, where it no longer is";
}

TEST_F(CompositorTest, AWindowThatGoesShowsWhatWasUnderIt) {
    HWND full = Make(0, 0, kWidth, kHeight);
    HWND small = Make(8, 8, 10, 10, WS_EX_TOPMOST);
    Settle();
    Fill(full, {0, 0, kWidth, kHeight}, kBlue);
    Fill(small, {0, 0, 10, 10}, kGreen);
    Settle();
    // Drawn while covered: it shows once the cover goes.
    Fill(full, {0, 0, kWidth, kHeight}, kRed);
    wm().compose();
    EXPECT_EQ(At(10, 10), kGreen);
    DestroyWindow(small);
    wm().compose();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(At(x, y), kRed) << x << "," << y;
}

TEST_F(CompositorTest, PixelsTheHostLostAreComposedAgainWhole) {
    HWND full = Make(0, 0, kWidth, kHeight);
    Settle();
    Fill(full, {0, 0, kWidth, kHeight}, kBlue);
    Settle();
    // The host lost what it showed (an exposure): nothing was drawn, and
    // still all of the screen comes again.
    host().present(layer::Surface(kWidth, kHeight, 0x123456), {{0, 0, kWidth, kHeight}});
    host().presented.clear();
    host().lose = true;
    wm().compose();
    std::vector<int> times = host().coverage();
    EXPECT_EQ(std::count(times.begin(), times.end(), 1), kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(At(x, y), kBlue) << x << "," << y;
}

}  // namespace
}  // namespace user_test
