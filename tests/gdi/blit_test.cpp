// PatBlt and BitBlt: clipping against target and source, raster operations,
// copies within one surface, surface DCs with origin and clip, dirty areas.
#include <functional>
#include <optional>
#include <vector>

#include "tests/gdi/gdi_test_support.h"
#include "tests/support/vector_paths.h"

using layer::Rect;
using layer::Surface;

namespace {

// Runs each blit on small in-memory images, works out from the coordinates alone what each pixel
// should be, and compares that with the surface and with the area it reports as dirty. MemoryImage
// takes the dirty area once after its own fill, so what takeDirty returns later comes from the
// calls under test. Taking it also empties it, so the order of draws and takes matters. The
// fixture checks after each test that no GDI object is left, so whatever a test creates by hand it
// must also deselect and delete.
class BlitTest : public GdiTest {};

// Target corner and size, then the source corner. The PatBlt test walks the same table and ignores
// sx and sy, so a row must make sense both with a source and without one.
struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// Destination 40x30, source 25x20: rectangles inside, across each edge of
// either, entirely outside, empty and negative.
const BlitCase kBlitCases[] = {
    {"inside", 5, 4, 10, 8, 2, 3},
    {"left of target", -6, 2, 12, 5, 0, 0},
    {"below target", 10, 25, 8, 12, 1, 1},
    {"across all target edges", -3, -3, 50, 40, 0, 0},
    {"left of source", 10, 10, 10, 5, -4, 0},
    {"past source right and bottom", 0, 0, 20, 20, 15, 12},
    {"source entirely outside", 0, 0, 10, 10, 30, 0},
    {"target entirely outside", 45, 0, 10, 10, 0, 0},
    {"zero width", 5, 5, 0, 10, 0, 0},
    {"zero height", 5, 5, 10, 0, 0, 0},
    {"negative width", 20, 5, -10, 10, 0, 0},
    {"negative height", 5, 20, 10, -10, 0, 0},
};

TEST_F(BlitTest, SrcCopyIsClippedToTargetAndSource) {
    for (const BlitCase& c : kBlitCases) {
        MemoryImage dst(40, 30, RGB(1, 1, 1));
        MemoryImage src(25, 20);
        // The salt lifts every source pixel to 0x800000 or above, so none can be taken for the
        // untouched background 0x010101.
        FillDistinct(src.pixels(), 0x800000);
        // TRUE is expected for the empty, negative and fully clipped cases too: drawing nothing is
        // not a failure.
        EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY)) << c.name;
        Rect written;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Maps a target pixel back to the source pixel that lands on it. For "left of
                // source", x = 10 gives u = 10 - 10 - 4 = -4, outside, and x = 14 gives u = 0, so
                // only columns 14 to 19 are written and the target keeps its colour in 10 to 13.
                const int u = x - c.x + c.sx, v = y - c.y + c.sy;
                // A negative width or height makes the range empty, since x >= 20 and x < 10
                // cannot both hold, so those cases expect no pixel at all.
                const bool inside =
                    x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && u >= 0 && u < 25 && v >= 0 && v < 20;
                const uint32_t expected = inside ? src.at(u, v) : 0x010101;
                ASSERT_EQ(dst.at(x, y), expected) << c.name << " at " << x << "," << y;
                // The written pixels form one rectangle, so the box grown around them is exactly
                // that rectangle. If nothing is written it stays a default Rect, which takeDirty
                // has to match.
                if (inside) written = written.unite({x, y, x + 1, y + 1});
            }
        }
        EXPECT_EQ(dst.pixels().takeDirty(), written) << c.name;
    }
}

// On each vector path, since they copy large transfers past the cache.
class LargeBlit : public petal_test::OnEveryVectorPath<GdiTest> {};

