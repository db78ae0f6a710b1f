// The monitors a program is told of: the host's made sound, each one's part
// of a window in its DC's coordinates, the monitor of a point and of a
// window, and the primary.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/monitor.h"
#include "tests/support/headless_layer.h"

namespace {

using layer::Rect;

// A screen of 3200 x 1080 made of the monitors given, and a window manager on it.
class Screen : public petal_test::HeadlessLayer<> {
public:
    // Builds a fresh host and window manager for one test or one case. The monitors go in from the
    // body because host() belongs to the base, which has to be built first.
    explicit Screen(std::vector<Rect> monitors, int width = 3200, int height = 1080)
        : HeadlessLayer(width, height, layer::Script{}, 0) {
        host().setMonitors(std::move(monitors));
    }
};

// One call of the enumeration procedure: the monitor's handle and the rectangle it was told of, in
// the coordinates of the DC enumerated or of the screen without one.
struct Seen {
    HMONITOR monitor;
    Rect rect;
};

// Adds a monitor to the list whose address comes in data. The rectangle is copied field by field,
// since the pointer serves only for the call, and TRUE asks for the next monitor.
BOOL Note(HMONITOR monitor, HDC, RECT* rect, LPARAM data) {
    auto* seen = reinterpret_cast<std::vector<Seen>*>(data);
    seen->push_back({monitor, {rect->left, rect->top, rect->right, rect->bottom}});
    return TRUE;
}

// Notes its monitor as Note does, then answers FALSE, which ends the enumeration.
BOOL OnlyTheFirst(HMONITOR monitor, HDC hdc, RECT* rect, LPARAM data) {
    Note(monitor, hdc, rect, data);
    return FALSE;
}

// Leaves the handles out, so that a test can compare the areas alone with a plain list of
// rectangles.
std::vector<Rect> Rects(const std::vector<Seen>& seen) {
    std::vector<Rect> out;
    for (const Seen& s : seen) out.push_back(s.rect);
    return out;
}

// Collects what EnumDisplayMonitors reports, in its order. The address of the local list can go
// through the LPARAM because the procedure is called only while EnumDisplayMonitors runs.
std::vector<Seen> Enumerate(HDC hdc = 0, const RECT* clip = nullptr) {
    std::vector<Seen> seen;
    EXPECT_TRUE(EnumDisplayMonitors(hdc, clip, Note, reinterpret_cast<LPARAM>(&seen)));
    return seen;
}

// Right and bottom edges are exclusive: x 1919 is the left monitor's last column and 1920 the
// right one's first. The right monitor is 56 pixels shorter than the screen, which leaves a strip
// from y 1024 to 1080 with no monitor, used by the tests of the nearest one.
const Rect kLeft{0, 0, 1920, 1080};
const Rect kRight{1920, 0, 3200, 1024};
const Rect kWhole{0, 0, 3200, 1080};

TEST(Monitors, TheHostsMadeSound) {
    struct Case {
        const char* what;
        std::vector<Rect> reported;
        std::vector<Rect> seen;
    };
    // Monitors are cut to the screen first: one from 1920 to 3500 ends at 3200, and one that
    // starts at 3200 has no pixel left. Empty ones, repeats and those wholly inside another go as
    // well, but a mere overlap (1800 to 2000 here) keeps both. An empty result falls back to the
    // whole screen.
    const Case cases[] = {
        {"none reported: the screen", {}, {kWhole}},
        {"side by side", {kLeft, kRight}, {kLeft, kRight}},
        {"in the host's order, the first the primary", {kRight, kLeft}, {kRight, kLeft}},
        {"a part past the screen cut off", {kLeft, {1920, 0, 3500, 1200}}, {kLeft, {1920, 0, 3200, 1080}}},
        {"one wholly off the screen left out", {kLeft, {3200, 0, 4000, 600}}, {kLeft}},
        {"an empty one left out", {kLeft, {1920, 0, 1920, 1024}, kRight}, {kLeft, kRight}},
        {"a mirror inside another left out", {{0, 0, 1280, 1024}, kLeft, kRight}, {kLeft, kRight}},
        {"the same twice counted once", {kLeft, kLeft, kRight}, {kLeft, kRight}},
        {"overlapping ones both kept",
         {{0, 0, 2000, 1080}, {1800, 0, 3200, 1080}},
         {{0, 0, 2000, 1080}, {1800, 0, 3200, 1080}}},
        {"none left: the screen", {{4000, 0, 5000, 100}}, {kWhole}},
    };
    for (const Case& c : cases) {
        Screen screen(c.reported);
        const std::vector<Seen> seen = Enumerate();
        EXPECT_EQ(Rects(seen), c.seen) << c.what;
        EXPECT_EQ(layer::user::Monitors(), c.seen) << c.what;
        // A handle is the monitor's place in the list counted from 1, which leaves 0 free to mean
        // no monitor. Places are counted after the unusable monitors are dropped.
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].monitor, i + 1) << c.what;
    }
}

