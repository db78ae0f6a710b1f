// A 32-bit XRGB pixel surface (0x00RRGGBB, rows top-down): the screen, a
// top-level window's backing store, or the bits of a bitmap.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// Large blocks of pixels (the screen-sized copies a slide show makes and
// frees at every change) are mapped from the system, not taken from the
// heap: freed among smaller blocks they would leave holes that the next ones
// do not fit, and the show's memory would grow by a screen every few
// changes. The block freed last is kept for the next of its size, and every
// other goes back to the system: the show frees the copy it showed as a
// change ends and makes the next at the next change's midpoint, and memory
// given back comes back slowly (on a virtual machine whose host takes freed
// pages away, at a few hundred MB a second). One block and no more, so the
// show holds what a change needs. The layer draws on one thread.
class LargePixelBlocks {
public:
    static void* take(size_t bytes) {
        if (spare_ && spareBytes_ == bytes) return std::exchange(spare_, nullptr);
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        // Fresh memory faults in a page at a time under its first writer,
        // which for a screen in small pages costs as much as decoding into
        // it: large pages where the system has them.
        madvise(p, bytes, MADV_HUGEPAGE);
        return p;
    }
    static void give(void* p, size_t bytes) {
        if (spare_) munmap(spare_, spareBytes_);
        spare_ = p;
        spareBytes_ = bytes;
    }

private:
    inline static void* spare_ = nullptr;
    inline static size_t spareBytes_ = 0;
};

// Pixel rows start on cache lines: the block transfers copy bands of rows,
// and a row that straddles lines at both ends costs a third more to copy.
// AddressSanitizer's builds keep large blocks in the heap too, where it
// guards their edges.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kMappedBytes = SIZE_MAX;
#else
    static constexpr size_t kMappedBytes = 1 << 20;
#endif
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n * sizeof(T) < kMappedBytes) return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
        return static_cast<T*>(LargePixelBlocks::take(n * sizeof(T)));
    }
    // Unsized, since clang has sized deallocation off by default.
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < kMappedBytes) ::operator delete(p, kAlignment);
        else LargePixelBlocks::give(p, n * sizeof(T));
    }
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

// Pixels that are made only when they are used: a colour, or a picture
// still in its file. A source is never changed once made.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    // Writes every pixel of `from` (inside the source's size) to `to`, where
    // from's top-left pixel goes, with rows `stride` pixels apart.
    virtual void draw(const Rect& from, uint32_t* to, size_t stride) const = 0;
};

// Every pixel one colour.
class UniformSource : public PixelSource {
public:
    explicit UniformSource(uint32_t colour) : colour_(colour) {}
    void draw(const Rect& from, uint32_t* to, size_t stride) const override {
        for (int y = from.top; y < from.bottom; ++y, to += stride) std::fill_n(to, from.width(), colour_);
    }

private:
    uint32_t colour_;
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
    // A surface of the source's pixels, which take memory only once they
    // are read or written: a copy of them to another surface draws them
    // straight there.
    static Surface Later(int width, int height, std::shared_ptr<const PixelSource> source) {
        Surface s;
        s.width_ = width;
        s.height_ = height;
        s.pending_ = std::move(source);
        return s;
    }

    // A surface on pixels someone else owns and keeps while it lives (the
    // host's, that it shows as they are), all in one colour until used.
    static Surface Over(uint32_t* pixels, int width, int height, uint32_t colour) {
        Surface s;
        s.width_ = width;
        s.height_ = height;
        s.over_ = pixels;
        s.fillLater(colour);
        return s;
    }

    // A copy is a copy of the pixels as they read, in memory of its own.
    Surface(const Surface& other)
        : width_(other.width_), height_(other.height_), pixels_(other.copyOfPixels()), dirty_(other.dirty_) {}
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
        return base();
    }
    const uint32_t* data() const {
        settle();
        return base();
    }

    // Every pixel the colour, written only when first read or written.
    void fillLater(uint32_t colour) { pending_ = std::make_shared<UniformSource>(colour); }
    // The caller writes every pixel of r next, without reading any: of
    // pixels still to be made, only those outside r are.
    void writingOver(const Rect& r) {
        if (!pending_) return;
        const std::shared_ptr<const PixelSource> source = std::move(pending_);
        allocate();
        const Rect in = r.intersect(bounds());
        if (in.empty()) {
            drawFrom(*source, bounds());
            return;
        }
        drawFrom(*source, {0, 0, width_, in.top});
        drawFrom(*source, {0, in.top, in.left, in.bottom});
        drawFrom(*source, {in.right, in.top, width_, in.bottom});
        drawFrom(*source, {0, in.bottom, width_, height_});
    }
    // When pixels of this surface are still to be made: makes those of
    // `from` at `to` (rows `stride` apart) instead of here, and true.
    bool drawPending(const Rect& from, uint32_t* to, size_t stride) const {
        if (!pending_) return false;
        pending_->draw(from, to, stride);
        return true;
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

    uint32_t* base() const { return over_ ? over_ : pixels_.data(); }
    // Memory for the pixels, left as it comes: what is read is made first.
    void allocate() const {
        if (!over_) pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    }
    std::vector<uint32_t, CacheLineAllocator<uint32_t>> copyOfPixels() const {
        settle();
        if (!over_) return pixels_;
        return {over_, over_ + static_cast<size_t>(width_) * static_cast<size_t>(height_)};
    }
    void drawFrom(const PixelSource& source, const Rect& r) const {
        if (!r.empty())
            source.draw(r, base() + static_cast<size_t>(r.top) * static_cast<size_t>(width_) + r.left,
                        static_cast<size_t>(width_));
    }
    // Makes the pixels still to be made; reading pixels counts as using them.
    void settle() const {
        if (!pending_) [[likely]]
            return;
        const std::shared_ptr<const PixelSource> source = std::move(pending_);
        allocate();
        drawFrom(*source, bounds());
    }

    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint32_t, CacheLineAllocator<uint32_t>> pixels_;
    uint32_t* over_ = nullptr;  // pixels someone else owns, in place of pixels_
    // What makes the pixels that are not made yet; null once they are.
    mutable std::shared_ptr<const PixelSource> pending_;
    DirtyRects dirty_;
};

}  // namespace layer