TEST_P(LargeBlit, CopiesAtEveryAlignmentLandExactly) {
    // Over 4 MB: the copy that bypasses the cache, with its start and width
    // off the 16-byte boundaries by each amount.
    MemoryImage src(1100, 1000);
    // Rows reach only 999 << 12 = 0x3E7000, so the salt sets a bit that no position uses. Without
    // it the source pixel at x = 257, y = 16 would be 0x010101, the same as the background.
    FillDistinct(src.pixels(), 0x400000);
    for (int shift = 0; shift < 4; ++shift) {
        MemoryImage dst(1100, 1000, RGB(1, 1, 1));
        // The width shrinks as the start moves, which keeps the right edge at 1097 and the copy
        // inside both images, so clipping never changes the size. Even at shift 3 it moves 1094 *
        // 998 * 4 = 4,367,248 bytes, still above 4 MB.
        const int x = shift, y = 2, w = 1097 - shift, h = 998;
        ASSERT_TRUE(BitBlt(dst.dc, x, y, w, h, src.dc, 3, 1, SRCCOPY));
        for (int v = 0; v < 1000; ++v)
            for (int u = 0; u < 1100; ++u) {
                // The whole target is compared, not just the rectangle: rows 0 and 1 and the
                // columns on both sides must keep the background, which shows a wide store that
                // runs over an edge.
                const bool inside = u >= x && u < x + w && v >= y && v < y + h;
                ASSERT_EQ(dst.at(u, v), inside ? src.at(u - x + 3, v - y + 1) : 0x010101u)
                    << "shift " << shift << " at " << u << "," << v;
            }
    }
}

// A TEST_P body runs only for the parameters it is instantiated with, so LargeBlit depends on this
// line to run.
PETAL_EVERY_VECTOR_PATH(LargeBlit);

TEST_F(BlitTest, PatBltIsClippedToTheTarget) {
    for (const BlitCase& c : kBlitCases) {
        MemoryImage dst(40, 30, RGB(1, 1, 1));
        EXPECT_TRUE(PatBlt(dst.dc, c.x, c.y, c.w, c.h, WHITENESS)) << c.name;
        Rect expected = Rect{c.x, c.y, c.x + c.w, c.y + c.h}.intersect({0, 0, 40, 30});
        // When nothing is drawn, takeDirty is compared with a default Rect, so an empty
        // intersection is reset whatever coordinates it carries. "zero width", for one, starts out
        // as {5, 5, 5, 15}.
        if (expected.empty()) expected = {};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(dst.at(x, y), expected.contains(x, y) ? 0xFFFFFFu : 0x010101u) << c.name;
        EXPECT_EQ(dst.pixels().takeDirty(), expected) << c.name;
    }
}

