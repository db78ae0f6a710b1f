#include "platform/torva2/bmp_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Index lookup: slots past the file's colour table hold black, so an index
// that a short table lacks shows black and no pixel needs a check.
using IndexTable = std::array<uint32_t, 256>;

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le24(const uint8_t* p) { return Le16(p) | uint32_t{p[2]} << 16; }
uint32_t Le32(const uint8_t* p) { return Le24(p) | uint32_t{p[3]} << 24; }

using Masks = BmpLayout::Masks;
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

// Where the parts of a file are, every field checked against the file; the
// colour table as it lies in the file's first bytes.
struct Layout : BmpLayout {
    std::span<const uint8_t> colourTable;
    size_t entrySize = 4;  // RGBTRIPLE (core header) or RGBQUAD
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

// Fills the layout from the first bytes of a file of fileSize bytes (all of
// them, or at least kBmpHeadBytes: no field or table lies further in);
// returns why the file is refused, nullptr when it is not.
const char* ReadLayout(std::span<const uint8_t> head, size_t fileSize, Layout& l) {
    static_assert(kFileHeaderSize + 124 + 16 + 256 * 4 <= kBmpHeadBytes);
    if (fileSize < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') return "not a bitmap file";
    const uint8_t* f = head.data();
    const size_t pixelOffset = Le32(f + 10);
    const size_t headerSize = Le32(f + 14);
    if (std::find(kHeaderSizes.begin(), kHeaderSizes.end(), headerSize) == kHeaderSizes.end())
        return "unknown header size";
    if (fileSize < kFileHeaderSize + headerSize) return "header cut short";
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
    if (width <= 0) return "width of 0 or less";
    if (height == 0) return "height of 0";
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
            if (tableStart > fileSize) return "bit-field masks cut short";
        }
        l.masks = {Le32(m), Le32(m + 4), Le32(m + 8)};
    } else {
        l.masks = l.bitCount == 16 ? kDefault16 : kDefault32;
    }
    if (const char* refusal = FormatRefusal(l)) return refusal;

    if (pixelOffset < tableStart || pixelOffset > fileSize) return "pixel data offset outside the file";
    l.pixelOffset = pixelOffset;
    if (l.bitCount <= 8) {
        // The table is what the header declares, cut at the pixels: OS/2 1.x
        // files declare nothing and some files declare more than they hold.
        const size_t declared = coloursUsed == 0 ? size_t{1} << l.bitCount : coloursUsed;
        const size_t entries =
            std::min({declared, size_t{1} << l.bitCount, (pixelOffset - tableStart) / l.entrySize});
        l.colourTable = head.subspan(tableStart, entries * l.entrySize);
    }

    const size_t rowBits = static_cast<size_t>(l.width) * static_cast<size_t>(l.bitCount);
    l.stride = (rowBits + 31) / 32 * 4;
    return nullptr;
}

// Decodes one row of 1, 2, 4 or 8 bit indices (leftmost pixel in the high bits).
template <int Bits>
void IndexedRow(const uint8_t* src, unsigned width, const IndexTable& colours, uint32_t* out) {
    if constexpr (Bits == 8) {
        for (unsigned x = 0; x < width; ++x) out[x] = colours[src[x]];
    } else {
        constexpr unsigned kPerByte = 8 / Bits;
        constexpr unsigned kMask = (1u << Bits) - 1;
        unsigned x = 0;
        for (; x + kPerByte <= width; x += kPerByte, ++src) {
            const unsigned byte = *src;
            for (unsigned k = 0; k < kPerByte; ++k) out[x + k] = colours[(byte >> (8 - Bits * (k + 1))) & kMask];
        }
        for (unsigned k = 0; x < width; ++x, ++k) out[x] = colours[(*src >> (8 - Bits * (k + 1))) & kMask];
    }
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

#if defined(__x86_64__)
// Four pixels a shuffle, on processors that have one; the last few pixels
// one by one, so that no load reaches past the row's own bytes.
__attribute__((target("ssse3"))) void Rgb24RowShuffled(const uint8_t* src, unsigned width, uint32_t* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    unsigned x = 0;
    for (; x + 6 <= width; x += 4, src += 12) {  // 16 bytes loaded, 18 there
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, spread));
    }
    Rgb24Row(src, width - x, out + x);
}
#endif

