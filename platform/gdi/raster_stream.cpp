/*
 * Copies pixels with SSE2 stores that bypass the cache; one StreamFence follows the last row.
 */
#include "platform/gdi/raster_stream.h"

#if defined(__x86_64__)
#include <emmintrin.h>

namespace layer::gdi {

void StreamCopy(uint32_t* d, const uint32_t* s, int n) {
    int x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(d + x) & 15) != 0; ++x) d[x] = s[x];
    // Streaming stores need 16-byte alignment, hence the single-pixel loop before.
    for (; x + 4 <= n; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
    for (; x < n; ++x) d[x] = s[x];
}

void StreamFence() { _mm_sfence(); }

}  // namespace layer::gdi
#endif
