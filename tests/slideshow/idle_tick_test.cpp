// Between changes a tick of the saver draws nothing, and the layer's part in
// it (the message loop, the timer, the window procedure's call, the
// composition that finds nothing to show) allocates nothing: the program
// runs on the headless host in this test's own process, whose every
// allocation through operator new is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resources.h"
#include "shell/entry.h"
#include "tests/support/bmp.h"
#include "tests/support/drive_map.h"
#include "tests/support/scratch_dir.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size, std::size_t alignment) {
    ++g_allocations;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size ? size : 1);
    else if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        p = nullptr;
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
// What malloc() gave is given back with free(); the compiler, seeing the
// operators' names, takes that for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The headless host, noting how many allocations the program made between
// one wait of its message loop and the next, and when.
class CountingHost : public layer::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;

    struct Span {
        uint64_t time;  // when the program stopped waiting
        uint64_t allocations;
    };

    std::optional<layer::HostEvent> wait(std::optional<uint64_t> deadline) override {
        const uint64_t allocations = g_allocations;
        if (waited_) spans_.push_back({resumed_, allocations - returned_});
        std::optional<layer::HostEvent> event = HeadlessHost::wait(deadline);
        waited_ = true;
        resumed_ = now();
        returned_ = g_allocations;
        return event;
    }
    const std::vector<Span>& spans() const { return spans_; }

private:
    bool waited_ = false;
    uint64_t resumed_ = 0;
    uint64_t returned_ = 0;
    std::vector<Span> spans_;
};

TEST(IdleTick, BetweenChangesATickAllocatesNothing) {
    petal_test::DriveMap drives;
    petal_test::ScratchDir dir;
    dir.write("PIC.BMP", petal_test::Bmp24(200, 100, [](int x, int y) { return static_cast<uint32_t>(x * 1000 + y); }));
    // One picture, the longest interval (5 minutes): no change in the run.
    dir.write("CONTROL.INI",
              "[Screen Saver.ペタリナ]\r\n待ち時間=7\r\n総数=1\r\n組み合わせ1=D:\\PIC.BMP,ブラインドワイプ\r\n");
    layer::dos::SetWindowsDirectory(dir.path().string());
    ASSERT_TRUE(layer::dos::SetDrive('D', dir.path().string()));
    constexpr uint64_t kEnd = 20000;
    CountingHost host(640, 480, layer::Script{}, kEnd);
    layer::RunProgram(host, PetalResources(), WinMain, "/s", {});
    ASSERT_TRUE(host.timedOut()) << "the saver ended before the run did";

    // The first seconds hold the start-up and what settles after it.
    constexpr uint64_t kSettled = 2000;
    size_t ticks = 0;
    for (const CountingHost::Span& span : host.spans()) {
        if (span.time < kSettled || span.time >= kEnd) continue;
        ++ticks;
        EXPECT_EQ(span.allocations, 0u) << "at " << span.time << " ms";
    }
    EXPECT_GE(ticks, (kEnd - kSettled) / 100 - 1) << "the saver's timer did not tick every 100 ms";
}

}  // namespace
