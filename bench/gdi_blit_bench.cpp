// A wipe step's drawing on a 1920 x 1080 screen: 20 full-width bands copied
// from a picture copy with BitBlt SRCCOPY, or filled with PatBlt, against a
// plain memcpy / fill of the same bytes. The target: at most twice the plain cost.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBands = 20;
constexpr int kPitch = kHeight / kBands;  // one band in every 54 rows

struct Screens {
    layer::Surface screen{kWidth, kHeight};
    HDC screenDC = layer::gdi::CreateSurfaceDC(&screen, 0, 0, screen.bounds());
    HDC pictureDC = CreateCompatibleDC(0);
    HBITMAP picture = CreateCompatibleBitmap(pictureDC, kWidth, kHeight);
    HGDIOBJ original = SelectObject(pictureDC, picture);

    ~Screens() {
        SelectObject(pictureDC, original);
        DeleteObject(picture);
        DeleteDC(pictureDC);
        layer::gdi::ReleaseSurfaceDC(screenDC);
    }
};

void BandBytes(benchmark::State& state, int rows) {
    state.SetBytesProcessed(state.iterations() * kBands * rows * kWidth * static_cast<int64_t>(sizeof(uint32_t)));
}

void BitBltBands(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Screens s;
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i)
            BitBlt(s.screenDC, 0, i * kPitch, kWidth, rows, s.pictureDC, 0, i * kPitch, SRCCOPY);
        benchmark::ClobberMemory();
    }
    BandBytes(state, rows);
}

void MemcpyBands(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Screens s;
    layer::Surface& picture = *layer::gdi::BitmapSurface(s.picture);
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i) {
            std::memcpy(s.screen.row(i * kPitch), picture.row(i * kPitch),
                        static_cast<size_t>(rows) * kWidth * sizeof(uint32_t));
        }
        benchmark::ClobberMemory();
    }
    BandBytes(state, rows);
}

void PatBltBands(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Screens s;
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i) PatBlt(s.screenDC, 0, i * kPitch, kWidth, rows, WHITENESS);
        benchmark::ClobberMemory();
    }
    BandBytes(state, rows);
}

void FillBands(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Screens s;
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i) std::fill_n(s.screen.row(i * kPitch), rows * kWidth, 0x00FFFFFFu);
        benchmark::ClobberMemory();
    }
    BandBytes(state, rows);
}

}  // namespace

// Thin bands (a blind's slats) and bands that together cover the screen.
BENCHMARK(BitBltBands)->Arg(3)->Arg(kPitch);
BENCHMARK(MemcpyBands)->Arg(3)->Arg(kPitch);
BENCHMARK(PatBltBands)->Arg(3)->Arg(kPitch);
BENCHMARK(FillBands)->Arg(3)->Arg(kPitch);

BENCHMARK_MAIN();
