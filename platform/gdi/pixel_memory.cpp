// Memory for the pixels of surfaces (surface.h).
#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#include "platform/gdi/surface.h"

namespace layer {

namespace {

constexpr std::align_val_t kCacheLine{64};
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMappedFrom = SIZE_MAX;
#else
constexpr size_t kMappedFrom = size_t{1} << 20;
#endif

// The mapped block kept for the next of its size.
struct KeptBlock {
    std::mutex lock;
    void* block = nullptr;
    size_t bytes = 0;
};

KeptBlock& Kept() {
    static KeptBlock kept;
    return kept;
}

}  // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes < kMappedFrom) return ::operator new(bytes, kCacheLine);
    {
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.block && kept.bytes == bytes) return std::exchange(kept.block, nullptr);
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
}

void FreePixels(void* block, size_t bytes) {
    if (bytes < kMappedFrom) {
        ::operator delete(block, kCacheLine);
        return;
    }
    {
        // The newest is kept, the one it replaces goes back to the system.
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        std::swap(block, kept.block);
        std::swap(bytes, kept.bytes);
    }
    if (block) munmap(block, bytes);
}

}  // namespace layer
