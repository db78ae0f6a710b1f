// The copies that the benchmarks give their figures against: a memcpy of the
// bytes a piece of work writes, with its source and destination in the
// cache, and the same from memory that is not in the cache, which is where a
// decoded picture or a screen-sized copy goes.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

// A memcpy of `bytes` between two buffers that stay in the cache.
inline void CopyInCache(benchmark::State& state, size_t bytes) {
    const std::vector<uint8_t> from(bytes, 0x56);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The last-level cache (64 MiB where the system does not say).
inline size_t LastLevelCacheBytes() {
    for (int level : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long size = sysconf(level);
        if (size > 0) return static_cast<size_t>(size);
    }
    return size_t{64} << 20;
}

// A memcpy of `bytes` whose source and destination are not in the cache:
// each copy takes the next buffers of two rings that hold four times the
// last-level cache each, so that a buffer's lines are long gone when its turn
// comes again.
inline void CopyFromMemory(benchmark::State& state, size_t bytes) {
    const size_t buffers = 4 * LastLevelCacheBytes() / bytes + 2;
    std::vector<std::vector<uint8_t>> from(buffers, std::vector<uint8_t>(bytes, 0x56));
    std::vector<std::vector<uint8_t>> to(buffers, std::vector<uint8_t>(bytes, 0));
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(to[next].data(), from[next].data(), bytes);
        benchmark::DoNotOptimize(to[next].data());
        benchmark::ClobberMemory();
        next = (next + 1) % buffers;
    }
}
