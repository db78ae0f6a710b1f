/*
 * Builds bitmap files in memory and turns 24-bit ones back into pixels. Bmp24 samples a function
 * into rows, MakeBmp packs the rows bottom-up with padding, and EncodeBmp puts the headers and
 * tables in front. The fields are only ever appended, so the order of the calls is the layout of
 * the file. ReadSnapshot undoes the row order and the padding.
 */
#include "tests/support/bmp.h"

#include <fstream>
#include <iterator>

#include "tests/support/bytes.h"

namespace petal_test {

std::vector<uint8_t> EncodeBmp(const BmpFile& file) {
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes for each
    // mask and colour: 54 with neither, 1078 with 256 colours.
    const uint32_t offset = static_cast<uint32_t>(14 + 40 + 4 * (file.masks.size() + file.colours.size()));
    std::vector<uint8_t> s{'B', 'M'};
    Put32(s, offset + static_cast<uint32_t>(file.pixels.size()));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(file.width));
    Put32(s, static_cast<uint32_t>(file.height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(file.bitCount));
    Put32(s, file.compression);
    Put32(s, static_cast<uint32_t>(file.pixels.size()));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, static_cast<uint32_t>(file.colours.size()));
    Put32(s, 0);
    for (uint32_t m : file.masks) Put32(s, m);
    for (uint32_t c : file.colours) Put32(s, c);  // blue, green, red, 0
    s.insert(s.end(), file.pixels.begin(), file.pixels.end());
    return s;
}

std::string MakeBmp(int bpp, const std::vector<std::vector<uint32_t>>& rows, const std::vector<uint32_t>& table) {
    int height = static_cast<int>(rows.size());
    int width = static_cast<int>(rows[0].size());
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and fill 16. The
    // width comes from the first row, so there must be one.
    size_t stride = static_cast<size_t>((width * bpp / 8 + 3) / 4 * 4);
    std::vector<uint8_t> pixels;
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = pixels.size();
        for (uint32_t p : rows[static_cast<size_t>(y)]) {
            if (bpp == 8) {
                pixels.push_back(static_cast<uint8_t>(p));
            } else {
                pixels.push_back(static_cast<uint8_t>(p & 0xFF));
                pixels.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
                pixels.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));
            }
        }
        pixels.resize(start + stride, 0);
    }
    const std::vector<uint8_t> file =
        EncodeBmp({.width = width, .height = height, .bitCount = bpp, .colours = table, .pixels = pixels});
    return {file.begin(), file.end()};
}

std::string Bmp24(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    // The height must be at least 1, since MakeBmp reads the first row.
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(height),
                                            std::vector<uint32_t>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = pixel(x, y);
    return MakeBmp(24, rows);
}

Snapshot ReadSnapshot(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Snapshot s;
    // A file that cannot be opened gives no bytes and ends here too, as an empty snapshot. The 54
    // bytes keep the header reads below within the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return s;
    auto u32 = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); };
    s.width = static_cast<int>(u32(18));
    s.height = static_cast<int>(u32(22));
    size_t offset = u32(10);
    size_t row = (static_cast<size_t>(s.width) * 3 + 3) & ~size_t{3};
    // A file cut short gives a fresh empty snapshot, because s already has its size set but no
    // pixels.
    if (b.size() < offset + row * s.height) return Snapshot{};
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y) {
        // The last row in the file is the top one: with 480 rows, y = 0 reads row 479.
        const uint8_t* src = b.data() + offset + row * (s.height - 1 - y);
        for (int x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y) * s.width + x] =
                src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
    }
    return s;
}

}  // namespace petal_test
