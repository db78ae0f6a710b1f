// Global memory blocks. Each block owns a whole 64 KB segment from the
// start, so it never moves: a pointer into it stays valid across
// GlobalReAlloc, as a far pointer into a segment did. The bytes past the
// block's size are poisoned under AddressSanitizer, so reading past a block
// is still caught.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/accounting.h"
#include "platform/kernel/kernel.h"

namespace layer {

namespace {

constexpr DWORD kSegmentSize = 65536;

class Block {
public:
    explicit Block(DWORD size) : segment_(new std::byte[kSegmentSize]()) { resize(size, false); }
    ~Block() { ASAN_UNPOISON_MEMORY_REGION(segment_.get(), kSegmentSize); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::byte* base() const { return segment_.get(); }
    DWORD size() const { return size_; }
    unsigned locks() const { return locks_; }

    void resize(DWORD size, bool zeroGrown) {
        ASAN_UNPOISON_MEMORY_REGION(segment_.get(), kSegmentSize);
        if (zeroGrown && size > size_) std::memset(segment_.get() + size_, 0, size - size_);
        size_ = size;
        ASAN_POISON_MEMORY_REGION(segment_.get() + size_, kSegmentSize - size_);
    }

    void lock() {
        // The platform keeps the count in a byte.
        if (locks_ < GMEM_LOCKCOUNT) ++locks_;
    }
    bool unlock() {
        if (locks_ > 0) --locks_;
        return locks_ > 0;
    }

private:
    std::unique_ptr<std::byte[]> segment_;
    DWORD size_ = 0;
    unsigned locks_ = 0;
};

class GlobalHeap {
public:
    static GlobalHeap& instance() {
        static GlobalHeap heap;
        return heap;
    }

    HGLOBAL allocate(DWORD size) {
        if (size > kSegmentSize) return 0;
        HGLOBAL handle = freeHandle();
        if (handle == 0 || !Accounting::instance().allow(Resource::GlobalBlock)) return 0;
        auto block = std::make_unique<Block>(size);
        bases_.emplace(block->base(), handle);
        slot(handle) = std::move(block);
        last_ = handle;
        Accounting::instance().created(Resource::GlobalBlock);
        return handle;
    }

    Block* find(HGLOBAL handle) {
        if (handle == 0 || handle > blocks_.size()) return nullptr;
        return slot(handle).get();
    }

    bool resize(HGLOBAL handle, DWORD size, UINT flags) {
        Block* block = find(handle);
        if (!block || size > kSegmentSize) return false;
        if (size > block->size() && !Accounting::instance().allow(Resource::GlobalBlock)) return false;
        block->resize(size, (flags & GMEM_ZEROINIT) != 0);
        return true;
    }

    bool release(HGLOBAL handle) {
        Block* block = find(handle);
        if (!block) return false;
        bases_.erase(block->base());
        slot(handle).reset();
        Accounting::instance().destroyed(Resource::GlobalBlock);
        return true;
    }

    HGLOBAL handleOf(const void* p) const {
        auto address = static_cast<const std::byte*>(p);
        auto it = bases_.upper_bound(address);
        if (it == bases_.begin()) return 0;
        --it;
        return address < it->first + kSegmentSize ? it->second : 0;
    }

private:
    std::unique_ptr<Block>& slot(HGLOBAL handle) { return blocks_[handle - 1u]; }

    // Handles are handed out round the table rather than lowest first, so a
    // stale handle rarely names a new block.
    HGLOBAL freeHandle() {
        constexpr size_t kMaxHandles = 0xFFFF;
        for (size_t i = 1; i <= kMaxHandles; ++i) {
            auto handle = static_cast<HGLOBAL>((last_ + i - 1) % kMaxHandles + 1);
            if (handle > blocks_.size()) {
                blocks_.resize(handle);
                return handle;
            }
            if (!slot(handle)) return handle;
        }
        return 0;
    }

    std::vector<std::unique_ptr<Block>> blocks_;
    std::map<const std::byte*, HGLOBAL> bases_;
    HGLOBAL last_ = 0;
};

}  // namespace

}  // namespace layer

using layer::GlobalHeap;

// A new segment starts zeroed, so every block is, GMEM_ZEROINIT or not.
HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) { return GlobalHeap::instance().allocate(bytes); }

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    return GlobalHeap::instance().resize(mem, bytes, flags) ? mem : 0;
}

LPVOID GlobalLock(HGLOBAL mem) {
    layer::Block* block = GlobalHeap::instance().find(mem);
    if (!block) return nullptr;
    block->lock();
    return block->base();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    layer::Block* block = GlobalHeap::instance().find(mem);
    return block && block->unlock() ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) { return GlobalHeap::instance().release(mem) ? 0 : mem; }

DWORD GlobalSize(HGLOBAL mem) {
    layer::Block* block = GlobalHeap::instance().find(mem);
    return block ? block->size() : 0;
}

HGLOBAL GlobalHandle(const void* p) { return GlobalHeap::instance().handleOf(p); }

UINT GlobalFlags(HGLOBAL mem) {
    layer::Block* block = GlobalHeap::instance().find(mem);
    return block ? static_cast<UINT>(block->locks() & GMEM_LOCKCOUNT) : 0;
}
