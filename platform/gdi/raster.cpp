#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/raster_stream.h"
#include "platform/vector_path.h"

namespace layer::gdi {

namespace {

// A transfer this large would only push the rest of the cache out: it is
// written past the cache, as the C library does for one large copy.
constexpr size_t kStreamingBytes = size_t{4} << 20;

// Copies rows from another surface past the cache; false when the transfer
// is small or the vector steps are off or lacking.
bool Streamed(Surface& dst, const Rect& rect, const Surface& src, int srcX, int srcY) {
#if defined(__x86_64__)
    if (ActiveVectorPath() == VectorPath::portable) return false;
    if (static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4 < kStreamingBytes) return false;
    for (int y = rect.top; y < rect.bottom; ++y)
        StreamCopy(dst.row(y) + rect.left, src.row(srcY + y - rect.top) + srcX, rect.width());
    StreamFence();
    return true;
#else
    (void)dst, (void)rect, (void)src, (void)srcX, (void)srcY;
    return false;
#endif
}

}  // namespace

void Raster(Surface& dst, const Rect& rect, const Surface* src, int srcX, int srcY, uint32_t pattern, uint8_t code) {
    const int width = rect.width();
    const int height = rect.height();
    if (!RopUsesSource(code) && !RopUsesDest(code)) {
        // A fill of the whole surface is written when something uses it, so
        // that a copy over it writes only the rest.
        const uint32_t value = Rop3(code, pattern, 0, 0);
        if (rect == dst.bounds()) {
            dst.fillLater(value);
            return;
        }
        dst.writingOver(rect);
        for (int y = rect.top; y < rect.bottom; ++y) std::fill_n(dst.row(y) + rect.left, width, value);
        return;
    }
    if (!RopUsesSource(code)) src = nullptr;
    if (code == kSrcCopy && src && src != &dst) {
        dst.writingOver(rect);
        // Pixels of the source not made yet are made straight in their place.
        if (src->drawPending({srcX, srcY, srcX + width, srcY + height}, dst.row(rect.top) + rect.left,
                             static_cast<size_t>(dst.width())))
            return;
        if (Streamed(dst, rect, *src, srcX, srcY)) return;
    }
    // Within one surface, rows go bottom-up when the source lies above, so
    // no source row is overwritten before it is read.
    const bool bottomUp = src == &dst && srcY < rect.top;
    std::vector<uint32_t> scratch;
    for (int i = 0; i < height; ++i) {
        const int row = bottomUp ? height - 1 - i : i;
        uint32_t* d = dst.row(rect.top + row) + rect.left;
        const uint32_t* s = src ? src->row(srcY + row) + srcX : nullptr;
        if (code == kSrcCopy) {
            std::memmove(d, s, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        if (src == &dst) {  // the row may overlap itself
            scratch.assign(s, s + width);
            s = scratch.data();
        }
        for (int x = 0; x < width; ++x) d[x] = Rop3(code, pattern, s ? s[x] : 0, d[x]);
    }
}

}  // namespace layer::gdi
