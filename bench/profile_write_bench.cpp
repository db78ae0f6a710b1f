// The picture list dialog's OK: WritePictureList of 500 entries over a list of
// 500, then the profile flush, on a CONTROL.INI in a scratch Windows
// directory. "replacements" counts how often the file on disk was replaced.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/user/window_manager.h"
#include "resources/resources.h"
#include "settings/settings.h"

namespace {

constexpr WORD kEntries = 500;

long replacements = 0;

void CountReplacement(layer::dos::WriteStep step) {
    if (step == layer::dos::WriteStep::Renamed) ++replacements;
}

std::vector<PictureEntry> MakeList() {
    std::vector<PictureEntry> list(kEntries);
    for (WORD i = 0; i < kEntries; ++i) {
        std::snprintf(list[i].path, sizeof list[i].path, "C:\\PICTURES\\HOLIDAY\\PICTURE%03u.BMP", i + 1u);
        list[i].effect = static_cast<EffectId>(kEffectBlindWipe + i % 5);
    }
    return list;
}

void WritePictureListAndFlush(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "petal-bench-XXXXXX").string();
    std::string windir = mkdtemp(pattern.data());
    layer::dos::SetWindowsDirectory(windir);
    layer::HeadlessHost host(640, 480, {}, 0);
    layer::user::WindowManager wm(host);
    HINSTANCE instance = wm.loadModule(PetalResources());
    char section[sizeof SettingsSection.name];
    LoadString(instance, kStrSectionName, section, sizeof section);
    SetSettingsSection(instance, section);
    LoadEngineStrings();
    const std::vector<PictureEntry> list = MakeList();
    // The dialog's OK rewrites a list of the same length.
    WritePictureList(kEntries, list.data(), 0);
    WritePrivateProfileString(nullptr, nullptr, nullptr, EngineStrings.iniFile);

    layer::dos::SetWriteStepHook(CountReplacement);
    replacements = 0;
    for (auto _ : state) {
        WritePictureList(kEntries, list.data(), 0);
        benchmark::DoNotOptimize(WritePrivateProfileString(nullptr, nullptr, nullptr, EngineStrings.iniFile));
    }
    layer::dos::SetWriteStepHook(nullptr);
    state.counters["replacements"] =
        benchmark::Counter(static_cast<double>(replacements) / static_cast<double>(state.iterations()));
    state.counters["file_bytes"] =
        benchmark::Counter(static_cast<double>(std::filesystem::file_size(windir + "/CONTROL.INI")));
    layer::dos::SetWindowsDirectory("");
    std::filesystem::remove_all(windir);
}

}  // namespace

BENCHMARK(WritePictureListAndFlush)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
