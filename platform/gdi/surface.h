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

// What is left of a when b is taken out of it, as up to four rectangles.
inline void SubtractRect(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    const Rect i = a.intersect(b);
    if (i.empty()) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// The parts of a surface, or of the screen, written since they were last
// taken: a few rectangles that never overlap, so that whoever copies them
// copies each pixel once. Strips far apart stay apart instead of becoming
// the box around them.
class DirtyRects {
public:
    void add(const Rect& r) {
        if (r.empty()) return;
        for (const Rect& held : rects_)
            if (held.intersect(r) == r) return;
        // Only what no rectangle holds yet is added.
        std::vector<Rect> pieces{r};
        std::vector<Rect> left;
        for (const Rect& held : rects_) {
            left.clear();
            for (const Rect& p : pieces) SubtractRect(p, held, left);
            pieces.swap(left);
            if (pieces.empty()) return;
        }
        for (const Rect& p : pieces) join(p);
        // Many small pieces cost more to keep than the box around them.
        if (rects_.size() > kMost) rects_ = {bounds()};
    }

    bool empty() const { return rects_.empty(); }
    Rect bounds() const {
        Rect b;
        for (const Rect& r : rects_) b = b.unite(r);
        return b;
    }
    std::vector<Rect> take() { return std::exchange(rects_, {}); }

private:
    static constexpr size_t kMost = 32;

    // Adds r, made one with each rectangle it continues exactly: a row of
    // glyphs or a band drawn line by line stays one rectangle.
    void join(Rect r) {
        for (size_t i = 0; i < rects_.size();) {
            const Rect& o = rects_[i];
            const bool across = o.top == r.top && o.bottom == r.bottom && (o.right == r.left || r.right == o.left);
            const bool down = o.left == r.left && o.right == r.right && (o.bottom == r.top || r.bottom == o.top);
            if (!across && !down) {
                ++i;
                continue;
            }
            r = r.unite(o);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        }
        rects_.push_back(r);
    }

    std::vector<Rect> rects_;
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
    // A surface all in one colour, written only when first read or written:
    // a new bitmap that a fill or a copy then covers is never cleared first.
    static Surface Uniform(int width, int height, uint32_t colour) {
        Surface s(width, height, Unset{});
        s.fillLater(colour);
        return s;
    }

    // A copy is a copy of the pixels as they read.
    Surface(const Surface& other)
        : width_(other.width_), height_(other.height_), pixels_((other.settle(), other.pixels_)), dirty_(other.dirty_) {}
    Surface& operator=(const Surface& other) {
        if (this != &other) *this = Surface(other);
        return *this;
    }
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    uint32_t* row(int y) { return data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const uint32_t* row(int y) const { return data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }
    uint32_t* data() {
        settle();
        return pixels_.data();
    }
    const uint32_t* data() const {
        settle();
        return pixels_.data();
    }

    // Every pixel the colour, written only when first read or written.
    void fillLater(uint32_t colour) {
        pending_ = true;
        pendingColour_ = colour;
    }
    // The caller writes every pixel of r next, without reading any: of a
    // colour still to be written, only the pixels outside r take it.
    void writingOver(const Rect& r) {
        if (!pending_) return;
        const uint32_t colour = pendingColour_;
        pending_ = false;
        const Rect in = r.intersect(bounds());
        uint32_t* p = pixels_.data();
        const size_t w = static_cast<size_t>(width_);
        for (int y = 0; y < height_; ++y, p += w) {
            if (y < in.top || y >= in.bottom || in.empty()) {
                std::fill_n(p, w, colour);
            } else {
                std::fill(p, p + in.left, colour);
                std::fill(p + in.right, p + w, colour);
            }
        }
    }

    // What was written since it was last taken; the compositor uses it to
    // present only what changed: the box around it, or its rectangles.
    void markDirty(const Rect& r) { dirty_.add(r.intersect(bounds())); }
    Rect takeDirty() {
        Rect box = dirty_.bounds();
        dirty_.take();
        return box;
    }
    std::vector<Rect> takeDirtyRects() { return dirty_.take(); }

private:
    struct Unset {};
    Surface(int width, int height, Unset)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

    // Writes a colour still to be written; reading pixels counts as using them.
    void settle() const {
        if (!pending_) [[likely]]
            return;
        std::fill(pixels_.begin(), pixels_.end(), pendingColour_);
        pending_ = false;
    }

    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint32_t, CacheLineAllocator<uint32_t>> pixels_;
    mutable bool pending_ = false;  // every pixel is pendingColour_, not yet written
    uint32_t pendingColour_ = 0;
    DirtyRects dirty_;
};

}  // namespace layer
