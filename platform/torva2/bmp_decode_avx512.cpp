// The decoder's steps on processors with AVX-512 and its byte permutes
// (VBMI): registers of 16 pixels, 64 indices looked up at a time, and masked
// loads and stores where a row or a literal ends inside a register.
#if defined(__x86_64__)
#include <immintrin.h>

#include "platform/torva2/bmp_decode_steps.h"

#define PETAL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace layer::bmp {
namespace {

// (The zero-masked forms below: the plain ones warn of their unset passthrough.)
constexpr __mmask16 kAll = 0xFFFF;

// The lanes of a register of 16 pixels that lie in the row, which has room
// for `room` more pixels.
PETAL_AVX512 inline __mmask16 Lanes(unsigned room) {
    return room >= 16 ? kAll : static_cast<__mmask16>((1u << room) - 1);
}

// Sixteen pixels a permutation of 48 bytes; the loads take only the row's
// own bytes. A row that starts on a cache line (every row of a picture whose
// width is a multiple of 16 pixels) is written past the cache: a picture is
// drawn into a screen-sized copy that is read again only ticks later, so
// reading its lines in to write them would be wasted. The decoder fences
// them once the whole picture is done. Other rows are written plainly (the
// first loop then runs to the row's end).
PETAL_AVX512 void Rgb24Permuted(const uint8_t* src, unsigned width, uint32_t* out) {
    alignas(64) static constexpr auto kSpread = [] {
        std::array<uint8_t, 64> spread{};
        for (uint8_t i = 0; i < 16; ++i)
            spread[4 * i] = 3 * i, spread[4 * i + 1] = 3 * i + 1, spread[4 * i + 2] = 3 * i + 2;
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

// The blue, green and red planes of a colour table in registers, each
// looked up for 64 indices at once by two permutations of 128 entries.
struct PlaneRegisters {
    __m512i plane[3][4];
};

PETAL_AVX512 PlaneRegisters LoadPlanes(const Colours& colours) {
    PlaneRegisters r;
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < 4; ++k) r.plane[c][k] = _mm512_loadu_si512(colours.planes[c].data() + 64 * k);
    return r;
}

// The pixels of 64 indices, 16 to each of pixels[0..3].
PETAL_AVX512 inline void LookUp64(const PlaneRegisters& t, __m512i indices, __m512i pixels[4]) {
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
    const __m512i a = _mm512_maskz_shuffle_i32x4(kAll, p0, p1, 0x44);
    const __m512i b = _mm512_maskz_shuffle_i32x4(kAll, p0, p1, 0xEE);
    const __m512i c = _mm512_maskz_shuffle_i32x4(kAll, p2, p3, 0x44);
    const __m512i d = _mm512_maskz_shuffle_i32x4(kAll, p2, p3, 0xEE);
    pixels[0] = _mm512_maskz_shuffle_i32x4(kAll, a, c, 0x88);
    pixels[1] = _mm512_maskz_shuffle_i32x4(kAll, a, c, 0xDD);
    pixels[2] = _mm512_maskz_shuffle_i32x4(kAll, b, d, 0x88);
    pixels[3] = _mm512_maskz_shuffle_i32x4(kAll, b, d, 0xDD);
}

// Exactly the n pixels: the loads and stores are masked where the indices end.
PETAL_AVX512 void Indices8Permuted(const Colours& colours, const uint8_t* src, unsigned n, uint32_t* out) {
    const PlaneRegisters table = LoadPlanes(colours);
    for (unsigned x = 0; x < n; x += 64) {
        const __mmask64 some = n - x >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - x)) - 1;
        __m512i pixels[4];
        LookUp64(table, _mm512_maskz_loadu_epi8(some, src + x), pixels);
        for (unsigned k = 0; k < 4; ++k)
            _mm512_mask_storeu_epi32(out + x + 16 * k, static_cast<__mmask16>(some >> (16 * k)), pixels[k]);
    }
}