TEST_F(BlitTest, OverlappingCopiesWithinOneSurface) {
    struct Shift {
        int dx, dy;
    };
    // The shifts go both ways along each axis and along two diagonals. All are smaller than the
    // 12x9 block, so source and target always overlap, and the moved block stays inside the 30x20
    // image, so clipping plays no part.
    for (Shift s : {Shift{3, 2}, Shift{-3, -2}, Shift{5, 0}, Shift{-5, 0}, Shift{0, 4}, Shift{0, -4}, Shift{2, -3}}) {
        for (DWORD rop : {SRCCOPY, SRCINVERT}) {
            MemoryImage image(30, 20);
            FillDistinct(image.pixels());
            // The expected values must come from a copy made before the call, because the blit
            // overwrites part of its own source.
            const Surface before = image.pixels();
            // With the shift {5, 0}, column 13 is the target of column 8 and also the source of
            // column 18. A plain left to right copy would carry column 8 on into column 18, so the
            // order of copying has to suit the direction of the shift.
            ASSERT_TRUE(BitBlt(image.dc, 8 + s.dx, 6 + s.dy, 12, 9, image.dc, 8, 6, rop));
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 30; ++x) {
                    const bool inside = x >= 8 + s.dx && x < 20 + s.dx && y >= 6 + s.dy && y < 15 + s.dy;
                    uint32_t expected = before.pixel(x, y);
                    if (inside) {
                        const uint32_t from = before.pixel(x - s.dx, y - s.dy);
                        // SRCINVERT also needs the old target value, so both operands are taken
                        // from the image as it was before the blit.
                        expected = rop == SRCCOPY ? from : (from ^ expected);
                    }
                    ASSERT_EQ(image.at(x, y), expected) << s.dx << "," << s.dy << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(BlitTest, RasterOperations) {
    // The three values are chosen so that all ten results differ: s & d is 0x020450, s | d is
    // 0x1F3FF6, s ^ d is 0x1D3BA6 and p ^ d is 0x12CB56. One operation run in place of another in
    // the table cannot pass.
    constexpr uint32_t d = 0x123456, s = 0x0F0FF0, p = 0x00FF00;  // p: the brush RGB(0, 255, 0)
    struct {
        const char* name;
        DWORD rop;
        uint32_t expected;
    } const cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCAND", SRCAND, s & d},
        {"SRCPAINT", SRCPAINT, s | d},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & 0xFFFFFF},
        {"DSTINVERT", DSTINVERT, ~d & 0xFFFFFF},
        {"PATCOPY", PATCOPY, p},
        {"PATINVERT", PATINVERT, p ^ d},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    for (const auto& c : cases) {
        MemoryImage dst(3, 3);
        MemoryImage src(3, 3);
        PatBlt(dst.dc, 0, 0, 3, 3, BLACKNESS);
        // Only the middle pixel gets the operands. The blit is one pixel in size, and its left
        // neighbour, black beforehand, must still be black afterwards.
        dst.pixels().row(1)[1] = d;
        src.pixels().row(1)[1] = s;
        HGDIOBJ old = SelectObject(dst.dc, green);
        EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 1, 1, src.dc, 1, 1, c.rop)) << c.name;
        EXPECT_EQ(dst.at(1, 1), c.expected) << c.name;
        EXPECT_EQ(dst.at(0, 1), 0u) << c.name << " outside the rectangle";
        SelectObject(dst.dc, old);
    }
    // DeleteObject refuses a brush that a DC still holds, and each round has put the old brush
    // back by now.
    DeleteObject(green);
}

TEST_F(BlitTest, MissingSourcesAndTargets) {
    MemoryImage dst(8, 8, RGB(9, 9, 9));
    // This DC is valid as a handle, yet it serves neither as source nor as target, because its
    // stock bitmap has no surface to read or draw on.
    HDC bare = CreateCompatibleDC(0);  // holds only the stock 1x1 bitmap
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 8, 8, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 8, 8, bare, 0, 0, SRCCOPY));
    // An unknown handle is refused like a null one, here for an operation that combines source and
    // target.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 8, 8, 0x7777, 0, 0, SRCINVERT));
    EXPECT_EQ(dst.at(3, 3), 0x090909u) << "nothing drawn without a source";
    EXPECT_FALSE(BitBlt(bare, 0, 0, 8, 8, dst.dc, 0, 0, SRCCOPY)) << "nothing to draw on";
    EXPECT_FALSE(PatBlt(bare, 0, 0, 1, 1, WHITENESS));
    EXPECT_FALSE(PatBlt(0x7777, 0, 0, 1, 1, WHITENESS));
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 1, 1, SRCCOPY)) << "PatBlt takes no source";
    // Operations without a source need none.
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 8, 8, 0, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.at(7, 7), 0u);
    // The null brush paints nothing.
    HGDIOBJ old = SelectObject(dst.dc, GetStockObject(NULL_BRUSH));
    // The call succeeds although no pixel changes: the image is still black from the BLACKNESS
    // blit above.
    EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 8, 8, PATCOPY));
    EXPECT_EQ(dst.at(7, 7), 0u);
    SelectObject(dst.dc, old);
    DeleteDC(bare);
}

