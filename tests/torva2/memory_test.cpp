// The engine's memory: zeroed global blocks, null when none can be had.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "platform/accounting.h"
#include "platform/kernel/kernel.h"

namespace {

// The count covers the whole process, so the tests compare it with its value at their start.
long Blocks() { return layer::Accounting::instance().live(layer::Resource::GlobalBlock); }

TEST(EngineMemory, BlocksAreZeroedWritableAndFreed) {
    long before = Blocks();
    auto* p = static_cast<unsigned char*>(EngineAlloc(65000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Blocks(), before + 1);
    EXPECT_TRUE(std::all_of(p, p + 65000, [](unsigned char b) { return b == 0; }));
    // Writing the full length shows that the last byte is usable too.
    std::fill(p, p + 65000, 0xAB);
    HGLOBAL block = GlobalHandle(p);
    ASSERT_NE(block, 0);
    EXPECT_GE(GlobalSize(block), 65000u);
    EngineFree(p);
    EXPECT_EQ(Blocks(), before);
}

TEST(EngineMemory, FailuresGiveNull) {
    long before = Blocks();
    EXPECT_EQ(EngineAlloc(70000), nullptr);  // more than a segment
    layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1);
    EXPECT_EQ(EngineAlloc(16), nullptr);
    // The accounting is shared and no fixture ends the fault here, so it must be switched off
    // before later tests allocate.
    layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 0);
    EXPECT_EQ(Blocks(), before);
    EngineFree(nullptr);
    int notABlock = 0;
    // A pointer that came from no block is ignored, as null is, and the count stays put.
    EngineFree(&notABlock);
    EXPECT_EQ(Blocks(), before);
}

}  // namespace