#if defined(__x86_64__)
#define PETAL_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Whether the processor permutes the bytes of a whole 64-byte register.
bool HasBytePermutes() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

// Sixteen pixels a permutation of 48 bytes; the loads take only the row's
// own bytes. The pixels are written past the cache, from the first cache line
// of the row on: a picture is drawn into a screen-sized copy that is read
// again only ticks later, so reading its lines in to write them would be
// wasted. The decoder fences them once the whole picture is done.
PETAL_BYTE_PERMUTES void Rgb24RowPermuted(const uint8_t* src, unsigned width, uint32_t* out) {
    alignas(64) static constexpr auto kSpread = [] {
        std::array<uint8_t, 64> spread{};
        for (uint8_t i = 0; i < 16; ++i) spread[4 * i] = 3 * i, spread[4 * i + 1] = 3 * i + 1, spread[4 * i + 2] = 3 * i + 2;
        return spread;
    }();
    const __m512i spread = _mm512_load_si512(kSpread.data());
    constexpr __mmask64 kColourBytes = 0x7777777777777777u;
    constexpr __mmask64 kSixteenPixels = (__mmask64{1} << 48) - 1;
    unsigned x = 0;
    for (; x + 16 <= width && (reinterpret_cast<uintptr_t>(out + x) & 63) != 0; x += 16, src += 48) {
        const __m512i bytes = _mm512_maskz_loadu_epi8(kSixteenPixels, src);
        _mm512_storeu_si512(out + x, _mm512_maskz_permutexvar_epi8(kColourBytes, spread, bytes));
    }
    for (; x + 16 <= width; x += 16, src += 48) {
        const __m512i bytes = _mm512_maskz_loadu_epi8(kSixteenPixels, src);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x),
                            _mm512_maskz_permutexvar_epi8(kColourBytes, spread, bytes));
    }
    Rgb24Row(src, width - x, out + x);
}
#endif

// The fastest 24-bit row this processor has.
using Rgb24RowFn = void (*)(const uint8_t*, unsigned, uint32_t*);
Rgb24RowFn FastestRgb24Row() {
#if defined(__x86_64__)
    if (HasBytePermutes()) return Rgb24RowPermuted;
    if (__builtin_cpu_supports("ssse3")) return Rgb24RowShuffled;
#endif
    return Rgb24Row;
}

#if defined(__x86_64__)
// The blue, green and red bytes of a colour table, each looked up for 64
// indices at once by two permutations of 128 entries.
using ColourPlanes = std::array<std::array<uint8_t, 256>, 3>;
struct PlaneRegisters {
    __m512i plane[3][4];
};

PETAL_BYTE_PERMUTES PlaneRegisters LoadPlanes(const ColourPlanes& planes) {
    PlaneRegisters r;
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < 4; ++k) r.plane[c][k] = _mm512_loadu_si512(planes[c].data() + 64 * k);
    return r;
}

