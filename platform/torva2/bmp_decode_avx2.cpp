// The decoder's steps on processors with AVX2: registers of 8 pixels, 24-bit
// rows by byte shuffles, RLE4's 16 colours looked up by two permutes, 8-bit
// indices entry by entry into a register.
#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>

#include "platform/torva2/bmp_decode_steps.h"

#define PETAL_AVX2 __attribute__((target("avx2")))

namespace layer::bmp {
namespace {

// Eight pixels from the 24 bytes at src, from two loads of 16 bytes (the
// second from byte 12 on), one to each half of the register.
PETAL_AVX2 inline __m256i Rgb24Pixels8(const uint8_t* src) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i bytes =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(src + 12), reinterpret_cast<const __m128i*>(src));
    return _mm256_shuffle_epi8(bytes, spread);
}

// The second load reaches 4 bytes past the 8 pixels, so a row's last
// pixels go one by one: no load reaches past the row's own bytes. A row
// that starts on a cache line or half way into one (every row of a picture
// whose width is a multiple of 8 pixels) is written past the cache from its
// first whole line on, as the AVX-512 rows are, and fenced once the picture
// is done; other rows are written plainly.
PETAL_AVX2 void Rgb24Shuffled(const uint8_t* src, unsigned width, uint32_t* out) {
    unsigned x = 0;
    for (; x + 10 <= width && (reinterpret_cast<uintptr_t>(out + x) & 63) != 0; x += 8, src += 24)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), Rgb24Pixels8(src));
    for (; x + 10 <= width; x += 8, src += 24)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), Rgb24Pixels8(src));
    Rgb24Row(src, width - x, out + x);
}

// The pixels of the 8 indices at src: the colour table read entry by entry
// into the two halves of a register, which on the processors measured is
// faster than a gather.
PETAL_AVX2 inline __m256i LookUp8(const Colours& colours, const uint8_t* src) {
    const IndexTable& t = colours.single;
    const uint64_t i = Le64(src);
    auto entry = [&](unsigned k) { return static_cast<int>(t[(i >> (8 * k)) & 0xFF]); };
    const __m128i low = _mm_setr_epi32(entry(0), entry(1), entry(2), entry(3));
    const __m128i high = _mm_setr_epi32(entry(4), entry(5), entry(6), entry(7));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

PETAL_AVX2 void Indices8LookedUp(const Colours& colours, const uint8_t* src, unsigned n, uint32_t* out) {
    unsigned x = 0;
    for (; x + 8 <= n; x += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), LookUp8(colours, src + x));
    IndexedRow<8>(src + x, n - x, colours.single, out + x);
}

// The pixels of the 8 RLE4 indices in the 4 bytes at src (the high nibble
// of each first): indices 0 to 7 from one register of the table, 8 to 15
// from the other.
class Nibbles {
public:
    PETAL_AVX2 explicit Nibbles(const Colours& colours)
        : low_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.single.data()))),
          high_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.single.data() + 8))) {}
    PETAL_AVX2 __m256i operator()(const uint8_t* src) const {
        int four;
        std::memcpy(&four, src, sizeof four);
        const __m128i bytes = _mm_cvtsi32_si128(four);
        const __m128i nibble = _mm_set1_epi8(15);
        const __m256i indices = _mm256_cvtepu8_epi32(
            _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble), _mm_and_si128(bytes, nibble)));
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low_, indices),
                                  _mm256_permutevar8x32_epi32(high_, indices),
                                  _mm256_cmpgt_epi32(indices, _mm256_set1_epi32(7)));
    }

private:
    __m256i low_;
    __m256i high_;
};

// The registers of a stream's runs and literals.
template <int Bits>
class Registers {
public:
    PETAL_AVX2 explicit Registers(const Colours& colours) : colours_(colours), nibbles_(colours) {}
    // Eight pixels of a run: one colour (RLE8) or two by turns (RLE4).
    PETAL_AVX2 __m256i run(unsigned code) const {
        return Bits == 8 ? _mm256_set1_epi32(static_cast<int>(colours_.single[code]))
                         : _mm256_set1_epi64x(static_cast<long long>(colours_.pairs[code]));
    }
    // The pixels k to k + 7 of a literal whose indices are at src.
    PETAL_AVX2 __m256i literal(const uint8_t* src, unsigned k) const {
        return Bits == 8 ? LookUp8(colours_, src + k) : nibbles_(src + k / 2);
    }

private:
    const Colours& colours_;
    Nibbles nibbles_;
};

// The pixels of a step that lie in whole registers, as far as the row, with
// room for `room` pixels, has room for them.
inline unsigned Whole(unsigned pixels, unsigned room) { return std::min((pixels + 7) & ~7u, room & ~7u); }

// Most steps of a photo are one register. After a run the stream moves on
// by a constant: the next code's load waits on the branch's prediction, not
// on this code.
template <int Bits>
PETAL_AVX2 const uint8_t* RleRegisters(const uint8_t* p, const uint8_t* stop, const Colours& colours, uint32_t* row,
                                       unsigned width, unsigned& column) {
    const Registers<Bits> registers(colours);
    unsigned x = column;
    while (p < stop) {
        const RleCode c(p);
        const unsigned pixels = c.pixels();
        const unsigned room = width - x;
        if (c.escape() || pixels > room) break;
        uint32_t* out = row + x;
        const uint8_t* literal = p + 2;
        // The rest of a step past its whole registers is written exactly.
        if (c.run()) {
            const __m256i run = registers.run(c.code);
            if (pixels <= 8 && room >= 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), run);
            } else {
                const unsigned whole = Whole(pixels, room);
                for (unsigned k = 0; k < whole; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), run);
                if (whole < pixels) RleExact<Bits>(out + whole, pixels - whole, true, c.code, literal, colours.single);
            }
            p += 2;
        } else {
            if (pixels <= 8 && room >= 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), registers.literal(literal, 0));
            } else {
                const unsigned whole = Whole(pixels, room);
                for (unsigned k = 0; k < whole; k += 8)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), registers.literal(literal, k));
                if (whole < pixels)
                    RleExact<Bits>(out + whole, pixels - whole, false, c.code, literal + whole * Bits / 8,
                                   colours.single);
            }
            p += c.length<Bits>();
        }
        x += pixels;
    }
    column = x;
    return p;
}

void Fence() { _mm_sfence(); }

}  // namespace

const Steps kAvx2Steps{Rgb24Shuffled, Indices8LookedUp, RleRegisters<8>, RleRegisters<4>, Fence};

}  // namespace layer::bmp
#endif
