// Timing work beside a memcpy of as many pixels as it writes, the copy made
// between the work's own runs. The machine is shared, and its speed drifts
// over seconds: a copy timed in a benchmark of its own may have met the
// machine in another state than the work did.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <vector>

class PixelCopy {
public:
    explicit PixelCopy(size_t pixels) : from_(pixels, 0x123456), to_(pixels) {}
    void operator()() {
        std::memcpy(to_.data(), from_.data(), from_.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<uint32_t> from_;
    std::vector<uint32_t> to_;
};

// (<chrono> does not build with the execution character set of the program.)
inline double Seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times work() as the benchmark's manual time and, between its runs, the
// copy made a second time, with its bytes in the caches as for a copy run
// on its own. Counters: x_memcpy, the one over the other, and memcpy_ms.
template <typename Work>
void BesideACopy(benchmark::State& state, size_t pixels, Work work) {
    PixelCopy copy(pixels);
    double working = 0;
    double copying = 0;
    for (auto _ : state) {
        const double start = Seconds();
        work();
        const double done = Seconds();
        copy();
        const double warm = Seconds();
        copy();
        state.SetIterationTime(done - start);
        working += done - start;
        copying += Seconds() - warm;
    }
    state.counters["x_memcpy"] = working / copying;
    state.counters["memcpy_ms"] = copying * 1e3 / static_cast<double>(state.iterations());
}