TEST_F(BlitTest, SurfaceDCOriginAndClip) {
    Surface window(100, 80, 0x111111);
    // The client's (0, 0) at (10, 20) of the window surface, clipped to (5, 5)-(60, 50).
    HDC dc = layer::gdi::CreateSurfaceDC(&window, 10, 20, {5, 5, 60, 50});
    ASSERT_NE(dc, 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 300, 300, WHITENESS));
    // The origin moves the drawing but not the clip, which is given in surface coordinates. The
    // fill covers 10 to 310 across and 20 to 320 down, and cutting that to {5, 5, 60, 50} leaves
    // {10, 20, 60, 50}.
    const Rect expected{10, 20, 60, 50};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(window.pixel(x, y), expected.contains(x, y) ? 0xFFFFFFu : 0x111111u) << x << "," << y;
    EXPECT_EQ(window.takeDirty(), expected);

    // A copy from a memory image lands at the origin; the window's own pixels copy within it.
    MemoryImage picture(20, 10);
    FillDistinct(picture.pixels());
    EXPECT_TRUE(BitBlt(dc, 2, 3, 20, 10, picture.dc, 0, 0, SRCCOPY));
    // Client (2, 3) plus the origin (10, 20) is (12, 23) on the window. The last source pixel (19,
    // 9) lands on (31, 32), so the dirty area ends at 32 and 33, both exclusive.
    EXPECT_EQ(window.pixel(12, 23), picture.at(0, 0));
    EXPECT_EQ(window.pixel(31, 32), picture.at(19, 9));
    EXPECT_EQ(window.takeDirty(), (Rect{12, 23, 32, 33}));
    EXPECT_TRUE(BitBlt(picture.dc, 0, 0, 20, 10, dc, 2, 3, SRCCOPY));
    // The origin applies when the surface DC is the source as well: picture pixel (5, 5) comes
    // from client (7, 8), which is (17, 28) on the window.
    EXPECT_EQ(picture.at(5, 5), window.pixel(17, 28));

    // Moved and clipped anew, then pointed at nothing.
    EXPECT_TRUE(layer::gdi::SetSurfaceDCTarget(dc, &window, 0, 0, {0, 0, 4, 4}));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 100, 100, BLACKNESS));
    EXPECT_EQ(window.takeDirty(), (Rect{0, 0, 4, 4}));
    EXPECT_EQ(window.pixel(4, 4), 0x111111u);
    // Taking the target away succeeds and keeps the DC alive, but drawing on it fails until it is
    // given a surface again.
    EXPECT_TRUE(layer::gdi::SetSurfaceDCTarget(dc, nullptr, 0, 0, {}));
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, WHITENESS));
    // A clip reaching past the surface is held to it.
    EXPECT_TRUE(layer::gdi::SetSurfaceDCTarget(dc, &window, -5, -5, {-100, -100, 500, 500}));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 1000, 1000, WHITENESS));
    // Rows that already hold the result are not marked, but the earlier white fill stopped at
    // column 60, so every row here still has something to change and the box is the full surface.
    EXPECT_EQ(window.takeDirty(), window.bounds());

    EXPECT_EQ(SelectObject(dc, picture.bitmap), 0) << "bitmaps go into memory DCs only";
    // The refusal must leave the DC usable by its owner, since ReleaseSurfaceDC has to succeed on
    // it below.
    EXPECT_FALSE(DeleteDC(dc)) << "surface DCs are released, not deleted";
    EXPECT_FALSE(layer::gdi::SetSurfaceDCTarget(picture.dc, &window, 0, 0, {}));
    EXPECT_FALSE(layer::gdi::ReleaseSurfaceDC(picture.dc));
    EXPECT_TRUE(layer::gdi::ReleaseSurfaceDC(dc));
}

TEST_F(BlitTest, ScreenSizedBandsLandExactly) {
    // The shape of a wipe step: thin full-width bands from a picture copy.
    MemoryImage screen(640, 480);
    MemoryImage next(640, 480);
    FillDistinct(next.pixels());
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(BitBlt(screen.dc, 0, 48 * i + 21, 640, 6, next.dc, 0, 48 * i + 21, SRCCOPY));
    for (int y = 0; y < 480; ++y) {
        // Repeats the bands by remainder: they cover rows 21 to 26, then 69 to 74, and so on to
        // 453 to 458. Only the first and last columns are checked, where a band of the wrong width
        // would show.
        const bool band = y % 48 >= 21 && y % 48 < 27;
        ASSERT_EQ(screen.at(639, y), band ? next.at(639, y) : 0u) << y;
        ASSERT_EQ(screen.at(0, y), band ? next.at(0, y) : 0u) << y;
    }
    // takeDirty gives one box around all ten bands, gaps included, and 48 * 9 + 27 = 459 is the
    // end of the last one.
    EXPECT_EQ(screen.pixels().takeDirty(), (Rect{0, 21, 640, 48 * 9 + 27}));
}

