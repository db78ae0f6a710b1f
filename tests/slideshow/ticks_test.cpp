// What the saver's ticks cost the layer. Between changes a tick draws
// nothing, and the layer's part in it (the message loop, the timer, the
// window procedure's call, the composition that finds nothing to show)
// allocates nothing: every allocation of this test's own process through
// operator new is counted. In a change each pixel of the screen is shown
// about twice, once in the transition colour and once in the new picture,
// however many steps draw over it. The program runs on the headless host,
// in a child process of the test for each run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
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
// one wait of its message loop and the next, and how many pixels it showed
// when.
class WatchingHost : public layer::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;

    struct Span {
        uint64_t time;  // when the program stopped waiting
        uint64_t allocations;
    };
    struct Shown {
        uint64_t time;
        uint64_t pixels;
    };

    std::optional<layer::HostEvent> wait(std::optional<uint64_t> deadline) override {
        const uint64_t allocations = g_allocations;
        if (waited_) spans_.push_back({resumed_, allocations - returned_});
        std::optional<layer::HostEvent> event = HeadlessHost::wait(deadline);
        waited_ = true;
        resumed_ = now();
        if (!kept_ && now() >= keepFrom_) kept_ = screen();
        returned_ = g_allocations;
        return event;
    }
    void present(const layer::Surface& pixels, const std::vector<layer::Rect>& changed) override {
        uint64_t area = 0;
        for (const layer::Rect& r : changed)
            area += static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height());
        shown_.push_back({now(), area});
        HeadlessHost::present(pixels, changed);
    }
    const std::vector<Span>& spans() const { return spans_; }
    const std::vector<Shown>& shown() const { return shown_; }
    // The screen as it was when the program first woke from `time` on. (A
    // window that is the screen draws straight into what shows, before it
    // presents.)
    void keepScreenFrom(uint64_t time) { keepFrom_ = time; }
    const std::optional<layer::Surface>& kept() const { return kept_; }

private:
    bool waited_ = false;
    uint64_t resumed_ = 0;
    uint64_t returned_ = 0;
    std::vector<Span> spans_;
    std::vector<Shown> shown_;
    uint64_t keepFrom_ = UINT64_MAX;
    std::optional<layer::Surface> kept_;
};

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A Windows directory and drive D: in a scratch directory, the pictures
// there, and the saver run on them.
class SaverRun {
public:
    SaverRun() {
        layer::dos::SetWindowsDirectory(dir_.path().string());
        layer::dos::SetDrive('D', dir_.path().string());
    }
    // No pixel black, the transition colour, nor two pictures of different
    // salts alike anywhere.
    static uint32_t Pixel(uint32_t salt, int x, int y) {
        return (static_cast<uint32_t>(x * 7 + y * 3) & 0x7F7F7F) ^ salt;
    }
    void picture(const std::string& name, uint32_t salt) {
        dir_.write(name, petal_test::Bmp24(kWidth, kHeight, [salt](int x, int y) { return Pixel(salt, x, y); }));
    }
    // intervalIndex 0 is 10 seconds, 7 is 5 minutes.
    void list(int intervalIndex, const std::vector<std::string>& pictures, const std::string& effect) {
        std::string ini =
            "[Screen Saver.ペタリナ]\r\n待ち時間=" + std::to_string(intervalIndex) + "\r\n切替色が黒=1\r\n";
        ini += "総数=" + std::to_string(pictures.size()) + "\r\n";
        for (size_t i = 0; i < pictures.size(); ++i)
            ini += "組み合わせ" + std::to_string(i + 1) + "=D:\\" + pictures[i] + "," + effect + "\r\n";
        dir_.write("CONTROL.INI", ini);
    }
    // Runs the saver until `end` (virtual milliseconds) in a child process,
    // as petal runs once a process: the program's module state starts
    // afresh. look() reads the host after the run and says what is wrong,
    // nothing when all is well; what it says comes back.
    std::string run(uint64_t end, uint64_t keepFrom, const std::function<std::string(WatchingHost&)>& look) {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return "no child process";
        if (child == 0) {
            close(fds[0]);
            WatchingHost host(kWidth, kHeight, layer::Script{}, end);
            host.keepScreenFrom(keepFrom);
            layer::RunProgram(host, PetalResources(), WinMain, "/s", {});
            const std::string said = look(host);
            for (size_t at = 0; at < said.size();) {
                const ssize_t n = write(fds[1], said.data() + at, said.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        std::string said;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "the run's process died";
        return said;
    }

private:
    petal_test::DriveMap drives_;
    petal_test::ScratchDir dir_;
};

TEST(Ticks, BetweenChangesATickAllocatesNothing) {
    SaverRun saver;
    saver.picture("PIC.BMP", 0x808080);
    saver.list(7, {"PIC.BMP"}, "ブラインドワイプ");
    constexpr uint64_t kEnd = 20000;
    const std::string wrong = saver.run(kEnd, kEnd, [](WatchingHost& host) {
        if (!host.timedOut()) return std::string("the saver ended before the run did");
        // The first seconds hold the start-up and what settles after it.
        constexpr uint64_t kSettled = 2000;
        std::string said;
        size_t ticks = 0;
        for (const WatchingHost::Span& span : host.spans()) {
            if (span.time < kSettled || span.time >= kEnd) continue;
            ++ticks;
            if (span.allocations != 0)
                said += std::to_string(span.allocations) + " allocations at " + std::to_string(span.time) + " ms\n";
        }
        if (ticks < (kEnd - kSettled) / 100 - 1) said += "the saver's timer did not tick every 100 ms";
        return said;
    });
    EXPECT_EQ(wrong, "");
}

// The effects whose steps draw over what the step before drew: what is
// drawn again the same is not shown again. (The staircase's cells grow
// along rows, and a row only partly new is shown whole; the scroll moves
// the whole picture at every step.)
TEST(Ticks, AChangeShowsEachPixelAboutTwice) {
    constexpr uint32_t kSalts[] = {0x010101, 0x808000};
    for (const char* effect : {"ブラインドワイプ", "ウィンクワイプ", "スタンダード"}) {
        SCOPED_TRACE(effect);
        SaverRun saver;
        saver.picture("ONE.BMP", kSalts[0]);
        saver.picture("TWO.BMP", kSalts[1]);
        saver.list(0, {"ONE.BMP", "TWO.BMP"}, effect);
        // The first change comes 10 seconds after the start; no effect lasts 2.
        constexpr uint64_t kBefore = 9000;
        const std::string wrong = saver.run(13000, kBefore, [&](WatchingHost& host) {
            uint64_t shown = 0;
            for (const WatchingHost::Shown& s : host.shown())
                if (s.time >= kBefore) shown += s.pixels;
            const uint64_t screen = static_cast<uint64_t>(kWidth) * kHeight;
            std::string said;
            if (shown > 2 * screen)
                said +=
                    "shown " + std::to_string(static_cast<double>(shown) / static_cast<double>(screen)) + " screens\n";
            // The change ran to its end: the screen is all the other picture.
            if (!host.kept()) return said + "nothing was shown in the change";
            const bool first = host.kept()->pixel(0, 0) == SaverRun::Pixel(kSalts[0], 0, 0);
            const uint32_t next = first ? kSalts[1] : kSalts[0];
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (host.screen().pixel(x, y) != SaverRun::Pixel(next, x, y))
                        return said + "not the next picture at " + std::to_string(x) + "," + std::to_string(y);
            return said;
        });
        EXPECT_EQ(wrong, "");
    }
}

}  // namespace
