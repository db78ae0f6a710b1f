// The decoder's steps on any processor, in plain C++ that the compiler
// turns into vector code where the target has it: whole blocks of pixels in
// loops of a fixed count, over memory that nothing else writes (`__restrict`),
// so that no check stands between the loads and the stores.
#include <algorithm>

#include "platform/torva2/bmp_decode_steps.h"

namespace layer::bmp {
namespace {

// Blocks of 16 pixels, each a word from its first byte with the next
// pixel's byte masked off (so a block stops short of the row's last pixel),
// which GCC makes NEON's three-way loads of, and x86-64's baseline, which has
// no byte shuffle, runs as plain loads; the last few pixels byte by byte.
void Rgb24Blocks(const uint8_t* __restrict src, size_t n, uint32_t* __restrict out) {
    for (; n > 16; n -= 16, src += 48, out += 16)
        for (size_t i = 0; i < 16; ++i) out[i] = Le32(src + 3 * i) & 0xFFFFFF;
    for (size_t i = 0; i < n; ++i)
        out[i] = uint32_t{src[3 * i]} | uint32_t{src[3 * i + 1]} << 8 | uint32_t{src[3 * i + 2]} << 16;
}

// Runs and literals are written a block of pixels at a time.
constexpr size_t kBlock = 8;

// Blocks of a run: one colour (RLE8) or two by turns (RLE4), as pairs of pixels.
void RunBlocks(uint32_t* __restrict out, size_t blocks, uint64_t pair) {
    for (; blocks > 0; --blocks, out += kBlock)
        for (size_t i = 0; i < kBlock; i += 2) StorePair(out + i, pair);
}

// A row of 8-bit indices through the colour table: a plain loop over memory
// that nothing else writes, which the compiler makes as fast as it can.
void LookUp(const uint8_t* __restrict src, size_t n, const uint32_t* __restrict colours, uint32_t* __restrict out) {
    for (size_t i = 0; i < n; ++i) out[i] = colours[src[i]];
}

// Blocks of an RLE4 literal, each byte of its indices a pair of pixels.
void Literal4Blocks(uint32_t* __restrict out, size_t blocks, const uint8_t* __restrict src, const Colours& colours) {
    for (; blocks > 0; --blocks, out += kBlock, src += kBlock / 2)
        for (size_t i = 0; i < kBlock / 2; ++i) StorePair(out + 2 * i, colours.pairs[src[i]]);
}

}  // namespace

void Rgb24Row(const uint8_t* src, unsigned n, uint32_t* out) { Rgb24Blocks(src, n, out); }

void Indices8(const Colours& colours, const uint8_t* src, unsigned n, uint32_t* out) {
    LookUp(src, n, colours.single.data(), out);
}

// Runs and RLE4 literals in whole blocks as far as the row has room for
// them, the rest exactly; RLE8 literals exactly.
template <int Bits>
const uint8_t* RleBlocks(const uint8_t* p, const uint8_t* stop, const Colours& colours, uint32_t* row, unsigned width,
                         unsigned& column) {
    unsigned x = column;
    while (p < stop) {
        const RleCode c(p);
        const unsigned pixels = c.pixels();
        const unsigned room = width - x;
        if (c.escape() || pixels > room) break;
        uint32_t* out = row + x;
        const uint8_t* literal = p + 2;
        x += pixels;
        // Most steps of a photo are one block. After a run the stream moves
        // on by a constant: the next code's load waits on the branch's
        // prediction, not on this code.
        const bool one = pixels <= kBlock && room >= kBlock;
        const size_t blocks = std::min<size_t>((pixels + kBlock - 1) / kBlock, room / kBlock);
        if (c.run()) {
            p += 2;
            const uint64_t pair =
                Bits == 8 ? PixelPair(colours.single[c.code], colours.single[c.code]) : colours.pairs[c.code];
            if (one) {
                RunBlocks(out, 1, pair);
                continue;
            }
            RunBlocks(out, blocks, pair);
        } else {
            p += c.length<Bits>();
            // One by one: the compiler's vector form of a row's lookups
            // costs more than it saves on a literal's few.
            if constexpr (Bits == 8) {
                IndexedRow<8>(literal, pixels, colours.single, out);
                continue;
            } else if (one) {
                Literal4Blocks(out, 1, literal, colours);
                continue;
            }
            Literal4Blocks(out, blocks, literal, colours);
        }
        const unsigned done = static_cast<unsigned>(std::min<size_t>(blocks * kBlock, pixels));
        if (done < pixels)
            RleExact<Bits>(out + done, pixels - done, c.run(), c.code, literal + done * Bits / 8, colours.single);
    }
    column = x;
    return p;
}

template const uint8_t* RleBlocks<8>(const uint8_t*, const uint8_t*, const Colours&, uint32_t*, unsigned, unsigned&);
template const uint8_t* RleBlocks<4>(const uint8_t*, const uint8_t*, const Colours&, uint32_t*, unsigned, unsigned&);

const Steps kPortableSteps{Rgb24Row, Indices8, RleBlocks<8>, RleBlocks<4>, nullptr};

}  // namespace layer::bmp