// The pixels of 64 indices, 16 to each of pixels[0..3].
PETAL_BYTE_PERMUTES inline void LookUp64(const PlaneRegisters& t, __m512i indices, __m512i pixels[4]) {
    const __m512i zero = _mm512_setzero_si512();
    const __mmask64 upper = _mm512_movepi8_mask(indices);
    __m512i channel[3];
    for (size_t c = 0; c < 3; ++c)
        channel[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.plane[c][0], indices, t.plane[c][1]),
                                            _mm512_permutex2var_epi8(t.plane[c][2], indices, t.plane[c][3]));
    // Blue, green, red and 0 bytes into pixels: the unpacks work within
    // each 128-bit lane, so the lanes are put in order after.
    const __m512i blueGreenLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
    const __m512i blueGreenHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
    const __m512i redLow = _mm512_unpacklo_epi8(channel[2], zero);
    const __m512i redHigh = _mm512_unpackhi_epi8(channel[2], zero);
    const __m512i p0 = _mm512_unpacklo_epi16(blueGreenLow, redLow);    // pixels 0-3 of each lane
    const __m512i p1 = _mm512_unpackhi_epi16(blueGreenLow, redLow);    // 4-7
    const __m512i p2 = _mm512_unpacklo_epi16(blueGreenHigh, redHigh);  // 8-11
    const __m512i p3 = _mm512_unpackhi_epi16(blueGreenHigh, redHigh);  // 12-15
    // (The zero-masked form: the plain one warns of its unset passthrough.)
    constexpr __mmask16 kAll = 0xFFFF;
    const __m512i a = _mm512_maskz_shuffle_i32x4(kAll, p0, p1, 0x44);
    const __m512i b = _mm512_maskz_shuffle_i32x4(kAll, p0, p1, 0xEE);
    const __m512i c = _mm512_maskz_shuffle_i32x4(kAll, p2, p3, 0x44);
    const __m512i d = _mm512_maskz_shuffle_i32x4(kAll, p2, p3, 0xEE);
    pixels[0] = _mm512_maskz_shuffle_i32x4(kAll, a, c, 0x88);
    pixels[1] = _mm512_maskz_shuffle_i32x4(kAll, a, c, 0xDD);
    pixels[2] = _mm512_maskz_shuffle_i32x4(kAll, b, d, 0x88);
    pixels[3] = _mm512_maskz_shuffle_i32x4(kAll, b, d, 0xDD);
}
#endif

// Pixels of 8-bit indices, each through the colour table.
class IndexLookup {
public:
    explicit IndexLookup(const IndexTable& colours) : colours_(colours) {
#if defined(__x86_64__)
        static const bool permutes = HasBytePermutes();
        if (permutes) {
            planes_ = std::make_unique<ColourPlanes>();
            for (size_t i = 0; i < colours.size(); ++i)
                for (size_t c = 0; c < 3; ++c) (*planes_)[c][i] = static_cast<uint8_t>(colours[i] >> (8 * c));
        }
#endif
    }
    // The n pixels of the indices at src, exactly: nothing is read or
    // written past them.
    void operator()(const uint8_t* src, unsigned n, uint32_t* out) const {
#if defined(__x86_64__)
        if (planes_) return Permuted(src, n, out);
#endif
        for (unsigned x = 0; x < n; ++x) out[x] = colours_[src[x]];
    }
#if defined(__x86_64__)
    // The table split into planes, on processors with byte permutes; else nullptr.
    const ColourPlanes* planes() const { return planes_.get(); }
#endif

private:
    const IndexTable& colours_;
#if defined(__x86_64__)
    std::unique_ptr<ColourPlanes> planes_;

    PETAL_BYTE_PERMUTES void Permuted(const uint8_t* src, unsigned n, uint32_t* out) const {
        const PlaneRegisters table = LoadPlanes(*planes_);
        for (unsigned x = 0; x < n; x += 64) {
            const __mmask64 some = n - x >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - x)) - 1;
            __m512i pixels[4];
            LookUp64(table, _mm512_maskz_loadu_epi8(some, src + x), pixels);
            for (unsigned k = 0; k < 4; ++k)
                _mm512_mask_storeu_epi32(out + x + 16 * k, static_cast<__mmask16>(some >> (16 * k)), pixels[k]);
        }
    }
#endif
};

