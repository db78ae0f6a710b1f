#include "platform/torva2/bmp_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace layer {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
// 16 and 64 are OS/2 2.x headers, which give compression codes 3 and 4 other
// meanings (Huffman 1D, RLE24); 52 and 56 are info headers with masks inside.
constexpr std::array<size_t, 8> kHeaderSizes{12, 16, 40, 52, 56, 64, 108, 124};

constexpr uint32_t kCompressRgb = 0;
constexpr uint32_t kCompressRle8 = 1;
constexpr uint32_t kCompressRle4 = 2;
constexpr uint32_t kCompressBitFields = 3;
constexpr uint32_t kCompressJpeg = 4;
constexpr uint32_t kCompressPng = 5;
constexpr uint32_t kCompressAlphaBitFields = 6;

// Index lookup: slots past the file's colour table hold kBadIndex, which no
// XRGB colour has, so a decoder ORs together what it writes and checks once.
constexpr uint32_t kBadIndex = 0xFF000000;
using IndexTable = std::array<uint32_t, 256>;

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le24(const uint8_t* p) { return Le16(p) | uint32_t{p[2]} << 16; }
uint32_t Le32(const uint8_t* p) { return Le24(p) | uint32_t{p[3]} << 24; }

struct Masks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    bool operator==(const Masks&) const = default;
};
constexpr Masks kDefault16{0x7C00, 0x03E0, 0x001F};
constexpr Masks kDefault32{0xFF0000, 0x00FF00, 0x0000FF};

// One colour channel of a 16 or 32 bpp pixel, widened to 0..255 with rounding.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0) {
        const uint32_t max = mask >> shift_;
        scale_ = max ? 255.0 / max : 0.0;
    }
    // v * 255 / (2^n - 1) is never closer than 2^-33 to a half, and the
    // double's error stays under 2^-43, so this is the exactly rounded value.
    uint32_t operator()(uint32_t pixel) const {
        return static_cast<uint32_t>(((pixel & mask_) >> shift_) * scale_ + 0.5);
    }

private:
    uint32_t mask_;
    int shift_;
    double scale_;
};

class BitFields {
public:
    explicit BitFields(const Masks& m) : red_(m.red), green_(m.green), blue_(m.blue) {}
    uint32_t operator()(uint32_t pixel) const { return red_(pixel) << 16 | green_(pixel) << 8 | blue_(pixel); }

private:
    Channel red_;
    Channel green_;
    Channel blue_;
};

// A mask is one run of set bits (or none) inside the pixel.
bool ValidMask(uint32_t mask, int bitCount) {
    if (bitCount == 16 && mask > 0xFFFF) return false;
    const uint32_t run = mask >> (mask ? std::countr_zero(mask) : 0);
    return (run & (run + 1)) == 0;
}

// Where the parts of a file are, every field checked against the file.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kCompressRgb;
    Masks masks;
    std::span<const uint8_t> colourTable;
    size_t entrySize = 4;  // RGBTRIPLE (core header) or RGBQUAD
    size_t pixelOffset = 0;
    size_t stride = 0;  // bytes per row of uncompressed pixels
};

// Why a format is refused; nullptr when it is one the decoder reads.
const char* FormatRefusal(const Layout& l) {
    const int b = l.bitCount;
    switch (l.compression) {
    case kCompressRgb:
        return b == 1 || b == 2 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32 ? nullptr : "unknown bit count";
    case kCompressRle8:
        if (b != 8) return "RLE8 with a bit count other than 8";
        return l.topDown ? "top-down RLE" : nullptr;
    case kCompressRle4:
        if (b != 4) return "RLE4 with a bit count other than 4";
        return l.topDown ? "top-down RLE" : nullptr;
    case kCompressBitFields:
    case kCompressAlphaBitFields:
        if (b != 16 && b != 32) return "bit fields with a bit count other than 16 or 32";
        return ValidMask(l.masks.red, b) && ValidMask(l.masks.green, b) && ValidMask(l.masks.blue, b)
                   ? nullptr
                   : "bit-field mask not one run of bits";
    case kCompressJpeg:
        return "JPEG compression";
    case kCompressPng:
        return "PNG compression";
    default:
        return "unknown compression";
    }
}

