// Memory for the pixels of surfaces (surface.h).
#include <mutex>
#include <new>
#include <utility>

#include "platform/gdi/surface.h"

namespace layer {

namespace {

constexpr std::align_val_t kCacheLine{64};
// Screens and picture copies; the surfaces of windows and glyphs are smaller.
constexpr size_t kKeptFrom = size_t{1} << 20;

// The block kept for the next of its size.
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
    if (bytes >= kKeptFrom) {
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.block && kept.bytes == bytes) return std::exchange(kept.block, nullptr);
    }
    return ::operator new(bytes, kCacheLine);
}

void FreePixels(void* block, size_t bytes) {
    if (bytes >= kKeptFrom) {
        KeptBlock& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        // The newest is kept: the next copy is most likely of its size.
        std::swap(block, kept.block);
        kept.bytes = bytes;
        if (!block) return;
    }
    ::operator delete(block, kCacheLine);
}

}  // namespace layer