// Where decoded rows go: the part `from` of the picture lands at `to`, rows
// `stride` pixels apart. A row that lands whole is decoded in its place;
// any other goes through a scratch row, and only what lands is kept.
class RowTarget {
public:
    RowTarget(const Rect& from, uint32_t* to, size_t stride, int width, int height)
        : from_(from), to_(to), stride_(stride), whole_(from.left == 0 && from.right == width) {
        if (!whole_ || from.top > 0 || from.bottom < height) scratch_.resize(static_cast<size_t>(width));
    }
    bool wanted(int y) const { return y >= from_.top && y < from_.bottom; }
    // The pixels of a row that are used, counted from its left.
    unsigned used() const { return static_cast<unsigned>(from_.right); }
    // Where row y of the picture is decoded.
    uint32_t* begin(int y) { return wanted(y) && whole_ ? place(y) : scratch_.data(); }
    // Row y, decoded at `row`, is done.
    void end(int y, const uint32_t* row) {
        if (wanted(y) && !whole_) std::copy(row + from_.left, row + from_.right, place(y));
    }

private:
    // Where the first pixel of row y that lands goes.
    uint32_t* place(int y) { return to_ + static_cast<size_t>(y - from_.top) * stride_; }

    Rect from_;
    uint32_t* to_;
    size_t stride_;
    bool whole_;
    std::vector<uint32_t> scratch_;
};

// Calls row(source, destination, pixels) for each stored row that is
// wanted, bottom-up or top-down, with the pixels of it that are used. A
// pixel array cut short gives what it holds: a last row cut inside has its
// whole pixels, and every pixel past them is black.
template <typename RowFn>
void ForEachRow(const Layout& l, BmpBytes& file, RowTarget& target, RowFn row) {
    const size_t bits = static_cast<size_t>(l.bitCount);
    const unsigned used = target.used();
    const size_t rowBytes = (used * bits + 7) / 8;
    for (int i = 0; i < l.height; ++i) {
        const int y = l.topDown ? i : l.height - 1 - i;
        if (!target.wanted(y)) continue;
        const std::span<const uint8_t> held = file.read(l.pixelOffset + l.stride * static_cast<size_t>(i), rowBytes);
        const unsigned count = held.size() >= rowBytes ? used : static_cast<unsigned>(held.size() * 8 / bits);
        uint32_t* destination = target.begin(y);
        if (count > 0) row(held.data(), destination, count);
        std::fill(destination + count, destination + used, 0u);
        target.end(y, destination);
    }
}

void DecodeUncompressed(const Layout& l, BmpBytes& file, const IndexTable& colours, RowTarget& out) {
    switch (l.bitCount) {
    case 1:
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { IndexedRow<1>(s, n, colours, d); });
        break;
    case 2:
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { IndexedRow<2>(s, n, colours, d); });
        break;
    case 4:
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { IndexedRow<4>(s, n, colours, d); });
        break;
    case 8: {
        const IndexLookup lookup(colours);
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { lookup(s, n, d); });
        break;
    }
    case 16: {
        const BitFields fields(l.masks);
        if (static_cast<int64_t>(l.width) * l.height < 65536) {
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) {
                for (unsigned x = 0; x < n; ++x) d[x] = fields(Le16(s + 2 * x));
            });
            break;
        }
        // A large picture converts every 16-bit value once.
        std::vector<uint32_t> lookup(65536);
        for (uint32_t v = 0; v < lookup.size(); ++v) lookup[v] = fields(v);
        const uint32_t* table = lookup.data();
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) {
            for (unsigned x = 0; x < n; ++x) d[x] = table[Le16(s + 2 * x)];
        });
        break;
    }
    case 24: {
        static const Rgb24RowFn rgb24Row = FastestRgb24Row();
        ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { rgb24Row(s, n, d); });
        break;
    }
    case 32:
        if (l.masks == kDefault32) {
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) {
                for (unsigned x = 0; x < n; ++x) d[x] = Le32(s + 4 * x) & 0xFFFFFF;
            });
        } else {
            const BitFields fields(l.masks);
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) {
                for (unsigned x = 0; x < n; ++x) d[x] = fields(Le32(s + 4 * x));
            });
        }
        break;
    }
}

