#include "platform/torva2/bmp_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "platform/torva2/bmp_decode_steps.h"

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

using bmp::IndexTable;
using bmp::Le16;
using bmp::Le24;
using bmp::Le32;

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
            return b == 1 || b == 2 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32 ? nullptr
                                                                                         : "unknown bit count";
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
        case kCompressJpeg: return "JPEG compression";
        case kCompressPng: return "PNG compression";
        default: return "unknown compression";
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
        const size_t entries = std::min({declared, size_t{1} << l.bitCount, (pixelOffset - tableStart) / l.entrySize});
        l.colourTable = head.subspan(tableStart, entries * l.entrySize);
    }

    const size_t rowBits = static_cast<size_t>(l.width) * static_cast<size_t>(l.bitCount);
    l.stride = (rowBits + 31) / 32 * 4;
    return nullptr;
}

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

void DecodeUncompressed(const Layout& l, BmpBytes& file, const IndexTable& colours, const bmp::Steps& steps,
                        RowTarget& out) {
    switch (l.bitCount) {
        case 1:
            ForEachRow(l, file, out,
                       [&](const uint8_t* s, uint32_t* d, unsigned n) { bmp::IndexedRow<1>(s, n, colours, d); });
            break;
        case 2:
            ForEachRow(l, file, out,
                       [&](const uint8_t* s, uint32_t* d, unsigned n) { bmp::IndexedRow<2>(s, n, colours, d); });
            break;
        case 4:
            ForEachRow(l, file, out,
                       [&](const uint8_t* s, uint32_t* d, unsigned n) { bmp::IndexedRow<4>(s, n, colours, d); });
            break;
        case 8: {
            const bmp::Colours lookup(colours);
            ForEachRow(l, file, out,
                       [&](const uint8_t* s, uint32_t* d, unsigned n) { steps.indices8(lookup, s, n, d); });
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
        case 24:
            ForEachRow(l, file, out, [&](const uint8_t* s, uint32_t* d, unsigned n) { steps.rgb24(s, n, d); });
            break;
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

// The runs and literals of an RLE stream from p on, into the row from
// column x, up to the first escape code, the end of the stream (at end) or
// the first code at or past limit; returns where it stopped. The path's steps
// take those that lie wholly in the stream, short of its last bytes, and fit
// the row; the others are written here exactly, cut at the row's edge. A
// literal cut short by the end of the stream gives its whole pixels.
template <int Bits>
const uint8_t* RleRunsAndLiterals(const uint8_t* p, const uint8_t* limit, const uint8_t* end,
                                  const bmp::Colours& colours, bmp::RleSteps steps, uint32_t* row, unsigned width,
                                  unsigned& column) {
    unsigned x = column;
    const uint8_t* const stop = std::min(limit, end - std::min(static_cast<size_t>(end - p), bmp::kLongestFastStep));
    while (p < limit && end - p >= 2) {
        p = steps(p, stop, colours, row, width, x);
        if (p >= limit || end - p < 2) break;
        const bmp::RleCode c(p);
        if (c.escape()) break;
        const size_t held = static_cast<size_t>(end - p) - 2;
        const size_t bytes = c.indexBytes<Bits>();
        const unsigned wanted = c.run() || held >= bytes ? c.pixels() : static_cast<unsigned>(held * 8 / Bits);
        const unsigned n = std::min(wanted, width - x);
        bmp::RleExact<Bits>(row + x, n, c.run(), c.code, p + 2, colours.single);
        x += n;
        if (held + 2 < c.length<Bits>()) {  // the literal was cut short: the stream ends
            p = end;
            break;
        }
        p += c.length<Bits>();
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
void DecodeRle(const Layout& l, BmpBytes& file, const IndexTable& table, const bmp::RleSteps steps, RowTarget& target) {
    const bmp::Colours colours(table);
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
        p = RleRunsAndLiterals<Bits>(p, limit, end, colours, steps, row, width, x);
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
        const unsigned column = x + p[0];     // a move right and up keeps the column
        const unsigned dy = p[1];
        p += 2;
        if (dy > 0 && !up(dy)) return;
        const unsigned to = std::min(column, width);
        std::fill(row + x, row + to, 0u);
        x = to;
    }
    up(height - y);
}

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
    const bmp::Steps& steps = bmp::StepsFor(ActiveVectorPath());
    RowTarget target(from, to, stride, l.width, l.height);
    switch (l.compression) {
        case kCompressRle8: DecodeRle<8>(l, file, colours_, steps.rle8, target); break;
        case kCompressRle4: DecodeRle<4>(l, file, colours_, steps.rle4, target); break;
        default: DecodeUncompressed(l, file, colours_, steps, target); break;
    }
    // Rows written past the cache are seen by whoever reads the picture next
    // (a drawing, the X server through shared memory) once this fence is
    // passed: one for the whole picture, so that no row waits for the one
    // before it to reach memory.
    if (steps.fence) steps.fence();
}

std::optional<DecodedPicture> DecodeBmp(std::span<const uint8_t> file, const char** refusal) {
    std::optional<BmpPicture> picture = BmpPicture::Read(file, file.size(), refusal);
    if (!picture) return std::nullopt;
    DecodedPicture decoded{Surface::Unfilled(picture->width(), picture->height()), picture->palette()};
    MemoryBytes bytes(file);
    picture->decode(bytes, decoded.pixels.bounds(), decoded.pixels.data(), static_cast<size_t>(picture->width()));
    return decoded;
}

}  // namespace layer
