// The memory under pixels. A block the size of a picture or a screen is
// mapped from the system for itself and given back whole when it goes: the
// heap would keep it, and once smaller blocks settle in the hole a freed
// screen image leaves, the next image goes above it, so a slide show would
// grow by a screen image at each change until the heap holds a score of them.
#pragma once

#include <cstddef>

namespace layer {

// Blocks of at least this many bytes are mapped for themselves.
inline constexpr size_t kMappedPixelBytes = size_t{1} << 20;

// Memory for that many bytes of pixels, starting on a cache line (the block
// transfers copy bands of rows, and a row that straddles lines at both ends
// costs a third more to copy). Throws std::bad_alloc when there is none.
void* AllocatePixels(size_t bytes);
// Gives back what AllocatePixels gave for the same number of bytes.
void FreePixels(void* pixels, size_t bytes);

}  // namespace layer
