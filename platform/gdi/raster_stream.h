// Copies that write past the cache, on x86-64 (whose SSE2 every such
// processor has), for transfers so large that they would only push the rest
// of the cache out. Internal to platform/gdi.
#pragma once

#include <cstdint>

namespace layer::gdi {

#if defined(__x86_64__)
// The n pixels at s to d.
void StreamCopy(uint32_t* d, const uint32_t* s, int n);
// Makes the pixels copied so seen by whoever reads them next.
void StreamFence();
#endif

}  // namespace layer::gdi
