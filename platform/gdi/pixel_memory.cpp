#include "platform/gdi/pixel_memory.h"

#include <sys/mman.h>

#include <new>

namespace layer {

namespace {

constexpr std::align_val_t kCacheLine{64};

}  // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes < kMappedPixelBytes) return ::operator new(bytes, kCacheLine);
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) throw std::bad_alloc();
    // Fresh memory faults in a page at a time under its first writer, which
    // for a screen image in small pages costs as much as decoding into it:
    // large pages where the system has them.
    madvise(pixels, bytes, MADV_HUGEPAGE);
    return pixels;
}

void FreePixels(void* pixels, size_t bytes) {
    if (bytes < kMappedPixelBytes)
        ::operator delete(pixels, kCacheLine);
    else
        munmap(pixels, bytes);
}

}  // namespace layer
