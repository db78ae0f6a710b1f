// What a change's midpoint tick does: read and decode a screen-sized 24-bit
// picture and compose it into a screen-sized memory image
// (ComposeNextPicture), at 1920 x 1080 and 3840 x 2160, on each vector path
// the processor runs, with a memcpy of the image's bytes beside each for
// scale, in the cache and from memory that is not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/copies.h"
#include "bench/ratio_reporter.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "platform/torva2/library.h"
#include "platform/user/window_manager.h"
#include "platform/vector_path.h"
#include "slideshow/slideshow.h"

namespace {

// A photo-like picture: smooth gradients with fine noise.
void WritePhoto(const std::filesystem::path& file, int width, int height) {
    // Each row is padded to a multiple of four bytes, as a BMP needs: a width of 5 gives 15 + 3 =
    // 18, masked down to 16. Both screen widths used here need no padding.
    const int row = (width * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<size_t>(row) * height);
    // Writes the n low bytes of v, lowest first, whatever the machine's own byte order: put(28,
    // 24, 2) stores 24, then 0.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The header fields not put here stay zero, which among others marks the pixels as
    // uncompressed. The positive height makes the file's first row the bottom one.
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // A fixed seed, so that every path and repetition decodes the same bytes.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // 0 to 15, small enough that no channel wraps past a byte: blue reaches at most 228 +
            // 15 = 243, green and red 199 + 15 = 214.
            int n = static_cast<int>((noise >> 16) & 15);
            uint8_t* p = b.data() + 54 + static_cast<size_t>(y) * row + x * 3;
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 200.0) + n);
            p[1] = static_cast<uint8_t>(y * 200 / height + n);
            p[2] = static_cast<uint8_t>(x * 200 / width + n);
        }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anything reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The library calls this anew for each repetition and while it settles the iteration count, so the
// setup must be repeatable and is undone at the end. Only the loop is timed.
void Compose(benchmark::State& state, int width, int height, layer::VectorPath path) {
    layer::SetVectorPath(path);
    layer::KeepPictureBlocksOnTheHeap();  // as the program runs
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "petal-compose-bench";
    std::filesystem::create_directories(dir);
    WritePhoto(dir / "PHOTO.BMP", width, height);
    layer::dos::SetDrive('D', dir.string());

    // The window manager and the engine are built on the host, so it is declared before them and
    // destroyed after them.
    layer::HeadlessHost host(width, height, {}, 0);
    layer::user::WindowManager wm(host);
    layer::torva2::Library engine(host);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "BenchWindow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "BenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
    FindMonitors(hwnd);
    PictureEntry entry{};
    std::strcpy(entry.path, "D:\\PHOTO.BMP");
    // Points the settings at a local, so they must be cleared before this function returns.
    SaverSettings.pictures = &entry;
    SaverSettings.pictureCount = 1;
    HDC hdc = GetDC(hwnd);
    for (auto _ : state) {
        WORD code = ComposeNextPicture(hwnd, hdc, 0);
        // Marking the error does not leave the loop's body, so the release below still runs.
        if (code != 0) state.SkipWithError("the picture did not compose");
        // Inside the loop, so that no copy piles up from one iteration to the next; its cost is
        // part of the time.
        ReleasePictureCopy(&NextPictureCopy);
    }
    ReleaseDC(hwnd, hdc);
    SaverSettings.pictures = nullptr;
    SaverSettings.pictureCount = 0;
    std::filesystem::remove_all(dir);
}
void CopyInCacheOf(benchmark::State& state, int width, int height) {
    CopyInCache(state, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}
// At 1920 x 1080 this is 8,294,400 bytes; with a 64 MiB cache each ring then has 32 + 2 = 34
// buffers.
void CopyFromMemoryOf(benchmark::State& state, int width, int height) {
    CopyFromMemory(state, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

// Repeated, for the fastest run and the spread.
void Repeated(benchmark::internal::Benchmark* b) {
    // Single runs are not reported, only figures over the nine, so the fastest and slowest must be
    // added as statistics.
    b->ComputeStatistics("min", Fastest)
        ->ComputeStatistics("max", Slowest)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
}

}  // namespace

// compose/avx2/1920x1080 for each vector path the processor runs, and the
// copies; at the end the times as multiples of the copies of the image, and
// each path's against the fastest's.
int main(int argc, char** argv) {
    struct Screen {
        int width;
        int height;
        std::string name;
    };
    const Screen screens[] = {{1920, 1080, "1920x1080"}, {3840, 2160, "3840x2160"}};
    std::vector<layer::VectorPath> paths;  // the fastest first
    // Inserting at the front reverses kVectorPaths, so "fastest first" holds only while that list
    // runs from slowest to fastest.
    for (layer::VectorPath path : layer::kVectorPaths)
        if (!layer::VectorPathLack(path)) paths.insert(paths.begin(), path);
    // Makes the name both for registering and for looking the time up afterwards, so the two
    // cannot drift apart.
    auto compose = [](layer::VectorPath path, const Screen& s) {
        return "compose/" + std::string(layer::VectorPathName(path)) + "/" + s.name;
    };
    for (const Screen& s : screens) {
        for (layer::VectorPath path : paths)
            Repeated(benchmark::RegisterBenchmark(compose(path, s).c_str(), Compose, s.width, s.height, path));
        Repeated(benchmark::RegisterBenchmark(("memcpy/in-cache/" + s.name).c_str(), CopyInCacheOf, s.width, s.height));
        Repeated(benchmark::RegisterBenchmark(("memcpy/from-memory/" + s.name).c_str(), CopyFromMemoryOf, s.width,
                                              s.height));
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-10s %-9s %10s %14s %10s %7s\n", "screen", "path", "x in-cache", "x from-memory", "x fastest",
                "spread");
    for (const Screen& s : screens) {
        const double inCache = reporter.time("memcpy/in-cache/" + s.name);
        const double fromMemory = reporter.time("memcpy/from-memory/" + s.name);
        const double fastest = reporter.time(compose(paths.front(), s));
        for (layer::VectorPath path : paths) {
            const double t = reporter.time(compose(path, s));
            // A row lacking any of its times, as when a filter left a benchmark out, is dropped
            // rather than divided by zero.
            if (t <= 0 || inCache <= 0 || fromMemory <= 0 || fastest <= 0) continue;
            std::printf("%-10s %-9s %10.2f %14.2f %10.2f %6.0f%%\n", s.name.c_str(), layer::VectorPathName(path),
                        t / inCache, t / fromMemory, t / fastest, 100 * reporter.spread(compose(path, s)));
        }
    }
    return 0;
}