// Fills the layout; returns why the file is refused, nullptr when it is not.
const char* ReadLayout(std::span<const uint8_t> file, Layout& l) {
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') return "not a bitmap file";
    const uint8_t* f = file.data();
    const size_t pixelOffset = Le32(f + 10);
    const size_t headerSize = Le32(f + 14);
    if (std::find(kHeaderSizes.begin(), kHeaderSizes.end(), headerSize) == kHeaderSizes.end())
        return "unknown header size";
    if (file.size() < kFileHeaderSize + headerSize) return "header cut short";
    const uint8_t* h = f + kFileHeaderSize;
    const bool os2v2 = headerSize == 16 || headerSize == 64;

    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t coloursUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        planes = Le16(h + 8);
        l.bitCount = static_cast<int>(Le16(h + 10));
        l.entrySize = 3;
    } else {
        width = static_cast<int32_t>(Le32(h + 4));
        height = static_cast<int32_t>(Le32(h + 8));
        planes = Le16(h + 12);
        l.bitCount = static_cast<int>(Le16(h + 14));
        if (headerSize >= 40) {  // a 16-byte OS/2 header ends before these
            l.compression = Le32(h + 16);
            coloursUsed = Le32(h + 32);
        }
    }
    l.topDown = height < 0;
    height = std::abs(height);
    if (planes != 1) return "planes other than 1";
    if (width <= 0 || height == 0) return "no width or height";
    if (width > kMaxPictureDimension || height > kMaxPictureDimension || width * height > kMaxPicturePixels)
        return "larger than the size limit";
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);

    // OS/2 2.x gives codes 3 and 4 meanings of its own.
    if (os2v2 && l.compression == kCompressBitFields) return "Huffman compression";
    if (os2v2 && l.compression == kCompressJpeg) return "RLE24 compression";
    size_t tableStart = kFileHeaderSize + headerSize;
    if (l.compression == kCompressBitFields || l.compression == kCompressAlphaBitFields) {
        const uint8_t* m = h + 40;  // inside headers of 52 bytes and more, else right after the header
        if (headerSize == 40) {
            tableStart += l.compression == kCompressBitFields ? 12 : 16;
            if (tableStart > file.size()) return "bit-field masks cut short";
        }
        l.masks = {Le32(m), Le32(m + 4), Le32(m + 8)};
    } else {
        l.masks = l.bitCount == 16 ? kDefault16 : kDefault32;
    }
    if (const char* refusal = FormatRefusal(l)) return refusal;

    if (pixelOffset < tableStart || pixelOffset > file.size()) return "pixel data offset outside the file";
    l.pixelOffset = pixelOffset;
    if (l.bitCount <= 8) {
        // The table is what the header declares, cut at the pixels: OS/2 1.x
        // files declare nothing and some files declare more than they hold.
        const size_t declared = coloursUsed == 0 ? size_t{1} << l.bitCount : coloursUsed;
        const size_t entries =
            std::min({declared, size_t{1} << l.bitCount, (pixelOffset - tableStart) / l.entrySize});
        l.colourTable = file.subspan(tableStart, entries * l.entrySize);
    }

    if (l.compression != kCompressRle8 && l.compression != kCompressRle4) {
        const size_t rowBits = static_cast<size_t>(l.width) * static_cast<size_t>(l.bitCount);
        l.stride = (rowBits + 31) / 32 * 4;
        // The last row's padding may be missing.
        const size_t needed = l.stride * static_cast<size_t>(l.height - 1) + (rowBits + 7) / 8;
        if (file.size() - pixelOffset < needed) return "pixel data cut short";
    }
    return nullptr;
}

