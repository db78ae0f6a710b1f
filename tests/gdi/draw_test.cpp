// Rectangles, focus rectangles, lines, pixels and masked images.
#include <string>
#include <vector>

#include "tests/gdi/gdi_test_support.h"

using layer::Rect;
using layer::Surface;

namespace {

// Draws on tiny images and compares them, mostly as rows of '#' and '.', so that each expected
// shape can be read off the test. State set on a DC, such as pen, brush, position and raster mode,
// carries over from call to call, and several checks build on what the calls before them left.
// Pens and brushes made here are swapped out of the DC before they are deleted, as the fixture's
// leak check requires.
class DrawTest : public GdiTest {};

// The image as rows of characters: '#' for the colour c, '.' for anything else.
std::vector<std::string> Picture(MemoryImage& image, uint32_t c) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.pixels().height(); ++y) {
        std::string row;
        for (int x = 0; x < image.pixels().width(); ++x) row += image.at(x, y) == c ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST_F(DrawTest, FillFrameAndInvert) {
    MemoryImage image(6, 5);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{1, 1, 5, 4};
    EXPECT_TRUE(FrameRect(image.dc, &r, red));
    EXPECT_EQ(Picture(image, 0xFF0000), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));
    RECT inner{2, 2, 4, 3};
    EXPECT_TRUE(FillRect(image.dc, &inner, red));
    // Frame and inner fill together make all twelve pixels of r red, so inverting turns the block
    // to 0x00FFFF. A pixel that either call missed would come out white.
    InvertRect(image.dc, &r);
    EXPECT_EQ(Picture(image, 0x00FFFF), (std::vector<std::string>{"......", ".####.", ".####.", ".####.", "......"}));
    EXPECT_EQ(image.pixels().takeDirty(), (Rect{1, 1, 5, 4}));
    RECT empty{3, 3, 3, 9};
    // An empty rectangle succeeds and draws nothing, while an unknown brush or a null rectangle is
    // an error.
    EXPECT_TRUE(FrameRect(image.dc, &empty, red));
    EXPECT_FALSE(FillRect(image.dc, &r, 0x7777));
    EXPECT_FALSE(FillRect(image.dc, nullptr, red));
    DeleteObject(red);
}

TEST_F(DrawTest, FocusRectangleIsDottedAndDrawingItTwiceRemovesIt) {
    MemoryImage image(7, 6);
    RECT r{0, 0, 7, 5};
    DrawFocusRect(image.dc, &r);
    // The dots are the border pixels where x + y is even, so the sides show only in row 2 between
    // the corners. Row 5 lies below the rectangle.
    EXPECT_EQ(Picture(image, 0xFFFFFF),
              (std::vector<std::string>{"#.#.#.#", ".......", "#.....#", ".......", "#.#.#.#", "......."}));
    DrawFocusRect(image.dc, &r);
    EXPECT_EQ(Picture(image, 0), std::vector<std::string>(6, "#######"));
}

