// What a change's midpoint tick does: read and decode a screen-sized 24-bit
// picture and compose it into a screen-sized memory image
// (ComposeNextPicture), at 1920 x 1080 and 3840 x 2160, with a plain memcpy of
// the image's bytes beside each for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/loader.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/library.h"
#include "platform/user/window_manager.h"
#include "slideshow/slideshow.h"

namespace {

// The fastest of the repetitions: the figure least disturbed by other work on the machine.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A photo-like picture: smooth gradients with fine noise.
void WritePhoto(const std::filesystem::path& file, int width, int height) {
    const int row = (width * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<size_t>(row) * height);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            int n = static_cast<int>((noise >> 16) & 15);
            uint8_t* p = b.data() + 54 + static_cast<size_t>(y) * row + x * 3;
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 200.0) + n);
            p[1] = static_cast<uint8_t>(y * 200 / height + n);
            p[2] = static_cast<uint8_t>(x * 200 / width + n);
        }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void BM_ComposeNextPicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    layer::KeepPictureBlocksOnTheHeap();  // as the program runs
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "petal-compose-bench";
    std::filesystem::create_directories(dir);
    WritePhoto(dir / "PHOTO.BMP", width, height);
    layer::dos::SetDrive('D', dir.string());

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
    SaverSettings.pictures = &entry;
    SaverSettings.pictureCount = 1;
    HDC hdc = GetDC(hwnd);
    for (auto _ : state) {
        WORD code = ComposeNextPicture(hwnd, hdc, 0);
        if (code != 0) state.SkipWithError("the picture did not compose");
        ReleasePictureCopy(&NextPictureCopy);
    }
    ReleaseDC(hwnd, hdc);
    SaverSettings.pictures = nullptr;
    SaverSettings.pictureCount = 0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ComposeNextPicture)
    ->ComputeStatistics("min", Fastest)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_MemcpyOfTheImage(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(state.range(0) * state.range(1)), 0x123456), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_MemcpyOfTheImage)
    ->ComputeStatistics("min", Fastest)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