// Decodes one row of 1, 2, 4 or 8 bit indices (leftmost pixel in the high
// bits); returns the OR of the colours written.
template <int Bits>
uint32_t IndexedRow(const uint8_t* src, unsigned width, const IndexTable& colours, uint32_t* out) {
    constexpr unsigned kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    uint32_t seen = 0;
    for (unsigned x = 0; x < width; ++x) {
        const unsigned shift = 8 - Bits * (x % kPerByte + 1);
        const uint32_t colour = colours[(src[x / kPerByte] >> shift) & kMask];
        seen |= colour;
        out[x] = colour;
    }
    return seen;
}

// A row of 8-bit indices into a table of all 256 colours, where no index can
// be bad: with nothing to check the loop is a plain lookup, a third faster.
void FullTableRow(const uint8_t* src, unsigned width, const IndexTable& colours, uint32_t* out) {
    for (unsigned x = 0; x < width; ++x) out[x] = colours[src[x]];
}

// Four pixels at a time from three whole words, then the rest one by one.
void Rgb24Row(const uint8_t* src, unsigned width, uint32_t* out) {
    unsigned x = 0;
    for (; x + 4 <= width; x += 4, src += 12) {
        const uint32_t w0 = Le32(src);
        const uint32_t w1 = Le32(src + 4);
        const uint32_t w2 = Le32(src + 8);
        out[x] = w0 & 0xFFFFFF;
        out[x + 1] = w0 >> 24 | (w1 & 0xFFFF) << 8;
        out[x + 2] = w1 >> 16 | (w2 & 0xFF) << 16;
        out[x + 3] = w2 >> 8;
    }
    for (; x < width; ++x, src += 3) out[x] = Le24(src);
}

// Calls row(source, destination) for each stored row, bottom-up or top-down,
// and ORs together what it returns.
template <typename RowFn>
uint32_t ForEachRow(const Layout& l, std::span<const uint8_t> file, Surface& out, RowFn row) {
    const uint8_t* pixels = file.data() + l.pixelOffset;
    uint32_t seen = 0;
    for (int i = 0; i < l.height; ++i) {
        seen |= row(pixels + l.stride * static_cast<size_t>(i), out.row(l.topDown ? i : l.height - 1 - i));
    }
    return seen;
}

const char* DecodeUncompressed(const Layout& l, std::span<const uint8_t> file, const IndexTable& colours, Surface& out) {
    const unsigned width = static_cast<unsigned>(l.width);
    uint32_t seen = 0;
    switch (l.bitCount) {
    case 1:
        seen = ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) { return IndexedRow<1>(s, width, colours, d); });
        break;
    case 2:
        seen = ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) { return IndexedRow<2>(s, width, colours, d); });
        break;
    case 4:
        seen = ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) { return IndexedRow<4>(s, width, colours, d); });
        break;
    case 8:
        if (l.colourTable.size() == 256 * l.entrySize) {
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) {
                FullTableRow(s, width, colours, d);
                return 0u;
            });
        } else {
            seen = ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) { return IndexedRow<8>(s, width, colours, d); });
        }
        break;
    case 16: {
        // Every 16-bit value converted once.
        const BitFields fields(l.masks);
        std::vector<uint32_t> lookup(65536);
        for (uint32_t v = 0; v < lookup.size(); ++v) lookup[v] = fields(v);
        const uint32_t* table = lookup.data();
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) {
            for (unsigned x = 0; x < width; ++x) d[x] = table[Le16(s + 2 * x)];
            return 0u;
        });
        break;
    }
    case 24:
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) {
            Rgb24Row(s, width, d);
            return 0u;
        });
        break;
    case 32:
        if (l.masks == kDefault32) {
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) {
                for (unsigned x = 0; x < width; ++x) d[x] = Le32(s + 4 * x) & 0xFFFFFF;
                return 0u;
            });
        } else {
            const BitFields fields(l.masks);
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d) {
                for (unsigned x = 0; x < width; ++x) d[x] = fields(Le32(s + 4 * x));
                return 0u;
            });
        }
        break;
    }
    return (seen & kBadIndex) == 0 ? nullptr : "colour index past the colour table";
}

