// Pictures: a bitmap file becomes a bitmap (and a palette for a file with a
// colour table) that a memory DC shows exactly; every failure gives 0 and
// leaves no object behind.
#include <filesystem>

#include "platform/torva2/bmp_decode.h"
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
        {"T:\\MISSING.BMP", 0}, {"T:\\CUT.BMP", 0},  {"T:\\TEXT.BMP", 0}, {"T:\\EMPTY.BMP", 0}, {"T:\\", 0},
        {"Q:\\NODRIVE.BMP", 0}, {"T:\\GOOD.BMP", 1},  // the palette
        {"T:\\GOOD.BMP", 2},                          // the bitmap, after the palette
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

// A file of the given pixel format, from the headers of a small 8-bit file
// with the colour table: its size, bit count and compression patched in.
std::string WithPixels(int width, int height, int bits, uint32_t compression, const std::vector<uint32_t>& table,
                       const std::string& pixels) {
    std::string file = MakeBmp(8, {{0}}, table);
    file.resize(54 + 4 * table.size());
    auto patch = [&file](size_t at, uint32_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    patch(18, static_cast<uint32_t>(width), 4);
    patch(22, static_cast<uint32_t>(height), 4);
    patch(28, static_cast<uint32_t>(bits), 2);
    patch(30, compression, 4);
    patch(34, static_cast<uint32_t>(pixels.size()), 4);
    file += pixels;
    patch(2, static_cast<uint32_t>(file.size()), 4);
    return file;
}

// An RLE8 or RLE4 stream of random runs and literals that ends each row.
std::string RandomRle(int bits, int width, int height, uint32_t seed) {
    auto next = [&seed](unsigned below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    std::string s;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const unsigned left = static_cast<unsigned>(width - x);
            if (next(3) == 0 || left < 3) {
                const unsigned n = std::min(left, 1 + next(12));
                s += static_cast<char>(n);
                s += static_cast<char>(next(256));
                x += static_cast<int>(n);
            } else {
                const unsigned n = std::min(left, 3 + next(120));
                const size_t bytes = (n * static_cast<unsigned>(bits) + 7) / 8;
                s += '\0';
                s += static_cast<char>(n);
                for (size_t i = 0; i < bytes + (bytes & 1); ++i) s += static_cast<char>(next(256));
                x += static_cast<int>(n);
            }
        }
        s += std::string("\0\0", 2);
    }
    return s + std::string("\0\1", 2);
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The pixels of part `from` of the bitmap, copied into a bitmap of that
// size, top row first.
std::vector<COLORREF> CopiedPart(HBITMAP bitmap, const RECT& from) {
    const int width = from.right - from.left;
    const int height = from.bottom - from.top;
    HDC source = CreateCompatibleDC(0);
    HDC copy = CreateCompatibleDC(0);
    HBITMAP into = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldCopy = SelectObject(copy, into);
    BitBlt(copy, 0, 0, width, height, source, from.left, from.top, SRCCOPY);
    SelectObject(source, oldSource);
    DeleteDC(source);
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(GetPixel(copy, x, y));
    SelectObject(copy, oldCopy);
    DeleteObject(into);
    DeleteDC(copy);
    return out;
}

// The same part of a whole decoded picture.
std::vector<COLORREF> PartOf(const layer::Surface& picture, const RECT& from) {
    std::vector<COLORREF> out;
    for (int y = from.top; y < from.bottom; ++y)
        for (int x = from.left; x < from.right; ++x) out.push_back(AsColorRef(picture.pixel(x, y)));
    return out;
}

RECT Part(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

// Each file is larger than a piece of the file that is read at a time.
struct LargeFile {
    const char* what;
    std::string bytes;
};

std::vector<LargeFile> LargeFiles() {
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < 200; ++i) table.push_back(0x010203 * i ^ 0x400000);
    std::string topDown =
        petal_test::Bmp24(400, 300, [](int x, int y) { return static_cast<uint32_t>(x * 7919 ^ y * 104729); });
    std::string bottomUp = topDown;
    const uint32_t minus300 = static_cast<uint32_t>(-300);
    for (size_t i = 0; i < 4; ++i) topDown[22 + i] = static_cast<char>(minus300 >> (8 * i));
    return {
        {"24-bit", bottomUp},
        {"24-bit top-down", topDown},
        {"RLE8", WithPixels(700, 420, 8, 1, table, RandomRle(8, 700, 420, 7))},
        {"RLE4", WithPixels(900, 640, 4, 2, std::vector<uint32_t>(table.begin(), table.begin() + 12),
                            RandomRle(4, 900, 640, 11))},
    };
}

TEST_F(PictureTest, EveryPartDrawnIsThatPartOfThePicture) {
    for (const LargeFile& f : LargeFiles()) {
        SCOPED_TRACE(f.what);
        const std::optional<layer::DecodedPicture> whole = layer::DecodeBmp(Bytes(f.bytes));
        ASSERT_TRUE(whole);
        const layer::Surface& picture = whole->pixels;
        const int w = picture.width(), h = picture.height();
        ASSERT_GT(f.bytes.size(), size_t{256 * 1024});
        std::string path = drive_.write("LARGE.BMP", f.bytes);
        HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), nullptr);
        ASSERT_NE(bitmap, 0);
        // Parts drawn one after another from the same bitmap.
        const RECT parts[] = {
            Part(0, 0, w, h),              // all of it
            Part(0, 0, w / 3, h),          // its left
            Part(w / 2, h / 4, w, h / 2),  // rows in the middle, to the right edge
            Part(w - 1, 0, w, 1),          // the top right pixel
            Part(0, h - 7, w, h),          // the bottom rows, whole
            Part(13, 5, w - 17, h - 3),    // inside
            Part(0, 0, w, h),              // all of it again
        };
        for (const RECT& r : parts) {
            SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
                         std::to_string(r.bottom));
            EXPECT_EQ(CopiedPart(bitmap, r), PartOf(picture, r));
        }
        // Read where it is, the bitmap has its pixels made in place.
        EXPECT_EQ(ShownPixels(bitmap, w, h), PartOf(picture, Part(0, 0, w, h)));
        DeleteObject(bitmap);
    }
}

