// Pictures: a bitmap file becomes a bitmap (and a palette for a file with a
// colour table) that a memory DC shows exactly; every failure gives 0 and
// leaves no object behind.
#include "tests/torva2/bmp_files.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

const std::vector<uint32_t> kTable{0x0A141E, 0xFF0000, 0x00FF00, 0x123456};
const std::vector<std::vector<uint32_t>> kIndices{{0, 1, 2}, {3, 0, 1}};

class PictureTest : public EngineTest {
protected:
    ScratchDrive drive_;
};

// The bitmap's pixels through a memory DC, as COLORREFs.
std::vector<COLORREF> ShownPixels(HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

COLORREF AsColorRef(uint32_t xrgb) { return RGB(xrgb >> 16, (xrgb >> 8) & 0xFF, xrgb & 0xFF); }

TEST_F(PictureTest, ColourTablePictureGivesItsPixelsAndPalette) {
    std::string path = drive_.write("A.BMP", MakeBmp(8, kIndices, kTable));
    HDC screen = CreateCompatibleDC(0);
    HPALETTE palette = 999;
    HBITMAP bitmap = EngineLoadPicture(screen, path.c_str(), &palette);
    ASSERT_NE(bitmap, 0);
    ASSERT_NE(palette, 0);

    BITMAP bm{};
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
    std::vector<COLORREF> expected;
    for (const auto& row : kIndices)
        for (uint32_t i : row) expected.push_back(AsColorRef(kTable[i]));
    EXPECT_EQ(ShownPixels(bitmap, 3, 2), expected);

    ASSERT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), kTable.size());
    std::vector<PALETTEENTRY> entries(kTable.size());
    GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    for (size_t i = 0; i < kTable.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), AsColorRef(kTable[i]));
        EXPECT_EQ(entries[i].peFlags, 0);
    }
    DeleteObject(bitmap);
    DeleteObject(palette);
    DeleteDC(screen);
}

TEST_F(PictureTest, TrueColourPictureHasNoPalette) {
    std::string path = drive_.write("B.DIB", MakeBmp(24, {{0x102030, 0xFFFFFF}}));
    HPALETTE palette = 999;
    HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), &palette);
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(palette, 0);
    EXPECT_EQ(ShownPixels(bitmap, 2, 1), (std::vector<COLORREF>{RGB(0x10, 0x20, 0x30), RGB(255, 255, 255)}));
    DeleteObject(bitmap);
}

TEST_F(PictureTest, FailuresGiveZeroAndLeaveNothing) {
    std::string good = MakeBmp(8, kIndices, kTable);
    drive_.write("GOOD.BMP", good);
    drive_.write("CUT.BMP", good.substr(0, 30));  // inside its header
    drive_.write("TEXT.BMP", "not a picture at all");
    drive_.write("EMPTY.BMP", "");
    struct Case {
        const char* path;
        int failGdiAllocation;  // 0: none
    };
    const Case cases[] = {
        {"T:\\MISSING.BMP", 0}, {"T:\\CUT.BMP", 0},      {"T:\\TEXT.BMP", 0},     {"T:\\EMPTY.BMP", 0},
        {"T:\\", 0},            {"Q:\\NODRIVE.BMP", 0}, {"T:\\GOOD.BMP", 1},  // the palette
        {"T:\\GOOD.BMP", 2},                                                     // the bitmap, after the palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " failing allocation " + std::to_string(c.failGdiAllocation));
        long before = Live(layer::Resource::GdiObject);
        layer::Accounting::instance().failNth(layer::Resource::GdiObject, c.failGdiAllocation);
        HPALETTE palette = 999;
        EXPECT_EQ(EngineLoadPicture(0, c.path, &palette), 0);
        EXPECT_EQ(palette, 0);
        EXPECT_EQ(Live(layer::Resource::GdiObject), before);
        layer::Accounting::instance().failNth(layer::Resource::GdiObject, 0);
    }
    EXPECT_EQ(EngineLoadPicture(0, nullptr, nullptr), 0);

    // A file cut short in its pixels is no failure: it shows what it holds.
    drive_.write("PIXELSCUT.BMP", good.substr(0, good.size() - 3));
    HPALETTE palette = 0;
    HBITMAP bitmap = EngineLoadPicture(0, "T:\\PIXELSCUT.BMP", &palette);
    EXPECT_NE(bitmap, 0);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

TEST_F(PictureTest, WithoutAPalettePointerNoPaletteIsMade) {
    std::string path = drive_.write("A.BMP", MakeBmp(8, kIndices, kTable));
    long before = Live(layer::Resource::GdiObject);
    HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), nullptr);
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(Live(layer::Resource::GdiObject), before + 1);
    DeleteObject(bitmap);
}

TEST_F(PictureTest, PaletteMessageRealisesNothingOnTrueColour) {
    std::string path = drive_.write("A.BMP", MakeBmp(8, kIndices, kTable));
    HWND window = MakeWindow(0, 0, 64, 64);
    HPALETTE palette = 0;
    HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), &palette);
    ASSERT_NE(palette, 0);
    EXPECT_EQ(EnginePaletteMessage(window, palette), 0);
    EXPECT_EQ(EnginePaletteMessage(window, 0), 0);
    DeleteObject(bitmap);
    // The palette went back out of the window's DC: it can be deleted.
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(EnginePaletteMessage(window, palette), 0);
}

}  // namespace
}  // namespace torva2_test