// An RLE4 run: two colours by turns, the first on the first pixel.
void FillPairRun(uint32_t* out, unsigned count, uint32_t first, uint32_t second) {
    unsigned k = 0;
    for (; k + 2 <= count; k += 2) {
        out[k] = first;
        out[k + 1] = second;
    }
    if (k < count) out[k] = first;
}

// One run or literal of an RLE stream, exactly as it stands: `count` pixels,
// of `code` (a run) or of the indices at `literal`.
template <int Bits>
void RleExact(uint32_t* out, unsigned count, bool run, unsigned code, const uint8_t* literal, const IndexTable& colours) {
    if (!run) {
        IndexedRow<Bits>(literal, count, colours, out);
    } else if constexpr (Bits == 8) {
        std::fill_n(out, count, colours[code]);
    } else {
        FillPairRun(out, count, colours[code >> 4], colours[code & 15]);
    }
}

// Two pixels, the first in the lower address.
uint64_t PixelPair(uint32_t first, uint32_t second) {
    return std::endian::native == std::endian::little ? first | uint64_t{second} << 32
                                                      : uint64_t{first} << 32 | second;
}
void StorePair(uint32_t* out, uint64_t pair) { std::memcpy(out, &pair, sizeof pair); }

// The colours of an RLE stream: the index table, and for RLE4 each byte's two
// pixels as one pair, since a run and a literal byte alike are two pixels.
template <int Bits>
struct RleColours {
    explicit RleColours(const IndexTable& table) : single(table), lookup(table) {
        if constexpr (Bits == 4) {
            for (unsigned b = 0; b < 256; ++b) pairs[b] = PixelPair(table[b >> 4], table[b & 15]);
        }
#if defined(__x86_64__)
        permuted = lookup.planes() != nullptr;
#endif
    }
    const IndexTable& single;
    IndexLookup lookup;  // of RLE8 literals
    bool permuted = false;  // the processor takes the steps with byte permutes
    std::array<uint64_t, Bits == 4 ? 256 : 0> pairs{};
};

// The fast steps write whole blocks of pixels; a step may write up to a
// block less one past its own end, but only while the row has room for it.
constexpr unsigned kBlock = 8;
// The most bytes a fast step reads: a code and a literal of 255 indices
// taken as whole blocks.
constexpr size_t kLongestFastStep = 2 + 256;

// Blocks of a run: one colour (RLE8) or two by turns (RLE4), as pairs of pixels.
template <int Bits>
void RunBlocks(uint32_t* out, unsigned blocks, unsigned code, const RleColours<Bits>& colours) {
    const uint64_t pair = Bits == 8 ? PixelPair(colours.single[code], colours.single[code]) : colours.pairs[code];
    for (unsigned b = 0; b < blocks; ++b, out += kBlock)
        for (unsigned i = 0; i < kBlock; i += 2) StorePair(out + i, pair);
}

// Blocks of an RLE4 literal, from its indices at src.
template <int Bits>
void LiteralBlocks(uint32_t* out, unsigned blocks, const uint8_t* src, const RleColours<Bits>& colours) {
    static_assert(Bits == 4);
    for (unsigned b = 0; b < blocks; ++b, out += kBlock, src += kBlock / 2)
        for (unsigned i = 0; i < kBlock / 2; ++i) StorePair(out + 2 * i, colours.pairs[src[i]]);
}

#if defined(__x86_64__)
// The fast steps on processors with byte permutes: a run is a colour (RLE8)
// or a pair of colours (RLE4) repeated, a literal is looked up 64 (RLE8) or
// 16 (RLE4) indices at a time, and both are written as whole registers of
// 16 pixels, up to 15 pixels past the step's end, where the row has room for
// them. They stop at an escape code, at a step the row has no room for, or
// at stop, before which the stream holds kLongestFastStep bytes from any
// code on.
template <int Bits>
class PermutedSteps;

