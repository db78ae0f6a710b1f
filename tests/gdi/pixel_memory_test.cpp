// The memory under large surfaces: the block a slide show freed last is given
// again to the next surface of its size, and a surface of another size
// never gets it; what is given holds every pixel of its surface.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi/surface.h"

namespace {

using layer::Surface;

TEST(PixelMemory, TheBlockFreedLastServesTheNextOfItsSizeOnly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's builds keep large surfaces in the heap";
#endif
    const uint32_t* freed = nullptr;
    {
        Surface shown(1024, 768, 0x123456);
        Surface before(1024, 768, 0x654321);
        freed = shown.data();  // freed last
    }
    // Another size: memory of its own, written to its end.
    Surface other(1280, 1024, 0xABCDEF);
    EXPECT_NE(other.data(), freed);
    EXPECT_EQ(other.pixel(1279, 1023), 0xABCDEFu);
    // The size of the block kept: that block, every pixel as the surface says.
    Surface next(1024, 768, 0x00FF00);
    EXPECT_EQ(next.data(), freed);
    EXPECT_EQ(next.pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(next.pixel(1023, 767), 0x00FF00u);
}

}  // namespace
