// One step of each transition effect on a 1920x1080 screen, a cover step and
// a reveal step, each next to a plain memcpy of as many bytes as that step
// writes. The steps chosen draw the thinnest bands of their effect. At the
// end the time of each step is given as a multiple of its memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "effects/effects.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/host/headless_host.h"
#include "platform/user/window_manager.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kUnwritten = 0xFF000000;  // no fill or picture pixel has its top byte set

struct PictureCopy {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ original = 0;

    PictureCopy(HDC screen, uint32_t salt) {
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        original = SelectObject(dc, bitmap);
        layer::Surface& s = *layer::gdi::BitmapSurface(bitmap);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s.row(y)[x] = ((static_cast<uint32_t>(y) << 11) ^ static_cast<uint32_t>(x) ^ salt) & 0xFFFFFF;
    }
    ~PictureCopy() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The saver's window on one monitor, for the whole run.
struct Stage {
    layer::HeadlessHost host{kWidth, kHeight, {}, 0};
    layer::user::WindowManager wm{host};
    HWND hwnd = 0;
    HDC screen = 0;
    MonitorChange monitor{};

    Stage() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "EffectBench";
        RegisterClass(&wc);
        hwnd = CreateWindow("EffectBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
        screen = GetDC(hwnd);
        GetClientRect(hwnd, &monitor.area);
    }
    ~Stage() {
        ReleaseDC(hwnd, screen);
        DestroyWindow(hwnd);
    }
    layer::Surface& pixels() { return *wm.find(hwnd)->surface; }
};

// The counters of a change at a given tick, as the controller keeps them.
struct Tick {
    EffectId effect;
    WORD k;
    WORD j;  // Staircase wipe only
};

struct Kept {
    MonitorChange monitor;  // its change rectangle and blind strips
    WORD phase;
};

// One step, through the controller's table; the next copy is handed over only in the reveal phase.
void Step(const Tick& t, Stage& stage, const PictureCopy& current, const PictureCopy& next, WORD* phase) {
    ChangeCounters counters{t.k, t.j, *phase, kChangeComposed};
    StepEffect(t.effect, {stage.screen, current.dc, *phase == kPhaseReveal ? next.dc : HDC{0}, &stage.monitor, 1},
               counters);
    *phase = counters.phase;
}

// Runs a change up to the tick, so that the kept values are those the step finds.
Kept Prepare(const Tick& t, Stage& stage, const PictureCopy& current, const PictureCopy& next) {
    // What the controller lends when a change starts.
    BeginChange(&stage.monitor, 1);
    TransitionColour = WHITENESS;
    WORD phase = kPhaseCover;
    for (WORD k = 0; k <= t.k; ++k) {
        for (WORD j = 0; j < (t.effect == kEffectStaircaseWipe ? 8 : 1); ++j) {
            if (k == t.k && j == t.j) return {stage.monitor, phase};
            Step({t.effect, k, j}, stage, current, next, &phase);
        }
    }
    return {stage.monitor, phase};
}

size_t BytesWritten(const Tick& t, const Kept& kept, Stage& stage, const PictureCopy& current,
                    const PictureCopy& next) {
    layer::Surface& s = stage.pixels();
    std::fill_n(s.data(), static_cast<size_t>(kWidth) * kHeight, kUnwritten);
    stage.monitor = kept.monitor;
    WORD phase = kept.phase;
    Step(t, stage, current, next, &phase);
    return static_cast<size_t>(std::count_if(s.data(), s.data() + static_cast<size_t>(kWidth) * kHeight,
                                             [](uint32_t p) { return p != kUnwritten; })) *
           sizeof(uint32_t);
}

void Memcpy(benchmark::State& state, size_t bytes) {
    const std::vector<uint8_t> from(bytes, 0x5A);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    Stage stage;
    PictureCopy current(stage.screen, 0x400000);
    PictureCopy next(stage.screen, 0x800000);
    struct Case {
        const char* name;
        Tick tick;
    };
    // The first step of each phase: the thinnest bands (Blind wipe d = 7 rows of each strip edge,
    // Wink wipe 67 rows at each edge, Scroll 240 columns, Staircase wipe 240 x 108).
    const Case cases[] = {
        {"BlindWipe/cover", {kEffectBlindWipe, 0, 0}},
        {"BlindWipe/reveal", {kEffectBlindWipe, 8, 0}},
        {"WinkWipe/cover", {kEffectWinkWipe, 0, 0}},
        {"WinkWipe/reveal", {kEffectWinkWipe, 8, 0}},
        {"StaircaseWipe/cover", {kEffectStaircaseWipe, 0, 0}},
        {"StaircaseWipe/reveal", {kEffectStaircaseWipe, 10, 0}},
        {"Scroll/cover", {kEffectScroll, 0, 0}},
        {"Scroll/reveal", {kEffectScroll, 8, 0}},
        {"Standard/cover", {kEffectStandard, 0, 0}},
        {"Standard/reveal", {kEffectStandard, 1, 0}},
    };
    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        const Kept kept = Prepare(c.tick, stage, current, next);
        const size_t bytes = BytesWritten(c.tick, kept, stage, current, next);
        const Tick tick = c.tick;
        benchmark::RegisterBenchmark(c.name, [&stage, &current, &next, tick, kept, bytes](benchmark::State& state) {
            for (auto _ : state) {
                stage.monitor = kept.monitor;
                WORD phase = kept.phase;
                Step(tick, stage, current, next, &phase);
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
        })->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string(c.name) + "/memcpy").c_str(), Memcpy, bytes)
            ->ComputeStatistics("min", fastest);
        names.push_back(c.name);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-24s %10s\n", "step", "x memcpy");
    for (const std::string& name : names) {
        const double step = reporter.time(name), copy = reporter.time(name + "/memcpy");
        if (step > 0 && copy > 0)
            std::printf("%-24s %10.2f%s\n", name.c_str(), step / copy, step > 2 * copy ? "  over 2x" : "");
    }
    return 0;
}