template <>
class PermutedSteps<8> {
public:
    PETAL_BYTE_PERMUTES explicit PermutedSteps(const RleColours<8>& colours)
        : colours_(colours), table_(LoadPlanes(*colours.lookup.planes())) {}
    // Sixteen pixels of a run's colour.
    PETAL_BYTE_PERMUTES __m512i run(unsigned code) const {
        return _mm512_set1_epi32(static_cast<int>(colours_.single[code]));
    }
    // The n pixels of the indices at src, in whole registers of 16.
    PETAL_BYTE_PERMUTES void literal(const uint8_t* src, unsigned n, uint32_t* out) const {
        for (unsigned k = 0; k < n; k += 64) {
            __m512i pixels[4];
            LookUp64(table_, _mm512_loadu_si512(src + k), pixels);
            for (unsigned i = 0; i < 4 && k + 16 * i < n; ++i) _mm512_storeu_si512(out + k + 16 * i, pixels[i]);
        }
    }

private:
    const RleColours<8>& colours_;
    PlaneRegisters table_;
};

template <>
class PermutedSteps<4> {
public:
    PETAL_BYTE_PERMUTES explicit PermutedSteps(const RleColours<4>& colours)
        : colours_(colours), table_(_mm512_loadu_si512(colours.single.data())) {}  // indices 0 to 15
    // Sixteen pixels of a run's two colours by turns.
    PETAL_BYTE_PERMUTES __m512i run(unsigned code) const {
        return _mm512_set1_epi64(static_cast<long long>(colours_.pairs[code]));
    }
    PETAL_BYTE_PERMUTES void literal(const uint8_t* src, unsigned n, uint32_t* out) const {
        const __m128i nibble = _mm_set1_epi8(15);
        // (The zero-masked forms: the plain ones warn of their unset passthrough.)
        constexpr __mmask16 kAll = 0xFFFF;
        for (unsigned k = 0; k < n; k += 16) {
            // 8 bytes, 16 indices: the high nibble of each byte first.
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k / 2));
            const __m128i indices = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble),
                                                      _mm_and_si128(bytes, nibble));
            _mm512_storeu_si512(out + k, _mm512_maskz_permutexvar_epi32(
                                             kAll, _mm512_maskz_cvtepu8_epi32(kAll, indices), table_));
        }
    }

private:
    const RleColours<4>& colours_;
    __m512i table_;
};

template <int Bits>
PETAL_BYTE_PERMUTES const uint8_t* RlePermuted(const uint8_t* p, const uint8_t* stop, const RleColours<Bits>& colours,
                                               uint32_t* row, unsigned width, unsigned& column) {
    const PermutedSteps<Bits> steps(colours);
    unsigned x = column;
    while (p < stop) {
        const unsigned count = p[0];
        const unsigned code = p[1];
        const unsigned pixels = count > 0 ? count : code;
        if ((count == 0 && code < 3) || width - x < (pixels + 15) / 16 * 16) break;
        if (count > 0) {
            const __m512i run = steps.run(code);
            // Most runs of a photo are 8 pixels or less: half a register
            // spans two cache lines half as often as a whole one.
            if (count <= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm512_maskz_extracti64x4_epi64(0xF, run, 0));
            else
                for (unsigned k = 0; k < count; k += 16) _mm512_storeu_si512(row + x + k, run);
            p += 2;
        } else {
            steps.literal(p + 2, code, row + x);
            const size_t bytes = (code * Bits + 7) / 8;
            p += 2 + bytes + (bytes & 1);
        }
        x += pixels;
    }
    column = x;
    return p;
}
#endif

