// Global memory blocks: fixed addresses, zeroing, the 64 KB segment limit,
// lock counts, handle lookup and fault injection.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/accounting.h"
#include "platform/kernel/kernel.h"
#include "tests/support/live_objects.h"

namespace {

using layer::Accounting;
using layer::Resource;

// Exercises the global memory calls through the handles and locked pointers a program would hold,
// checking contents, sizes and return values after each step. Before each test the fixture records
// how many global blocks are live, and afterwards it expects that count back, so a test must free
// whatever it allocates. The fault test also compares the live count with this baseline and arms
// allocation failures through the shared accounting object.
class GlobalMemory : public ::testing::Test {
protected:
    void SetUp() override {
        objects_.count();
        liveBefore_ = objects_.before(Resource::GlobalBlock);
    }
    void TearDown() override { objects_.expectBack(Resource::GlobalBlock, "a block leaked"); }
    petal_test::LiveObjects objects_;
    long liveBefore_ = 0;
};

TEST_F(GlobalMemory, BlockKeepsItsAddressAndContentsAcrossReAlloc) {
    HGLOBAL h = GlobalAlloc(GHND, 130);
    ASSERT_NE(h, 0);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, 130);
    // The picture list grows one record at a time, to 500 records.
    for (DWORD size = 260; size <= 65000; size += 130) {
        // The block stays locked through the loop, so each growth must return the same handle and
        // leave p valid. Sizes run 260, 390 and so on up to 65000, which is 500 times 130.
        ASSERT_EQ(GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
        ASSERT_EQ(GlobalLock(h), p);
        GlobalUnlock(h);
    }
    EXPECT_EQ(GlobalSize(h), 65000u);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[129], 0x5A);
    // Byte 130 is the first one past the original block and was never written here, so it shows
    // the growth was zeroed.
    EXPECT_EQ(p[130], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(GlobalMemory, ZeroInitClearsTheGrownPartEvenAfterAShrink) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;  // new blocks start zeroed
    std::memset(p, 0xAA, 100);
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    // Bytes 10 to 99 still held 0xAA when the block shrank. Growing back must clear from the
    // current size of 10, not from the largest size the block once had.
    ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(p[9], 0xAA);
    for (int i = 10; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, HandleIsFoundFromAnyPointerIntoTheBlock) {
    HGLOBAL a = GlobalAlloc(GHND, 500);
    HGLOBAL b = GlobalAlloc(GHND, 26 * 35);
    auto* pa = static_cast<char*>(GlobalLock(a));
    auto* pb = static_cast<char*>(GlobalLock(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalHandle(pa), a);
    // Offset 499 is the last byte of the 500-byte block.
    EXPECT_EQ(GlobalHandle(pa + 499), a);
    EXPECT_EQ(GlobalHandle(pb + 100), b);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), 0);
    EXPECT_EQ(GlobalHandle(nullptr), 0);
    GlobalUnlock(a);
    GlobalFree(a);
    // After the free, pa serves only as an address to look up and is not dereferenced.
    EXPECT_EQ(GlobalHandle(pa), 0);
    GlobalUnlock(b);
    GlobalFree(b);
}

TEST_F(GlobalMemory, NoBlockExceedsItsSegment) {
    EXPECT_EQ(GlobalAlloc(GHND, 65537), 0);
    HGLOBAL h = GlobalAlloc(GHND, 65536);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalReAlloc(h, 65537, GHND), 0);
    EXPECT_EQ(GlobalSize(h), 65536u);
    // Index 65535 is the last byte of a full 65536-byte block, so the whole segment must be
    // writable.
    static_cast<char*>(GlobalLock(h))[65535] = 1;
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, LockCountAndFreedHandles) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // never below zero
    EXPECT_EQ(GlobalFree(h), 0);
    // A freed handle is no block any more, and is not handed out again at once.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // GlobalFree returns 0 on success and the handle itself on failure, so getting h back means
    // the second free was refused.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalReAlloc(h, 32, GHND), 0);
    HGLOBAL next = GlobalAlloc(GHND, 16);
    EXPECT_NE(next, h);
    GlobalFree(next);
}

TEST_F(GlobalMemory, InjectedFaultsFailAllocationAndGrowthOnly) {
    Accounting::instance().failNth(Resource::GlobalBlock, 1);
    EXPECT_EQ(GlobalAlloc(GHND, 130), 0);
    EXPECT_EQ(Accounting::instance().live(Resource::GlobalBlock), liveBefore_);

    HGLOBAL h = GlobalAlloc(GHND, 130);
    ASSERT_NE(h, 0);
    EXPECT_EQ(Accounting::instance().live(Resource::GlobalBlock), liveBefore_ + 1);
    Accounting::instance().failNth(Resource::GlobalBlock, 1);
    EXPECT_EQ(GlobalReAlloc(h, 10, GHND), h);  // shrinking allocates nothing
    // The armed fault was not used up by the shrink, so it hits this growth. It fires once, which
    // is why the same call succeeds two lines later.
    EXPECT_EQ(GlobalReAlloc(h, 260, GHND), 0);
    EXPECT_EQ(GlobalSize(h), 10u);  // a failed growth leaves the block as it was
    EXPECT_EQ(GlobalReAlloc(h, 260, GHND), h);
    GlobalFree(h);
}

}  // namespace