TEST(Monitors, AWindowsDCSeesItsClientAreaOnEach) {
    Screen screen({kLeft, kRight});
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MonitorTestWindow";
    RegisterClass(&wc);
    // Its client area from 1800, 100 to 2100, 1100: across the seam, past the
    // right monitor's bottom and the screen's.
    HWND hwnd = CreateWindow("MonitorTestWindow", "", WS_POPUP | WS_VISIBLE, 1800, 100, 300, 1000, 0, 0, 0, nullptr);
    HDC hdc = GetDC(hwnd);
    // Each monitor is moved by the window's origin, 1800, 100, then cut to the 300 x 1000 client
    // area. The left one ends at 1920 - 1800 = 120 and 1080 - 100 = 980; the right one runs from
    // 120 to 300 and ends at 1024 - 100 = 924.
    EXPECT_EQ(Rects(Enumerate(hdc)), (std::vector<Rect>{{0, 0, 120, 980}, {120, 0, 300, 924}}));
    // A clip in the DC's coordinates narrows them, and leaves out what it misses.
    const RECT rightOnly{150, 10, 300, 1000};
    const std::vector<Seen> clipped = Enumerate(hdc, &rightOnly);
    ASSERT_EQ(clipped.size(), 1u);
    // The handle stays 2 though this is the only monitor reported: a clip leaves monitors out
    // without renumbering them.
    EXPECT_EQ(clipped[0].monitor, 2);
    EXPECT_EQ(clipped[0].rect, (Rect{150, 10, 300, 924}));
    // A procedure that answers FALSE hears of no more.
    std::vector<Seen> first;
    // Stopping early is no failure here: the call still answers TRUE.
    EXPECT_TRUE(EnumDisplayMonitors(hdc, nullptr, OnlyTheFirst, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(first.size(), 1u);
    ReleaseDC(hwnd, hdc);
    // Without a DC, the screen's rectangles.
    EXPECT_EQ(Rects(Enumerate()), (std::vector<Rect>{kLeft, kRight}));
    // The window goes before its class, as a class with a window left cannot be unregistered.
    // Other tests register the same name.
    DestroyWindow(hwnd);
    UnregisterClass("MonitorTestWindow", 0);
}

TEST(Monitors, OfAPointAndOfAWindow) {
    Screen screen({kLeft, kRight});
    struct PointCase {
        POINT point;
        DWORD flags;
        HMONITOR monitor;
    };
    // The nearest is measured to the monitor's edge. 1930, 1070 lies 11 columns past the left
    // monitor's last one but 47 rows below the right monitor's last, so the left is nearer.
    const PointCase points[] = {
        {{0, 0}, MONITOR_DEFAULTTONULL, 1},
        {{1919, 500}, MONITOR_DEFAULTTONULL, 1},
        {{1920, 500}, MONITOR_DEFAULTTONULL, 2},
        {{3199, 1023}, MONITOR_DEFAULTTONULL, 2},
        // Below the right monitor, where no monitor is.
        {{3000, 1050}, MONITOR_DEFAULTTONULL, 0},
        {{3000, 1050}, MONITOR_DEFAULTTOPRIMARY, 1},
        {{3000, 1050}, MONITOR_DEFAULTTONEAREST, 2},
        {{1930, 1070}, MONITOR_DEFAULTTONEAREST, 1},
        {{-50, 2000}, MONITOR_DEFAULTTONEAREST, 1},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(MonitorFromPoint(c.point, c.flags), c.monitor) << c.point.x << "," << c.point.y << " " << c.flags;

    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MonitorTestWindow";
    RegisterClass(&wc);
    struct WindowCase {
        Rect rect;
        HMONITOR monitor;
    };
    // The larger share decides. From 1800 to 2100 a window has 120 columns on the left monitor and
    // 180 on the right; from 1700 to 2000 it has 220 and 80.
    const WindowCase windows[] = {
        {{100, 100, 400, 300}, 1},
        {{1800, 100, 2100, 300}, 2},  // more of it on the right
        {{1700, 100, 2000, 300}, 1},
        {{3000, 1030, 3100, 1070}, 2},  // on none: the nearest
    };
    for (const WindowCase& c : windows) {
        HWND hwnd = CreateWindow("MonitorTestWindow", "", WS_POPUP, c.rect.left, c.rect.top, c.rect.width(),
                                 c.rect.height(), 0, 0, 0, nullptr);
        EXPECT_EQ(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), c.monitor) << c.rect.left;
        DestroyWindow(hwnd);
    }
    // A handle of no window gives no monitor, even when the nearest is asked for.
    EXPECT_EQ(MonitorFromWindow(0x7777, MONITOR_DEFAULTTONEAREST), 0);
    UnregisterClass("MonitorTestWindow", 0);
}

TEST(Monitors, InfoOfEach) {
    Screen screen({kLeft, kRight});
    MONITORINFO info{};
    // The caller states the structure's size before the call; the last check shows that a size too
    // small is refused.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(1, &info));
    EXPECT_EQ(info.rcMonitor.right, 1920);
    // The work area reaches the monitor's own edges: nothing is taken off it.
    EXPECT_EQ(info.rcWork.bottom, 1080);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(2, &info));
    EXPECT_EQ(info.rcMonitor.left, 1920);
    EXPECT_EQ(info.rcMonitor.bottom, 1024);
    EXPECT_EQ(info.rcWork.right, 3200);
    EXPECT_EQ(info.dwFlags, 0u);
    // 0 and 3 are the handles just outside the valid 1 and 2.
    EXPECT_FALSE(GetMonitorInfo(0, &info));
    EXPECT_FALSE(GetMonitorInfo(3, &info));
    EXPECT_FALSE(GetMonitorInfo(1, nullptr));
    info.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfo(1, &info));
}

TEST(Monitors, TheLayersWindowsOpenOnTheOwnersOrThePointers) {
    Screen screen({kLeft, kRight});
    SetCursorPos(2500, 400);
    EXPECT_EQ(layer::user::MonitorArea(0), kRight);
    SetCursorPos(10, 10);
    EXPECT_EQ(layer::user::MonitorArea(0), kLeft);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MonitorTestWindow";
    RegisterClass(&wc);
    HWND owner = CreateWindow("MonitorTestWindow", "", WS_POPUP, 2000, 100, 300, 200, 0, 0, 0, nullptr);
    // The pointer still stands at 10, 10 on the left monitor, so the right one can only come from
    // the owner.
    EXPECT_EQ(layer::user::MonitorArea(owner), kRight);
    DestroyWindow(owner);
    UnregisterClass("MonitorTestWindow", 0);
}

}  // namespace
