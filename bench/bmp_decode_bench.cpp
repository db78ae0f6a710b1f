// Decoding a full-HD picture into the 32-bit surface, side by side with
// SDL2_image (load from memory, then convert to XRGB) and stb_image (load from
// memory as 4 bytes a pixel), in the same process, and with a plain copy of
// the 8,294,400 output bytes, once in the cache and once from memory that is
// not. Every file is made here and read from memory, so no file read is
// timed. Each picture is a "photo" (smooth gradients and fine noise: RLE is
// almost all literal runs, or 1- and 2-pixel runs where an encoder codes
// every run) and a flat drawing (large flat areas: RLE is long runs), stored
// as 24-bit, 8-bit, RLE8 and RLE4 files. stb_image reads no RLE files. Our
// decoder runs on each vector path the processor runs (petal/avx2/photo/rle8).
// At the end each time is given as a multiple of both copies, and the
// portable path's as a multiple of the fastest path's.
//
// The machine's speed drifts: run with repetitions, interleaved, for the
// fastest of each and the spread (--benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/copies.h"
#include "bench/ratio_reporter.h"
#include "platform/torva2/bmp_decode.h"
#include "platform/vector_path.h"
#include "tests/support/bmp.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// An RGB picture and the same picture in 256 colours.
struct Picture {
    std::vector<uint32_t> rgb;      // XRGB, top row first
    std::vector<uint8_t> indices;   // top row first
    std::vector<uint32_t> palette;  // 256 XRGB entries
};

// 3-3-2 levels for the photo's palette.
uint32_t PaletteColour332(int i) {
    const uint32_t r = static_cast<uint32_t>((i >> 5) & 7) * 255 / 7;
    const uint32_t g = static_cast<uint32_t>((i >> 2) & 7) * 255 / 7;
    const uint32_t b = static_cast<uint32_t>(i & 3) * 255 / 3;
    return r << 16 | g << 8 | b;
}

Picture MakePhoto() {
    Picture p;
    uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525 + 1013904223;
        return static_cast<int>(seed >> 24) % 65 - 32;
    };
    for (int i = 0; i < 256; ++i) p.palette.push_back(PaletteColour332(i));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int r = std::clamp(x * 255 / kWidth + noise(), 0, 255);
            const int g = std::clamp(y * 255 / kHeight + noise(), 0, 255);
            const int b = std::clamp((x + y) * 255 / (kWidth + kHeight) + noise(), 0, 255);
            p.rgb.push_back(static_cast<uint32_t>(r << 16 | g << 8 | b));
            p.indices.push_back(static_cast<uint8_t>((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6)));
        }
    }
    return p;
}

// The same picture in 16 colours, for RLE4: 2-2-... levels of red, green and blue.
Picture InSixteen(const Picture& p) {
    Picture q;
    for (int i = 0; i < 16; ++i) {
        const uint32_t r = static_cast<uint32_t>(i >> 2 & 3) * 85, g = static_cast<uint32_t>(i & 3) * 85;
        q.palette.push_back(r << 16 | g << 8 | (r + g) / 2);
    }
    for (uint32_t c : p.rgb) q.indices.push_back(static_cast<uint8_t>((c >> 22 & 3) << 2 | (c >> 14 & 3)));
    for (uint8_t i : q.indices) q.rgb.push_back(q.palette[i]);
    return q;
}

Picture MakeDrawing() {
    Picture p;
    for (int i = 0; i < 256; ++i) p.palette.push_back(static_cast<uint32_t>(i * 0x010101 ^ i * 0x3B0700) & 0xFFFFFF);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int index = 1;                                             // background
            if (x > 200 && x < 900 && y > 150 && y < 700) index = 40;  // a box
            const int dx = x - 1300;
            const int dy = y - 600;
            if (dx * dx + dy * dy < 300 * 300) index = 90;  // a disc
            if (y > 950) index = 200;                       // the ground
            if ((x / 240 + y / 270) % 7 == 0 && index == 1) index = 150;
            p.indices.push_back(static_cast<uint8_t>(index));
            p.rgb.push_back(p.palette[static_cast<size_t>(index)]);
        }
    }
    return p;
}

// The file around a pixel array or RLE stream.
std::vector<uint8_t> WithHeaders(int bitCount, uint32_t compression, const std::vector<uint32_t>& palette,
                                 std::vector<uint8_t> pixels) {
    return petal_test::EncodeBmp({.width = kWidth,
                                  .height = kHeight,
                                  .bitCount = bitCount,
                                  .compression = compression,
                                  .colours = palette,
                                  .pixels = std::move(pixels)});
}

std::vector<uint8_t> Encode24(const Picture& p) {
    std::vector<uint8_t> f;
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = p.rgb[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
            f.push_back(static_cast<uint8_t>(c));
            f.push_back(static_cast<uint8_t>(c >> 8));
            f.push_back(static_cast<uint8_t>(c >> 16));
        }
    }
    return WithHeaders(24, 0, {}, std::move(f));
}