// Decodes an RLE8 or RLE4 stream, bottom row first, up to its end-of-bitmap
// code. A run or a move past the end of its row or past the last row fails,
// and so does a stream that ends before that code.
template <int Bits>
const char* DecodeRle(std::span<const uint8_t> stream, const IndexTable& colours, Surface& out) {
    const unsigned width = static_cast<unsigned>(out.width());
    const unsigned height = static_cast<unsigned>(out.height());
    const uint8_t* p = stream.data();
    const uint8_t* const end = p + stream.size();
    unsigned x = 0;
    unsigned y = 0;  // counted from the bottom row
    uint32_t seen = 0;
    while (end - p >= 2) {
        const unsigned count = p[0];
        const unsigned code = p[1];
        p += 2;
        if (count > 0) {  // a run of one index (RLE4: of two alternating ones)
            if (y >= height || count > width - x) return "RLE run past its row";
            uint32_t* dst = out.row(static_cast<int>(height - 1 - y)) + x;
            if constexpr (Bits == 8) {
                seen |= colours[code];
                std::fill_n(dst, count, colours[code]);
            } else {
                const uint32_t pair[2] = {colours[code >> 4], colours[code & 15]};
                seen |= pair[0] | (count > 1 ? pair[1] : 0);
                for (unsigned k = 0; k < count; ++k) dst[k] = pair[k & 1];
            }
            x += count;
        } else if (code == 0) {  // end of line
            if (y >= height) return "RLE line past the last row";
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            return (seen & kBadIndex) == 0 ? nullptr : "colour index past the colour table";
        } else if (code == 2) {  // move right and up
            if (end - p < 2) return "RLE stream cut short";
            const unsigned dx = p[0];
            const unsigned dy = p[1];
            p += 2;
            if (dx > width - x || dy > height - y) return "RLE move past the picture";
            x += dx;
            y += dy;
        } else {  // `code` literal indices, padded to a 16-bit word
            const size_t bytes = (code * Bits + 7) / 8;
            const size_t padded = bytes + (bytes & 1);
            if (y >= height || code > width - x) return "RLE run past its row";
            if (static_cast<size_t>(end - p) < padded) return "RLE stream cut short";
            seen |= IndexedRow<Bits>(p, code, colours, out.row(static_cast<int>(height - 1 - y)) + x);
            p += padded;
            x += code;
        }
    }
    return "RLE stream without its end";
}

std::optional<DecodedPicture> Decode(std::span<const uint8_t> file, const char*& refusal) {
    Layout l;
    refusal = ReadLayout(file, l);
    if (refusal) return std::nullopt;

    // Pixels an RLE stream never sets are black; other files set them all.
    const bool rle = l.compression == kCompressRle8 || l.compression == kCompressRle4;
    DecodedPicture picture{rle ? Surface(l.width, l.height) : Surface::Unfilled(l.width, l.height), {}};
    IndexTable colours;
    colours.fill(kBadIndex);
    for (size_t i = 0; i * l.entrySize < l.colourTable.size(); ++i) {
        colours[i] = Le24(l.colourTable.data() + i * l.entrySize);
        picture.palette.push_back(colours[i]);
    }

    switch (l.compression) {
    case kCompressRle8:
        refusal = DecodeRle<8>(file.subspan(l.pixelOffset), colours, picture.pixels);
        break;
    case kCompressRle4:
        refusal = DecodeRle<4>(file.subspan(l.pixelOffset), colours, picture.pixels);
        break;
    default:
        refusal = DecodeUncompressed(l, file, colours, picture.pixels);
        break;
    }
    if (refusal) return std::nullopt;
    return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodeBmp(std::span<const uint8_t> file, const char** refusal) {
    const char* why = nullptr;
    std::optional<DecodedPicture> picture = Decode(file, why);
    if (refusal) *refusal = why;
    return picture;
}

}  // namespace layer
