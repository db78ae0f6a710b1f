#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace layer::gdi {

void Raster(Surface& dst, const Rect& rect, const Surface* src, int srcX, int srcY, uint32_t pattern, uint8_t code) {
    const int width = rect.width();
    const int height = rect.height();
    if (!RopUsesSource(code) && !RopUsesDest(code)) {
        const uint32_t value = Rop3(code, pattern, 0, 0);
        for (int y = rect.top; y < rect.bottom; ++y) std::fill_n(dst.row(y) + rect.left, width, value);
        return;
    }
    if (!RopUsesSource(code)) src = nullptr;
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
