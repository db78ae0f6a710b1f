// The decoder's steps on processors with SSSE3: 24-bit rows four pixels a
// byte shuffle; the rest as on any processor.
#if defined(__x86_64__)
#include <immintrin.h>

#include "platform/torva2/bmp_decode_steps.h"

namespace layer::bmp {
namespace {

// The last few pixels go one by one, so that no load reaches past the row's own bytes.
__attribute__((target("ssse3"))) void Rgb24Shuffled(const uint8_t* src, unsigned width, uint32_t* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    unsigned x = 0;
    for (; x + 6 <= width; x += 4, src += 12) {  // 16 bytes loaded, 18 there
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(bytes, spread));
    }
    Rgb24Row(src, width - x, out + x);
}

}  // namespace

const Steps kSsse3Steps{Rgb24Shuffled, Indices8, RleBlocks<8>, RleBlocks<4>, nullptr};

}  // namespace layer::bmp
#endif