// The runs and literals of an RLE stream from p on, into the row from
// column x, up to the first escape code, the end of the stream (at end) or
// the first code at or past limit; returns where it stopped. A run or literal that lies wholly in the stream and fits
// the row with its last block is written in whole blocks, with no check per
// pixel and none of the index; the others, near the end of the row or of the
// stream, exactly, cut at the row's edge. What a block writes past the step's
// end lies within the row: the next step writes over it, and every way out of
// a row blackens the row from the column on. A literal cut short by the end
// of the stream gives its whole pixels.
template <int Bits>
const uint8_t* RleRunsAndLiterals(const uint8_t* p, const uint8_t* limit, const uint8_t* end,
                                  const RleColours<Bits>& colours, uint32_t* row, unsigned width, unsigned& column) {
    unsigned x = column;
    const uint8_t* const fastEnd = end - std::min(static_cast<size_t>(end - p), kLongestFastStep);
    while (p < limit && end - p >= 2) {
#if defined(__x86_64__)
        if (colours.permuted) {
            const uint8_t* const stop = std::min(limit, fastEnd);
            p = RlePermuted<Bits>(p, stop, colours, row, width, x);
            if (p >= limit || end - p < 2) break;
        }
#endif
        const unsigned count = p[0];
        const unsigned code = p[1];
        const bool run = count > 0;
        if (!run && code < 3) break;
        // A run of `count` pixels, or a literal of `code` indices padded to a 16-bit word.
        const unsigned pixels = run ? count : code;
        const size_t bytes = run ? 0 : (code * Bits + 7) / 8;
        const size_t step = 2 + bytes + (bytes & 1);
        const unsigned blocks = (pixels + kBlock - 1) / kBlock;
        if (p < fastEnd && width - x >= blocks * kBlock) {
            if (run)
                RunBlocks<Bits>(row + x, blocks, code, colours);
            else if constexpr (Bits == 8)
                colours.lookup(p + 2, pixels, row + x);
            else
                LiteralBlocks<Bits>(row + x, blocks, p + 2, colours);
            x += pixels;
            p += step;
            continue;
        }
        const size_t held = static_cast<size_t>(end - p) - 2;
        const unsigned wanted = run || held >= bytes ? pixels : static_cast<unsigned>(held * 8 / Bits);
        const unsigned n = std::min(wanted, width - x);
        RleExact<Bits>(row + x, n, run, code, p + 2, colours.single);
        x += n;
        if (held + 2 < step) {  // the literal was cut short: the stream ends
            p = end;
            break;
        }
        p += step;
    }
    column = x;
    return p;
}

// The most bytes one code of an RLE stream takes: a literal of 255 indices.
constexpr size_t kLongestCode = 2 + 256;
// The bytes of the stream asked for at a time.
constexpr size_t kRleWindow = 4096;