TEST_F(DrawTest, RectangleWithPenAndBrush) {
    MemoryImage image(6, 6);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(image.dc, blue);
    HGDIOBJ oldPen = SelectObject(image.dc, GetStockObject(WHITE_PEN));
    // Right and bottom are exclusive: the pen takes columns and rows 1 and 4, which leaves the
    // brush the 2x2 middle.
    EXPECT_TRUE(Rectangle(image.dc, 1, 1, 5, 5));
    EXPECT_EQ(Picture(image, 0xFFFFFF),
              (std::vector<std::string>{"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    EXPECT_EQ(Picture(image, 0x0000FF),
              (std::vector<std::string>{"......", "......", "..##..", "..##..", "......", "......"}));
    // Without a pen the brush fills one pixel short on the right and bottom.
    PatBlt(image.dc, 0, 0, 6, 6, BLACKNESS);
    SelectObject(image.dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(image.dc, 5, 5, 1, 1));  // corners in either order
    EXPECT_EQ(Picture(image, 0x0000FF),
              (std::vector<std::string>{"......", ".###..", ".###..", ".###..", "......", "......"}));
    SelectObject(image.dc, oldPen);
    SelectObject(image.dc, oldBrush);
    DeleteObject(blue);
}

TEST_F(DrawTest, LinesLeaveOutTheirLastPoint) {
    MemoryImage image(6, 5);
    HGDIOBJ old = SelectObject(image.dc, GetStockObject(WHITE_PEN));
    EXPECT_EQ(MoveTo(image.dc, 0, 0), 0u);
    EXPECT_TRUE(LineTo(image.dc, 4, 4));
    EXPECT_TRUE(LineTo(image.dc, 4, 0));
    // From (4, 0) to (0, 1) the line draws (4, 0), (3, 0), (2, 1) and (1, 1): halfway along it
    // steps to row 1. The pixel (4, 0), left out by the line before, is drawn here as a first
    // point.
    EXPECT_TRUE(LineTo(image.dc, 0, 1));
    EXPECT_EQ(Picture(image, 0xFFFFFF), (std::vector<std::string>{"#..##.", ".##.#.", "..#.#.", "...##.", "....#."}));
    // MoveTo returns the old position with x in the low word. It is (0, 1), the end of the last
    // line, even though that pixel was not drawn.
    EXPECT_EQ(MoveTo(image.dc, 5, 5), static_cast<DWORD>(MAKELONG(0, 1)));
    SelectObject(image.dc, old);
}

TEST_F(DrawTest, DottedPensAndRasterModes) {
    MemoryImage image(8, 3, RGB(0, 0, 255));
    HPEN dots = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(image.dc, dots);
    SetBkMode(image.dc, TRANSPARENT);
    MoveTo(image.dc, 0, 0);
    LineTo(image.dc, 8, 0);
    SetBkMode(image.dc, OPAQUE);
    SetBkColor(image.dc, RGB(255, 0, 0));
    MoveTo(image.dc, 0, 1);
    LineTo(image.dc, 8, 1);
    EXPECT_EQ(Picture(image, 0xFFFFFF)[0], "#.#.#.#.");
    EXPECT_EQ(Picture(image, 0x0000FF)[0], ".#.#.#.#") << "transparent gaps";
    EXPECT_EQ(Picture(image, 0xFF0000)[1], ".#.#.#.#") << "opaque gaps take the background colour";
    SelectObject(image.dc, GetStockObject(WHITE_PEN));
    EXPECT_EQ(SetROP2(image.dc, R2_XORPEN), R2_COPYPEN);
    MoveTo(image.dc, 0, 2);
    LineTo(image.dc, 4, 2);
    SetROP2(image.dc, R2_NOT);
    LineTo(image.dc, 8, 2);
    // Both modes must give the same colour on blue: white XOR 0x0000FF is 0xFFFF00, and so is its
    // inverse. The second line starts at x = 4, the point the first left out, so there is no gap.
    EXPECT_EQ(Picture(image, 0xFFFF00)[2], "########");
    SelectObject(image.dc, old);
    DeleteObject(dots);
    EXPECT_EQ(CreatePen(1, 1, 0), 0) << "dashes are not drawn";
}

TEST_F(DrawTest, PixelsInsideAndOutsideTheClip) {
    MemoryImage image(4, 4);
    EXPECT_EQ(SetPixel(image.dc, 2, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
    // RGB puts red in the low byte, so the colour value is 0x1E140A and has to be turned round for
    // the surface.
    EXPECT_EQ(image.at(2, 1), 0x0A141Eu) << "surfaces hold 0x00RRGGBB";
    EXPECT_EQ(GetPixel(image.dc, 2, 1), RGB(10, 20, 30));
    EXPECT_EQ(image.pixels().takeDirty(), (Rect{2, 1, 3, 2}));
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 4}, std::pair{0, -1}}) {
        EXPECT_EQ(SetPixel(image.dc, x, y, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(image.dc, x, y), CLR_INVALID);
    }
    HDC bare = CreateCompatibleDC(0);
    EXPECT_EQ(GetPixel(bare, 0, 0), CLR_INVALID);
    DeleteDC(bare);
}

TEST_F(DrawTest, ImagesWithAndWithoutAMask) {
    MemoryImage image(5, 4, RGB(0, 0, 255));
    Surface icon(3, 2);
    icon.row(0)[0] = 0xFF0000;  // opaque red
    icon.row(0)[1] = 0x000000;  // masked black: transparent
    icon.row(0)[2] = 0xFFFFFF;  // masked white: inverts
    icon.row(1)[0] = icon.row(1)[1] = icon.row(1)[2] = 0x00FF00;
    // One entry per pixel, row by row: only the second and third pixels of the top row are masked.
    const std::vector<bool> mask{false, true, true, false, false, false};
    EXPECT_TRUE(layer::gdi::DrawImage(image.dc, 3, 1, icon, &mask));  // the right column is clipped
    EXPECT_EQ(image.at(3, 1), 0xFF0000u);
    EXPECT_EQ(image.at(4, 1), 0x0000FFu);
    EXPECT_EQ(image.at(4, 2), 0x00FF00u);
    EXPECT_EQ(image.pixels().takeDirty(), (Rect{3, 1, 5, 3}));
    EXPECT_TRUE(layer::gdi::DrawImage(image.dc, -1, 0, icon, nullptr));
    // Without a mask every pixel is copied as it is, black included. At x = -1 the icon's first
    // column is cut off, so its second lands in column 0.
    EXPECT_EQ(image.at(0, 0), 0x000000u);
    EXPECT_EQ(image.at(1, 0), 0xFFFFFFu);
    EXPECT_EQ(image.at(0, 1), 0x00FF00u);
    // Five entries cannot describe a 3x2 icon, so the call has to refuse them.
    const std::vector<bool> wrongSize(5);
    EXPECT_FALSE(layer::gdi::DrawImage(image.dc, 0, 0, icon, &wrongSize));
    // Inverting through the mask: white under a set bit turns the destination over.
    EXPECT_TRUE(layer::gdi::DrawImage(image.dc, 0, 2, icon, &mask));
    EXPECT_EQ(image.at(2, 2), 0xFFFF00u);
}

}  // namespace