std::vector<uint8_t> Encode8(const Picture& p) {
    std::vector<uint8_t> f;
    for (int y = kHeight - 1; y >= 0; --y) {
        const uint8_t* row = p.indices.data() + static_cast<size_t>(y) * kWidth;
        f.insert(f.end(), row, row + kWidth);
    }
    return WithHeaders(8, 0, p.palette, std::move(f));
}

// How many indices from x on equal the one at x, as many as a run holds.
int RunAt(const uint8_t* row, int x) {
    int n = 1;
    while (x + n < kWidth && n < 255 && row[x + n] == row[x]) ++n;
    return n;
}

// An RLE8 or RLE4 stream of the picture: runs of three or more equal indices
// become encoded runs; what lies between becomes literal runs (at least
// three indices, padded to a word) or short encoded runs. With everyRun,
// every run of one index is a run, of one pixel or more, as some encoders
// write: no literals.
std::vector<uint8_t> EncodeRle(const Picture& p, int bits, bool everyRun) {
    std::vector<uint8_t> f;
    auto twice = [bits](uint8_t index) { return static_cast<uint8_t>(bits == 8 ? index : index << 4 | index); };
    for (int y = kHeight - 1; y >= 0; --y) {
        const uint8_t* row = p.indices.data() + static_cast<size_t>(y) * kWidth;
        int x = 0;
        while (x < kWidth) {
            const int n = RunAt(row, x);
            if (everyRun || n >= 3) {
                f.push_back(static_cast<uint8_t>(n));
                f.push_back(twice(row[x]));
                x += n;
                continue;
            }
            int literal = 0;  // up to the next run of three
            while (x + literal < kWidth && literal < 255 && RunAt(row, x + literal) < 3) ++literal;
            if (literal < 3) {
                for (int i = 0; i < literal; ++i) {
                    f.push_back(1);
                    f.push_back(static_cast<uint8_t>(bits == 8 ? row[x + i] : row[x + i] << 4));
                }
            } else {
                f.push_back(0);
                f.push_back(static_cast<uint8_t>(literal));
                const size_t start = f.size();
                if (bits == 8) {
                    f.insert(f.end(), row + x, row + x + literal);
                } else {
                    for (int i = 0; i < literal; i += 2)
                        f.push_back(static_cast<uint8_t>(row[x + i] << 4 | (i + 1 < literal ? row[x + i + 1] : 0)));
                }
                if ((f.size() - start) & 1) f.push_back(0);
            }
            x += literal;
        }
        f.insert(f.end(), {0, 0});  // end of line
    }
    f.insert(f.end(), {0, 1});  // end of bitmap
    return WithHeaders(bits, bits == 8 ? 1 : 2, p.palette, std::move(f));
}

