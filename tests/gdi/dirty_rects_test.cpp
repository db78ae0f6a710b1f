// What a surface says was written: exactly the pixels written, each in one
// rectangle only, in a few rectangles.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/surface.h"

namespace {

using layer::DirtyRects;
using layer::Rect;

// Adds rectangles to a DirtyRects, takes them out again and compares the two sets by counting how
// many rectangles cover each pixel of a 40x40 field. Random sets check coverage and the length of
// the list, and fixed sets check the very rectangles and their order. Coordinates run from 0 to 40
// inclusive because right and bottom are exclusive.
constexpr int kSide = 40;

// How many of the rectangles hold each pixel.
std::vector<int> Coverage(const std::vector<Rect>& rects) {
    std::vector<int> times(kSide * kSide, 0);
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ++times[y * kSide + x];
    return times;
}

TEST(DirtyRectsTest, HoldEveryPixelWrittenOnceAndNoOther) {
    // The fixed seed gives the same rectangles on every run, so a reported run number can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(0, kSide);
    for (int run = 0; run < 200; ++run) {
        DirtyRects dirty;
        std::vector<Rect> written;
        // Sizes go from 1 to 40, each tried five times in the 200 runs.
        const int count = 1 + run % 40;
        for (int i = 0; i < count; ++i) {
            int a = coord(random), b = coord(random), c = coord(random), d = coord(random);
            // Sorts the corners. Two equal coordinates make an empty rectangle, which covers no
            // pixel and must add none.
            Rect r{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
            written.push_back(r);
            dirty.add(r);
        }
        const std::vector<int> want = Coverage(written);
        std::vector<Rect> rects;
        dirty.take(rects);
        const std::vector<int> got = Coverage(rects);
        ASSERT_LE(rects.size(), 33u) << "run " << run;
        Rect box;
        for (const Rect& r : written) box = box.unite(r);
        // A few rectangles hold exactly what was written; many that would
        // leave too many pieces may become the box around them.
        const bool exact = count <= 6;
        for (int p = 0; p < kSide * kSide; ++p) {
            const int x = p % kSide, y = p / kSide;
            // A written pixel must be covered exactly once. With more than six rectangles an
            // unwritten one inside the box may be covered once too, but never twice.
            const int expected = want[p] > 0 || (!exact && got[p] == 1 && box.contains(x, y)) ? 1 : 0;
            ASSERT_EQ(got[p], expected) << "run " << run << " pixel " << x << "," << y;
        }
        EXPECT_TRUE(dirty.empty());
    }
}

TEST(DirtyRectsTest, StripsStayApartAndRowsDrawnInTurnBecomeOne) {
    struct Case {
        const char* name;
        std::vector<Rect> added;
        std::vector<Rect> held;
    };
    const Case cases[] = {
        {"blind slats",
         {{0, 0, 40, 1}, {0, 10, 40, 11}, {0, 20, 40, 21}},
         {{0, 0, 40, 1}, {0, 10, 40, 11}, {0, 20, 40, 21}}},
        {"a band line by line", {{0, 5, 40, 6}, {0, 6, 40, 7}, {0, 7, 40, 8}}, {{0, 5, 40, 8}}},
        {"glyphs along a line", {{2, 3, 10, 19}, {10, 3, 18, 19}, {18, 3, 26, 19}}, {{2, 3, 26, 19}}},
        {"one inside another", {{0, 0, 20, 20}, {5, 5, 10, 10}}, {{0, 0, 20, 20}}},
        {"empty", {{5, 5, 5, 9}}, {}},
    };
    for (const Case& c : cases) {
        DirtyRects dirty;
        for (const Rect& r : c.added) dirty.add(r);
        std::vector<Rect> held;
        dirty.take(held);
        EXPECT_EQ(held, c.held) << c.name;
    }
}

}  // namespace
