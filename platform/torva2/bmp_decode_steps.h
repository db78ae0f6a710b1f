// The steps of the bitmap decoder that vector instructions speed up: 24-bit
// rows, rows of 8-bit indices, and the runs and literals of RLE streams.
// bmp_decode_portable.cpp gives them for every processor; each vector path
// (bmp_decode_ssse3.cpp, _avx2.cpp, _avx512.cpp) gives its own, each
// function compiled for its instructions alone, and finishes its rows with
// the portable ones. The path in force is platform/vector_path.h's.
// Internal to platform/torva2.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/vector_path.h"

namespace layer::bmp {

// Index lookup: slots past the file's colour table hold black, so an index
// that a short table lacks shows black and no pixel needs a check.
using IndexTable = std::array<uint32_t, 256>;

// Two pixels, the first in the lower address.
inline uint64_t PixelPair(uint32_t first, uint32_t second) {
    return std::endian::native == std::endian::little ? first | uint64_t{second} << 32 : uint64_t{first} << 32 | second;
}
inline void StorePair(uint32_t* out, uint64_t pair) { std::memcpy(out, &pair, sizeof pair); }

// A colour table in the forms the steps look it up in.
struct Colours {
    explicit Colours(const IndexTable& table) : single(table) {
        for (size_t i = 0; i < table.size(); ++i) {
            for (size_t c = 0; c < 3; ++c) planes[c][i] = static_cast<uint8_t>(table[i] >> (8 * c));
            pairs[i] = PixelPair(table[i >> 4], table[i & 15]);
        }
    }
    const IndexTable& single;
    std::array<std::array<uint8_t, 256>, 3> planes{};  // the blue, green and red bytes apart
    std::array<uint64_t, 256> pairs{};  // RLE4: the two pixels of each byte, as a run and a literal byte alike give
};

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

// One run or literal of an RLE stream, exactly as it stands: `count` pixels,
// of `code` (a run: one colour, or for RLE4 two by turns, the first on the
// first pixel) or of the indices at `literal`. Nothing past them is written.
template <int Bits>
void RleExact(uint32_t* out, unsigned count, bool run, unsigned code, const uint8_t* literal,
              const IndexTable& colours) {
    if (!run) {
        IndexedRow<Bits>(literal, count, colours, out);
    } else if constexpr (Bits == 8) {
        for (unsigned k = 0; k < count; ++k) out[k] = colours[code];
    } else {
        const uint32_t first = colours[code >> 4];
        const uint32_t second = colours[code & 15];
        unsigned k = 0;
        for (; k + 2 <= count; k += 2) StorePair(out + k, PixelPair(first, second));
        if (k < count) out[k] = first;
    }
}

// A code of an RLE stream, and what follows it.
struct RleCode {
    explicit RleCode(const uint8_t* p) : count(p[0]), code(p[1]) {}
    // A run: `count` pixels of `code`; else an escape (end of line, end of
    // bitmap, a move) or a literal of `code` indices, padded to a 16-bit word.
    bool run() const { return count > 0; }
    bool escape() const { return count == 0 && code < 3; }
    unsigned pixels() const { return run() ? count : code; }
    // The bytes of a literal's indices (none for a run), and the bytes from
    // the code to the next one.
    template <int Bits>
    size_t indexBytes() const {
        return run() ? 0 : (code * Bits + 7) / 8;
    }
    template <int Bits>
    size_t length() const {
        return 2 + indexBytes<Bits>() + (indexBytes<Bits>() & 1);
    }

    unsigned count;
    unsigned code;
};

// Little-endian values of 2, 3, 4 and 8 bytes at p.
inline uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
inline uint32_t Le24(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t Le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The most bytes an RLE step reads from its code on: a code and a literal
// of 255 indices, taken as whole registers of indices.
constexpr size_t kLongestFastStep = 2 + 256;

// The runs and literals of an RLE stream from p on, into the row from
// column x: each one whose code lies before stop and whose pixels fit the
// row. Past a step's own pixels it may write up to a register's worth of
// others, where the row has room for them: the next step writes over them,
// and every way out of a row blackens the row from the column on. Stops at
// an escape code, at a step that does not fit the row, or at stop; returns
// where it stopped, with x the column after the last pixel it wrote. Before
// stop the stream holds kLongestFastStep bytes from any code on. (Each path
// writes this loop of its own: one shared through a template would be
// compiled for the baseline processor, and could not take in the path's
// steps.)
using RleSteps = const uint8_t* (*)(const uint8_t* p, const uint8_t* stop, const Colours& colours, uint32_t* row,
                                    unsigned width, unsigned& x);

struct Steps {
    // The n pixels of 24-bit blue, green, red triples at src.
    void (*rgb24)(const uint8_t* src, unsigned n, uint32_t* out);
    // The n pixels of 8-bit indices at src; nothing read or written past them.
    void (*indices8)(const Colours& colours, const uint8_t* src, unsigned n, uint32_t* out);
    RleSteps rle8;
    RleSteps rle4;
    // Once a picture is decoded, makes the pixels that the steps wrote past
    // the cache seen by whoever reads them next; nullptr where none are.
    void (*fence)();
};

extern const Steps kPortableSteps;
#if defined(__x86_64__)
extern const Steps kSsse3Steps;
extern const Steps kAvx2Steps;
extern const Steps kAvx512Steps;
#endif

// The portable steps, of which the vector paths take those they have no
// faster form of, and with which they finish their rows.
void Rgb24Row(const uint8_t* src, unsigned n, uint32_t* out);
void Indices8(const Colours& colours, const uint8_t* src, unsigned n, uint32_t* out);
template <int Bits>
const uint8_t* RleBlocks(const uint8_t* p, const uint8_t* stop, const Colours& colours, uint32_t* row, unsigned width,
                         unsigned& x);

inline const Steps& StepsFor(VectorPath path) {
    switch (path) {
#if defined(__x86_64__)
        case VectorPath::avx512: return kAvx512Steps;
        case VectorPath::avx2: return kAvx2Steps;
        case VectorPath::ssse3: return kSsse3Steps;
#endif
        default: return kPortableSteps;
    }
}

}  // namespace layer::bmp