// Decodes an RLE8 or RLE4 stream, bottom row first. Like the platform's own
// functions, it shows what the stream holds: runs and moves are cut at the
// edges of the picture, and a stream that stops early, with or without its
// end-of-bitmap code, leaves the rest black. The stream only ever moves
// forward: pixels that it passes over without setting are blackened as it
// goes. It is read a window at a time, and a code is taken from a window
// only when the whole of it lies there or the window ends with the stream.
template <int Bits>
void DecodeRle(const Layout& l, BmpBytes& file, const IndexTable& table, RowTarget& target) {
    const RleColours<Bits> colours(table);
    const unsigned width = static_cast<unsigned>(l.width);
    const unsigned height = static_cast<unsigned>(l.height);
    size_t offset = 0;  // of the window in the file
    const uint8_t* window = nullptr;
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* limit = nullptr;
    bool last = false;  // the stream ends with the window
    auto read = [&](size_t at) {
        const std::span<const uint8_t> held = file.read(at, kRleWindow);
        offset = at;
        window = p = held.data();
        end = p + held.size();
        last = held.size() < kRleWindow;
        limit = last ? end : end - kLongestCode;
    };
    read(l.pixelOffset);
    unsigned x = 0;
    unsigned y = 0;  // counted from the bottom row
    auto top = [&] { return static_cast<int>(height - 1 - y); };
    uint32_t* row = target.begin(top());
    // Blackens the rest of the row and the whole rows up to the given one;
    // false when that row is past the top.
    auto up = [&](unsigned rows) {
        std::fill(row + x, row + width, 0u);
        target.end(top(), row);
        x = 0;
        for (unsigned k = 0; k < rows; ++k) {
            if (++y == height) return false;
            row = target.begin(top());
            if (k + 1 < rows && target.wanted(top())) {
                std::fill(row, row + width, 0u);
                target.end(top(), row);
            }
        }
        return true;
    };
    for (;;) {
        p = RleRunsAndLiterals<Bits>(p, limit, end, colours, row, width, x);
        if (p >= limit && !last) {  // the window is used up, not the stream
            read(offset + static_cast<size_t>(p - window));
            continue;
        }
        if (end - p < 2) break;
        const unsigned code = p[1];
        p += 2;
        if (code == 0) {  // end of line
            if (!up(1)) return;
            continue;
        }
        if (code == 1 || end - p < 2) break;  // end of bitmap, or a move cut short
        const unsigned column = x + p[0];      // a move right and up keeps the column
        const unsigned dy = p[1];
        p += 2;
        if (dy > 0 && !up(dy)) return;
        const unsigned to = std::min(column, width);
        std::fill(row + x, row + to, 0u);
        x = to;
    }
    up(height - y);
}

// A file that is all in memory.
class BytesInMemory : public BmpBytes {
public:
    explicit BytesInMemory(std::span<const uint8_t> file) : file_(file) {}
    std::span<const uint8_t> read(size_t offset, size_t) override {
        return file_.subspan(std::min(offset, file_.size()));
    }

private:
    std::span<const uint8_t> file_;
};

}  // namespace

std::optional<BmpPicture> BmpPicture::Read(std::span<const uint8_t> head, size_t fileSize, const char** refusal) {
    // A file that ended before the size it was said to have is as long as it is.
    if (head.size() < std::min(fileSize, kBmpHeadBytes)) fileSize = head.size();
    Layout l;
    const char* why = ReadLayout(head, fileSize, l);
    if (refusal) *refusal = why;
    if (why) return std::nullopt;
    BmpPicture picture;
    picture.layout_ = l;
    for (size_t i = 0; i * l.entrySize < l.colourTable.size(); ++i) {
        picture.colours_[i] = Le24(l.colourTable.data() + i * l.entrySize);
        picture.palette_.push_back(picture.colours_[i]);
    }
    return picture;
}

void BmpPicture::decode(BmpBytes& file, const Rect& from, uint32_t* to, size_t stride) const {
    // Every decoder sets every pixel, black where the file has none.
    const Layout l{layout_, {}, 4};
    RowTarget target(from, to, stride, l.width, l.height);
    switch (l.compression) {
    case kCompressRle8:
        DecodeRle<8>(l, file, colours_, target);
        break;
    case kCompressRle4:
        DecodeRle<4>(l, file, colours_, target);
        break;
    default:
        DecodeUncompressed(l, file, colours_, target);
        break;
    }
#if defined(__x86_64__)
    // Rows written past the cache are seen by whoever reads the picture next
    // (a drawing, the X server through shared memory) once this fence is
    // passed: one for the whole picture, so that no row waits for the one
    // before it to reach memory.
    _mm_sfence();
#endif
}

std::optional<DecodedPicture> DecodeBmp(std::span<const uint8_t> file, const char** refusal) {
    std::optional<BmpPicture> picture = BmpPicture::Read(file, file.size(), refusal);
    if (!picture) return std::nullopt;
    DecodedPicture decoded{Surface::Unfilled(picture->width(), picture->height()), picture->palette()};
    BytesInMemory bytes(file);
    picture->decode(bytes, decoded.pixels.bounds(), decoded.pixels.data(), static_cast<size_t>(picture->width()));
    return decoded;
}

}  // namespace layer