// A fill or a copy leaves the rows that hold what it would write already
// and marks dirty only the rows it changed: a band that grows over what was
// drawn a tick before is shown again only where it grew.
TEST_F(BlitTest, RowsThatHoldTheResultAlreadyAreLeftAndNotMarked) {
    // The rectangle serves as both target and source position, so a copied pixel always comes from
    // the same place in the next picture.
    struct Op {
        bool copy;  // from the next picture; else a fill with black
        Rect r;
    };
    struct Case {
        const char* name;
        Op first;
        std::optional<POINT> poke;  // a pixel changed between the two
        Op second;
        // The rectangles expected from the second operation, in order. Growing rows 10-17 to rows
        // 4-23 finds the middle eight finished and leaves {4 to 10} and {18 to 24}. A poked pixel
        // brings back its whole row within the rectangle, not just itself.
        std::vector<Rect> dirty;
    };
    // clang-format off
    const Case cases[] = {
        {"a fill grown over its own colour", {false, {0, 10, 40, 18}}, {}, {false, {0, 4, 40, 24}},
         {{0, 4, 40, 10}, {0, 18, 40, 24}}},
        {"a copy grown over what it copied", {true, {0, 10, 40, 18}}, {}, {true, {0, 4, 40, 24}},
         {{0, 4, 40, 10}, {0, 18, 40, 24}}},
        {"a part of each row's width", {false, {5, 10, 25, 18}}, {}, {false, {5, 4, 25, 24}},
         {{5, 4, 25, 10}, {5, 18, 25, 24}}},
        {"a row changed in its last pixel", {false, {0, 10, 40, 18}}, POINT{39, 12}, {false, {0, 10, 40, 18}},
         {{0, 12, 40, 13}}},
        {"a copy's row changed in its first pixel", {true, {0, 10, 40, 18}}, POINT{0, 17}, {true, {0, 10, 40, 18}},
         {{0, 17, 40, 18}}},
        {"the same again", {true, {3, 0, 40, 30}}, {}, {true, {3, 0, 40, 30}}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        MemoryImage screen(40, 30);
        MemoryImage next(40, 30);
        // The two salts keep the pictures apart: next has the 0x800000 bit in every pixel and
        // screen in none, so no row of a first copy is already in place.
        FillDistinct(screen.pixels(), 0x010000);
        FillDistinct(next.pixels(), 0x800000);
        // An ASSERT in a lambda returns from the lambda only, so after a failed call the case
        // still goes on to its comparisons.
        auto apply = [&](const Op& op) {
            const Rect& r = op.r;
            if (op.copy)
                ASSERT_TRUE(BitBlt(screen.dc, r.left, r.top, r.width(), r.height(), next.dc, r.left, r.top, SRCCOPY));
            else
                ASSERT_TRUE(PatBlt(screen.dc, r.left, r.top, r.width(), r.height(), BLACKNESS));
        };
        apply(c.first);
        if (c.poke) screen.pixels().row(c.poke->y)[c.poke->x] = 0x123456;
        const Surface before = screen.pixels();
        // Drops what the first operation marked, so the list taken at the end belongs to the
        // second one alone.
        screen.pixels().takeDirty();
        apply(c.second);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t written = c.second.copy ? next.at(x, y) : 0u;
                ASSERT_EQ(screen.at(x, y), c.second.r.contains(x, y) ? written : before.pixel(x, y))
                    << c.name << " at " << x << "," << y;
            }
        std::vector<Rect> dirty;
        // The separate rectangles are needed here, because the single box from takeDirty would
        // also cover the rows left alone between two strips.
        screen.pixels().takeDirtyRects(dirty);
        EXPECT_EQ(dirty, c.dirty) << c.name;
    }
}