TEST_F(PictureTest, DrawingIntoAPictureKeepsTheRestOfIt) {
    const LargeFile file = LargeFiles()[2];
    const std::optional<layer::DecodedPicture> whole = layer::DecodeBmp(Bytes(file.bytes));
    ASSERT_TRUE(whole);
    std::string path = drive_.write("LARGE.BMP", file.bytes);
    HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), nullptr);
    ASSERT_NE(bitmap, 0);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 100, 50, 300, 200, WHITENESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<COLORREF> expected = PartOf(whole->pixels, Part(0, 0, 700, 420));
    for (int y = 50; y < 250; ++y) std::fill_n(expected.begin() + y * 700 + 100, 300, RGB(255, 255, 255));
    EXPECT_EQ(ShownPixels(bitmap, 700, 420), expected);
    DeleteObject(bitmap);
}

TEST_F(PictureTest, AFileCutShortAfterLoadingShowsWhatItStillHolds) {
    // The pixels are read from the file when they are drawn: a file cut
    // meanwhile shows as a file cut short does.
    for (const LargeFile& f : LargeFiles()) {
        SCOPED_TRACE(f.what);
        std::string path = drive_.write("LARGE.BMP", f.bytes);
        HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), nullptr);
        ASSERT_NE(bitmap, 0);
        const size_t kept = f.bytes.size() * 2 / 3;
        std::filesystem::resize_file(drive_.host("LARGE.BMP"), kept);
        const std::optional<layer::DecodedPicture> cut = layer::DecodeBmp(Bytes(f.bytes.substr(0, kept)));
        ASSERT_TRUE(cut);
        const RECT all = Part(0, 0, cut->pixels.width(), cut->pixels.height());
        EXPECT_EQ(CopiedPart(bitmap, all), PartOf(cut->pixels, all));
        DeleteObject(bitmap);
    }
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