SDL_Surface* LoadWithSdl(const std::vector<uint8_t>& file) {
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

// RGBA bytes, which on this machine's byte order read as one word a pixel.
uint8_t* LoadWithStb(const std::vector<uint8_t>& file) {
    int width = 0, height = 0, channels = 0;
    return stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
}

void DecodeStb(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        uint8_t* pixels = LoadWithStb(file);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

void DecodeOurs(benchmark::State& state, const std::vector<uint8_t>& file, layer::VectorPath path) {
    layer::SetVectorPath(path);
    for (auto _ : state) {
        auto picture = layer::DecodeBmp(file);
        benchmark::DoNotOptimize(picture);
    }
}

void DecodeSdl(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        SDL_Surface* s = LoadWithSdl(file);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

// Both decoders must give the picture that was encoded, so that both are
// timed doing the same work.
bool Check(const std::string& name, const std::vector<uint8_t>& file, const std::vector<uint32_t>& expected) {
    for (layer::VectorPath path : layer::kVectorPaths) {
        if (layer::VectorPathLack(path)) continue;
        layer::SetVectorPath(path);
        const auto ours = layer::DecodeBmp(file);
        if (!ours || !std::equal(expected.begin(), expected.end(), ours->pixels.data())) {
            std::fprintf(stderr, "%s: our decoder gives another picture on the %s path\n", name.c_str(),
                         layer::VectorPathName(path));
            return false;
        }
    }
    SDL_Surface* theirs = LoadWithSdl(file);
    bool same = theirs && theirs->w == kWidth && theirs->h == kHeight;
    for (int y = 0; same && y < kHeight; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(theirs->pixels) + y * theirs->pitch);
        for (int x = 0; same && x < kWidth; ++x)
            same = (row[x] & 0xFFFFFF) == expected[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
    }
    SDL_FreeSurface(theirs);
    if (!same) std::fprintf(stderr, "%s: SDL2_image gives another picture: %s\n", name.c_str(), SDL_GetError());
    return same;
}

// Whether stb_image reads the file, and then gives the picture.
bool StbReads(const std::string& name, const std::vector<uint8_t>& file, const std::vector<uint32_t>& expected) {
    uint8_t* rgba = LoadWithStb(file);
    if (!rgba) return false;
    bool same = true;
    for (size_t i = 0; same && i < expected.size(); ++i) {
        const uint8_t* p = rgba + 4 * i;
        same = (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) == expected[i];
    }
    stbi_image_free(rgba);
    if (!same) std::fprintf(stderr, "%s: stb_image gives another picture\n", name.c_str());
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    struct File {
        std::string name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> pixels;
        bool stb = false;
    };
    std::vector<File> files;
    for (const auto& [kind, picture] : {std::pair{"photo", MakePhoto()}, std::pair{"drawing", MakeDrawing()}}) {
        std::vector<uint32_t> in256;
        for (uint8_t i : picture.indices) in256.push_back(picture.palette[i]);
        const Picture sixteen = InSixteen(picture);
        files.push_back({std::string(kind) + "/24bit", Encode24(picture), picture.rgb});
        files.push_back({std::string(kind) + "/8bit", Encode8(picture), in256});
        files.push_back({std::string(kind) + "/rle8", EncodeRle(picture, 8, false), in256});
        files.push_back({std::string(kind) + "/rle8-runs", EncodeRle(picture, 8, true), in256});
        files.push_back({std::string(kind) + "/rle4", EncodeRle(sixteen, 4, false), sixteen.rgb});
        files.push_back({std::string(kind) + "/rle4-runs", EncodeRle(sixteen, 4, true), sixteen.rgb});
    }
    bool ok = true;
    for (File& f : files) {
        std::fprintf(stderr, "%s: %zu bytes\n", f.name.c_str(), f.bytes.size());
        ok = Check(f.name, f.bytes, f.pixels) && ok;
        f.stb = StbReads(f.name, f.bytes, f.pixels);
    }
    if (!ok) return 1;

    std::vector<layer::VectorPath> paths;  // the fastest first
    for (layer::VectorPath path : layer::kVectorPaths)
        if (!layer::VectorPathLack(path)) paths.insert(paths.begin(), path);
    auto withSpread = [](benchmark::internal::Benchmark* b) {
        b->ComputeStatistics("min", Fastest)->ComputeStatistics("max", Slowest);
    };
    for (const File& f : files) {
        for (layer::VectorPath path : paths)
            withSpread(benchmark::RegisterBenchmark(
                ("petal/" + std::string(layer::VectorPathName(path)) + "/" + f.name).c_str(), DecodeOurs, f.bytes,
                path));
        withSpread(benchmark::RegisterBenchmark(("sdl2_image/" + f.name).c_str(), DecodeSdl, f.bytes));
        if (f.stb) withSpread(benchmark::RegisterBenchmark(("stb_image/" + f.name).c_str(), DecodeStb, f.bytes));
    }
    const size_t outputBytes = size_t{kWidth} * kHeight * 4;
    const std::string inCache = "memcpy/in-cache", fromMemory = "memcpy/from-memory";
    withSpread(benchmark::RegisterBenchmark(inCache.c_str(), CopyInCache, outputBytes));
    withSpread(benchmark::RegisterBenchmark(fromMemory.c_str(), CopyFromMemory, outputBytes));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const std::string& name, const std::string& copy) {
        const double t = reporter.time(name), c = reporter.time(copy);
        if (t <= 0 || c <= 0) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", t / c);
        return std::string(text);
    };
    for (const std::string& copy : {inCache, fromMemory}) {
        std::printf("\n%-18s", ("x " + copy).c_str());
        for (layer::VectorPath path : paths) std::printf(" %9s", layer::VectorPathName(path));
        std::printf(" %11s %10s\n", "sdl2_image", "stb_image");
        for (const File& f : files) {
            std::printf("%-18s", f.name.c_str());
            for (layer::VectorPath path : paths)
                std::printf(" %9s",
                            ratio("petal/" + std::string(layer::VectorPathName(path)) + "/" + f.name, copy).c_str());
            std::printf(" %11s %10s\n", ratio("sdl2_image/" + f.name, copy).c_str(),
                        ratio("stb_image/" + f.name, copy).c_str());
        }
    }
    std::printf("\n%-18s %9s %9s\n", "portable", "x fastest", "spread");
    for (const File& f : files) {
        const std::string portable = "petal/portable/" + f.name;
        std::printf(
            "%-18s %9s %8.0f%%\n", f.name.c_str(),
            ratio(portable, "petal/" + std::string(layer::VectorPathName(paths.front())) + "/" + f.name).c_str(),
            100 * reporter.spread(portable));
    }
    std::printf("\n%-18s %8.0f%% %8.0f%%\n", "copies' spread", 100 * reporter.spread(inCache),
                100 * reporter.spread(fromMemory));
    return 0;
}