// A new bitmap, and a fill of a whole surface, are written only when first
// used, and a copy over such a surface writes only the rest. Each sequence
// runs twice: on a bitmap left to do so, and on one whose pixels are read
// after every call, which takes the plain way. Both must end alike.
TEST_F(BlitTest, FillsWrittenWhenUsedEndAsPlainOnes) {
    using Step = std::function<void(HDC image, HDC source)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Comparing the two runs cannot show a mistake they share, so one pixel is also pinned to
        // a known value. In "a copy over all of it" the 25x20 source reaches only columns 0 to 23
        // and rows 0 to 18, and the rest has to keep the black fill.
        uint32_t corner;  // the pixel at 0,0 at the end
    };
    const Step white = [](HDC d, HDC) { PatBlt(d, 0, 0, 40, 30, WHITENESS); };
    const Step black = [](HDC d, HDC) { PatBlt(d, 0, 0, 40, 30, BLACKNESS); };
    const Case cases[] = {
        {"a new bitmap is black", {}, 0x000000},
        {"a picture copied onto white",
         {white, [](HDC d, HDC s) { BitBlt(d, 5, 4, 10, 8, s, 2, 1, SRCCOPY); }},
         0xFFFFFF},
        {"a copy across the edges",
         {white, [](HDC d, HDC s) { BitBlt(d, -3, 20, 30, 20, s, 0, 0, SRCCOPY); }},
         0xFFFFFF},
        {"a copy over all of it",
         {black, [](HDC d, HDC s) { BitBlt(d, -1, -1, 50, 50, s, 0, 0, SRCCOPY); }},
         0x401001},  // the source's pixel 1,1
        {"a fill of a part", {white, [](HDC d, HDC) { PatBlt(d, 3, 3, 7, 9, BLACKNESS); }}, 0xFFFFFF},
        {"a fill over a fill", {white, black, [](HDC d, HDC) { PatBlt(d, 0, 0, 40, 2, WHITENESS); }}, 0xFFFFFF},
        {"an operation that reads the target",
         {white, [](HDC d, HDC s) { BitBlt(d, 4, 4, 20, 20, s, 0, 0, SRCINVERT); }},
         0xFFFFFF},
        {"the target inverted", {[](HDC d, HDC) { PatBlt(d, 0, 0, 40, 30, DSTINVERT); }}, 0xFFFFFF},
        {"a copy within the surface",
         {white, [](HDC d, HDC) { PatBlt(d, 0, 0, 5, 5, BLACKNESS); },
          [](HDC d, HDC) { BitBlt(d, 10, 10, 20, 15, d, 0, 0, SRCCOPY); }},
         0x000000},
        {"a brush over all of it",
         {[](HDC d, HDC) {
              HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
              RECT all{0, 0, 40, 30};
              FillRect(d, &all, brush);
              // The brush is gone before anything reads the pixels, so a fill that is put off has
              // to keep the colour and not the handle.
              DeleteObject(brush);
          },
          [](HDC d, HDC s) { BitBlt(d, 30, 0, 10, 30, s, 0, 0, SRCCOPY); }},
         0x123456},
    };
    for (const Case& c : cases) {
        MemoryImage source(25, 20);
        FillDistinct(source.pixels(), 0x400000);
        std::vector<uint32_t> ends[2];
        for (int plain = 0; plain < 2; ++plain) {
            // Built by hand because MemoryImage fills its bitmap on construction, and the first
            // case needs one that nothing has drawn on.
            HDC dc = CreateCompatibleDC(0);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 30);
            HGDIOBJ original = SelectObject(dc, bitmap);
            Surface& pixels = *layer::gdi::BitmapSurface(bitmap);
            // Asking for the pixels makes the surface write out whatever it has put off. Doing so
            // here and after each step leaves nothing pending when the next step starts.
            if (plain) pixels.data();
            for (const Step& step : c.steps) {
                step(dc, source.dc);
                if (plain) pixels.data();
            }
            ends[plain].assign(pixels.data(), pixels.data() + 40 * 30);
            // The bitmap has to leave the DC first, since DeleteObject refuses one that is
            // selected. The pixels reference is dead after the next line, so the result was copied
            // out above.
            SelectObject(dc, original);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        EXPECT_EQ(ends[0], ends[1]) << c.what;
        EXPECT_EQ(ends[0][0], c.corner) << c.what;
    }
}

}  // namespace
