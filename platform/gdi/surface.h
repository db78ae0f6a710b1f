// A 32-bit XRGB pixel surface (0x00RRGGBB, rows top-down): the screen, a
// top-level window's backing store, or the bits of a bitmap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace layer {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect intersect(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect&) const = default;
};

// Pixel rows start on cache lines: the block transfers copy bands of rows,
// and a row that straddles lines at both ends costs a third more to copy.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    // Unsized, since clang has sized deallocation off by default.
    void deallocate(T* p, size_t) { ::operator delete(p, kAlignment); }
    // Pixels made without a value are left as they come: a decoder that
    // writes every pixel need not clear the surface first.
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    bool operator==(const CacheLineAllocator&) const = default;
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, uint32_t fill = 0)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
    // A surface whose every pixel the caller writes before reading any.
    static Surface Unfilled(int width, int height) { return Surface(width, height, Unset{}); }

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }

    // The area written since the last takeDirty(); the compositor uses it to
    // present only what changed.
    void markDirty(const Rect& r) { dirty_ = dirty_.unite(r.intersect(bounds())); }
    Rect takeDirty() {
        Rect d = dirty_;
        dirty_ = {};
        return d;
    }

private:
    struct Unset {};
    Surface(int width, int height, Unset)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t, CacheLineAllocator<uint32_t>> pixels_;
    Rect dirty_;
};

}  // namespace layer
