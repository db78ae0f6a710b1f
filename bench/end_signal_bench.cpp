// How soon petal is gone after SIGTERM, as XScreenSaver ends its modules: from
// the signal to the end of the process, with the saver idle between two ticks
// of its slide show. On a private Xvfb, as the desktop tests run it; with
// argument 1 under openbox, with 2 as an XScreenSaver module drawing into a
// window of the bench's.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <cstdio>

#include "tests/desktop/desktop.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

void BM_SigtermToExit(benchmark::State& state) {
    petal_test::ScratchDir dir;
    desktop_test::XServer x(dir);
    if (!x.ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    if (state.range(0) == 1 && !x.startWindowManager()) {
        state.SkipWithError("openbox did not start");
        return;
    }
    dir.write("pics/RED.BMP", petal_test::Bmp24(x.width(), x.height(), [](int, int) { return kRed; }));
    dir.write("windows/CONTROL.INI", desktop_test::SaverIni({"RED.BMP"}));
    std::vector<std::string> env;
    if (state.range(0) == 2) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", x.createWindow(x.width(), x.height()));
        env.push_back(std::string("XSCREENSAVER_WINDOW=") + id);
    }
    const size_t all = static_cast<size_t>(x.width() * x.height());
    for (auto _ : state) {
        desktop_test::Petal petal(x, dir, "/s", env);
        if (!desktop_test::WaitUntil([&] { return x.grab().count(kRed) == all; })) {
            state.SkipWithError("the saver showed nothing");
            return;
        }
        timespec from{};
        clock_gettime(CLOCK_MONOTONIC, &from);
        petal.process().signal(SIGTERM);
        if (!petal.process().waitExit()) {
            state.SkipWithError("still running after SIGTERM");
            return;
        }
        timespec to{};
        clock_gettime(CLOCK_MONOTONIC, &to);
        state.SetIterationTime(static_cast<double>(to.tv_sec - from.tv_sec) + (to.tv_nsec - from.tv_nsec) * 1e-9);
    }
}
BENCHMARK(BM_SigtermToExit)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