// A run is a colour (RLE8) or a pair of colours (RLE4) repeated; a literal
// is looked up 64 (RLE8) or 16 (RLE4) indices at a time. Both are written as
// registers of 16 pixels, masked to the row where it ends inside one.
template <int Bits>
class PermutedSteps;

template <>
class PermutedSteps<8> {
public:
    PETAL_AVX512 explicit PermutedSteps(const Colours& colours) : colours_(colours), table_(LoadPlanes(colours)) {}
    // Sixteen pixels of a run's colour.
    PETAL_AVX512 __m512i run(unsigned code) const { return _mm512_set1_epi32(static_cast<int>(colours_.single[code])); }
    // The n pixels of the indices at src, into a row with room for `room`.
    PETAL_AVX512 void literal(const uint8_t* src, unsigned n, uint32_t* out, unsigned room) const {
        for (unsigned k = 0; k < n; k += 64) {
            __m512i pixels[4];
            LookUp64(table_, _mm512_loadu_si512(src + k), pixels);
            for (unsigned i = 0; i < 4 && k + 16 * i < n; ++i)
                _mm512_mask_storeu_epi32(out + k + 16 * i, Lanes(room - k - 16 * i), pixels[i]);
        }
    }

private:
    const Colours& colours_;
    PlaneRegisters table_;
};

template <>
class PermutedSteps<4> {
public:
    PETAL_AVX512 explicit PermutedSteps(const Colours& colours)
        : colours_(colours), table_(_mm512_loadu_si512(colours.single.data())) {}  // indices 0 to 15
    // Sixteen pixels of a run's two colours by turns.
    PETAL_AVX512 __m512i run(unsigned code) const {
        return _mm512_set1_epi64(static_cast<long long>(colours_.pairs[code]));
    }
    PETAL_AVX512 void literal(const uint8_t* src, unsigned n, uint32_t* out, unsigned room) const {
        const __m128i nibble = _mm_set1_epi8(15);
        for (unsigned k = 0; k < n; k += 16) {
            // 8 bytes, 16 indices: the high nibble of each byte first.
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k / 2));
            const __m128i indices =
                _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble), _mm_and_si128(bytes, nibble));
            _mm512_mask_storeu_epi32(
                out + k, Lanes(room - k),
                _mm512_maskz_permutexvar_epi32(kAll, _mm512_maskz_cvtepu8_epi32(kAll, indices), table_));
        }
    }

private:
    const Colours& colours_;
    __m512i table_;
};

template <int Bits>
PETAL_AVX512 const uint8_t* RlePermuted(const uint8_t* p, const uint8_t* stop, const Colours& colours, uint32_t* row,
                                        unsigned width, unsigned& column) {
    const PermutedSteps<Bits> steps(colours);
    unsigned x = column;
    while (p < stop) {
        const RleCode c(p);
        const unsigned pixels = c.pixels();
        const unsigned room = width - x;
        if (c.escape() || pixels > room) break;
        // After a run the stream moves on by a constant: the next code's
        // load waits on the branch's prediction, not on this code.
        if (c.run()) {
            const __m512i run = steps.run(c.code);
            // Most runs of a photo are 8 pixels or less: half a register
            // spans two cache lines half as often as a whole one.
            if (pixels <= 8 && room >= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm512_maskz_extracti64x4_epi64(0xF, run, 0));
            else
                for (unsigned k = 0; k < pixels; k += 16) _mm512_mask_storeu_epi32(row + x + k, Lanes(room - k), run);
            p += 2;
        } else {
            steps.literal(p + 2, pixels, row + x, room);
            p += c.length<Bits>();
        }
        x += pixels;
    }
    column = x;
    return p;
}

void Fence() { _mm_sfence(); }

}  // namespace

const Steps kAvx512Steps{Rgb24Permuted, Indices8Permuted, RlePermuted<8>, RlePermuted<4>, Fence};

}  // namespace layer::bmp
#endif
