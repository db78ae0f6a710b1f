/*
 * Builds uncompressed BMP files in memory and reads 24-bit ones back into pixels. Bmp24 asks a
 * function for each pixel and hands the rows to MakeBmp, while ReadSnapshot undoes the same
 * layout. Callers see 0xRRGGBB values with y 0 at the top; the file holds rows bottom-up, blue
 * byte first, each padded to four bytes.
 */
#include "tests/support/bmp.h"

#include <fstream>
#include <iterator>

namespace petal_test {

namespace {

// Writes the low byte first whatever the machine's own byte order, and drops bits above the
// sixteenth.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

// Needs at least one row, since the width comes from the first, and all rows of that same width.
// At 8 bits the values are indexes into the table; at 24 they are colours.
std::string MakeBmp(int bpp, const std::vector<std::vector<uint32_t>>& rows, const std::vector<uint32_t>& table) {
    int height = static_cast<int>(rows.size());
    int width = static_cast<int>(rows[0].size());
    // Rounds a row up to a multiple of four: 101 pixels at 24 bits take 303 bytes, stored as 304.
    int stride = (width * bpp / 8 + 3) / 4 * 4;
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    std::string s = "BM";
    Put32(s, offset + static_cast<uint32_t>(stride * height));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(width));
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bpp));
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(stride * height));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, static_cast<uint32_t>(table.size()));
    Put32(s, 0);
    for (uint32_t c : table) Put32(s, c);  // blue, green, red, 0
    // A positive height in the header means bottom-up storage, so the last row is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (uint32_t p : rows[y]) {
            if (bpp == 8) {
                row += static_cast<char>(p);
            } else {
                row += static_cast<char>(p & 0xFF);
                row += static_cast<char>((p >> 8) & 0xFF);
                row += static_cast<char>((p >> 16) & 0xFF);
            }
        }
        row.resize(static_cast<size_t>(stride), '\0');
        s += row;
    }
    return s;
}

std::string Bmp24(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(height), std::vector<uint32_t>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = pixel(x, y);
    return MakeBmp(24, rows);
}

Snapshot ReadSnapshot(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Snapshot s;
    // A file that cannot be opened leaves the buffer empty and ends here too, so callers check the
    // width before they trust the pixels.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return s;
    // The top byte is widened to unsigned before its shift, because 128 or more shifted by 24 does
    // not fit a signed int.
    auto u32 = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); };
    s.width = static_cast<int>(u32(18));
    s.height = static_cast<int>(u32(22));
    size_t offset = u32(10);
    size_t row = (static_cast<size_t>(s.width) * 3 + 3) & ~size_t{3};
    // A file cut short in its pixels yields an empty snapshot instead of a partial one.
    if (b.size() < offset + row * s.height) return Snapshot{};
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y) {
        // Turns the stored order over: with 480 rows, y 0 is read from stored row 479.
        const uint8_t* src = b.data() + offset + row * (s.height - 1 - y);
        for (int x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y) * s.width + x] = src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
    }
    return s;
}

}  // namespace petal_test
