// Saving and reading the settings in a CONTROL.INI that other programs share,
// on a scratch Windows directory:
// - WritePictureList: the picture list dialog's OK, 500 entries over a list
//   of 500, then the profile flush, with 0 to 16 MiB of other programs'
//   sections around the saver's ("replacements" counts how often the file on
//   disk was replaced; "file_bytes" is its size);
// - ConfigureDialogOpens: "petal /c" from its start until its dialog is up,
//   then cancelled, with a music count of 65535 (and of 0, the floor): the
//   count alone, or with its entries, their files there or missing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/profile.h"
#include "platform/loader.h"
#include "platform/user/window_manager.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/entry.h"

namespace {

constexpr WORD kEntries = 500;
// Just under the size above which the profile functions leave a file alone.
constexpr int64_t kLargest = (16 << 20) - (64 << 10);

long replacements = 0;

void CountReplacement(layer::dos::WriteStep step) {
    if (step == layer::dos::WriteStep::Renamed) ++replacements;
}

class ScratchWindir {
public:
    ScratchWindir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "petal-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        layer::dos::SetWindowsDirectory(dir_);
    }
    ~ScratchWindir() {
        layer::FlushProfileWrites();
        layer::dos::SetWindowsDirectory("");
        std::filesystem::remove_all(dir_);
    }
    ScratchWindir(const ScratchWindir&) = delete;
    ScratchWindir& operator=(const ScratchWindir&) = delete;

    std::string ini() const { return dir_ + "/CONTROL.INI"; }
    void write(const std::string& bytes) const { std::ofstream(ini(), std::ios::binary) << bytes; }

private:
    std::string dir_;
};

// Sections of other programs, about 1 KB each, until bytes are reached.
std::string OtherSections(int64_t bytes) {
    std::string out;
    for (int section = 0; static_cast<int64_t>(out.size()) < bytes; ++section) {
        out += "[Other Program " + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 24 && static_cast<int64_t>(out.size()) < bytes; ++key)
            out += "Setting" + std::to_string(key) + "=some value of the program's own " + std::to_string(key) + "\r\n";
        out += "\r\n";
    }
    return out;
}

std::vector<PictureEntry> MakeList() {
    std::vector<PictureEntry> list(kEntries);
    for (WORD i = 0; i < kEntries; ++i) {
        // Numbers run from PICTURE001 to PICTURE500; the unsigned 1u makes the sum match %03u.
        std::snprintf(list[i].path, sizeof list[i].path, "C:\\PICTURES\\HOLIDAY\\PICTURE%03u.BMP", i + 1u);
        // Five effects in rotation: entries 0 and 5 get the same one.
        list[i].effect = static_cast<EffectId>(kEffectBlindWipe + i % 5);
    }
    return list;
}

void WritePictureListAndFlush(benchmark::State& state) {
    ScratchWindir windir;
    // Half of the other sections before the saver's, half after.
    std::string others = OtherSections(state.range(0) / 2);
    windir.write(others + "[Screen Saver.ペタリナ]\r\n総数=0\r\n" + others);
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
    layer::FlushProfileWrites();

    layer::dos::SetWriteStepHook(CountReplacement);
    replacements = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WritePictureList(kEntries, list.data(), 0));
        // What the dialog's end does: the next dialog starts afresh.
        layer::FlushProfileWrites();
    }
    layer::dos::SetWriteStepHook(nullptr);
    state.counters["replacements"] =
        benchmark::Counter(static_cast<double>(replacements) / static_cast<double>(state.iterations()));
    state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(windir.ini())));
}

// The main dialog, once it is up, is cancelled.
void CancelWhenShown(HWND, UINT, UINT, DWORD) {
    for (HWND h : layer::user::WindowManager::current().topLevels()) {
        char name[16] = "";
        GetClassName(h, name, sizeof name);
        if (std::string(name) == "#32770" && IsWindowVisible(h)) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    }
}

int ConfigureUntilShown(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    UINT timer = SetTimer(0, 0, 10, CancelWhenShown);
    char commandLine[] = "/c";
    int result = WinMain(instance, previous, commandLine, show);
    KillTimer(0, timer);
    return result;
}

// range(1): 0 for the count alone; 1 for as many entries, each with its
// file there; 2 for as many entries whose files are missing.
void ConfigureDialogOpens(benchmark::State& state) {
    ScratchWindir windir;
    const auto count = static_cast<int>(state.range(0));
    std::string ini = "[Screen Saver.ペタリナ]\r\n曲数=" + std::to_string(count) + "\r\n";
    std::string music = windir.ini() + ".music";
    if (state.range(1) != 0) {
        std::filesystem::create_directory(music);
        layer::dos::SetDrive('M', music);
        for (int n = 1; n <= count; ++n) {
            std::string name = "TUNE" + std::to_string(n) + ".WAV";
            ini += "曲" + std::to_string(n) + "=M:\\" + name + ",曲の名前 " + std::to_string(n) + "\r\n";
            if (state.range(1) == 1) std::ofstream(music + "/" + name);
        }
    }
    windir.write(ini);
    for (auto _ : state) {
        layer::HeadlessHost host(640, 480, {}, 10'000);
        benchmark::DoNotOptimize(layer::RunProgram(host, PetalResources(), ConfigureUntilShown, "", {}));
    }
    layer::dos::SetDrive('M', "");
    std::filesystem::remove_all(music);
}

}  // namespace

BENCHMARK(WritePictureListAndFlush)->Arg(0)->Arg(1 << 20)->Arg(10 << 20)->Arg(kLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigureDialogOpens)
    ->Args({0, 0})
    ->Args({65535, 0})
    ->Args({65535, 1})
    ->Args({65535, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
