// Bitmap files for the tests: written from pixels, and snapshots read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace petal_test {

// A file with a 40-byte info header, its fields as given: the bit masks
// (BI_BITFIELDS) and the colour table (RGBQUADs, their number the header's
// colour count) after the header, then the pixels, rows or an RLE stream.
struct BmpFile {
    int width = 1;
    int height = 1;
    int bitCount = 8;
    uint32_t compression = 0;
    std::vector<uint32_t> masks{};
    std::vector<uint32_t> colours{};
    std::vector<uint8_t> pixels{};
};
std::vector<uint8_t> EncodeBmp(const BmpFile& file);

// A bottom-up BMP with an info header. bpp 8: pixels are indices into table
// (XRGB entries); bpp 24: pixels are XRGB values. rows[0] is the top row.
std::string MakeBmp(int bpp, const std::vector<std::vector<uint32_t>>& rows, const std::vector<uint32_t>& table = {});

// A 24-bit bottom-up BMP file of width x height whose pixel (x, y) is
// pixel(x, y) as 0x00RRGGBB.
std::string Bmp24(int width, int height, const std::function<uint32_t(int, int)>& pixel);

// A 24-bit BMP snapshot read back: its size and pixels as 0x00RRGGBB, top row first.
struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Snapshot ReadSnapshot(const std::filesystem::path& file);

}  // namespace petal_test
