// A directory of 10,000 pictures listed into the add-pictures dialog's
// sorted file list (DlgDirList), also under names that need aliases, the
// same names added one by one in the worst order for a sorted list (also for
// lists of other sizes) and in the directory's own order, and the list
// scrolled through row by row with every row painted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/library.h"
#include "platform/user/window_manager.h"
#include "platform/win16.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kListId = 181;

// Names in an order unlike their sorted one.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%07d.BMP", (i * 7919) % kFiles);
        names.push_back(name);
    }
    return names;
}

const std::filesystem::path& PictureDirectory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "petal-dirlist-bench";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        for (const std::string& name : PictureNames()) std::ofstream(d / name) << "BM";
        return d;
    }();
    return dir;
}

// The same number of pictures under names Shift-JIS cannot spell ("Café
// 0001234.bmp") whose aliases all begin alike: each shows as CAFE00~N.BMP
// and its number is found among all the others.
const std::filesystem::path& AliasedDirectory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "petal-dirlist-bench-aliased";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Caf\xC3\xA9 %07d.bmp", (i * 7919) % kFiles);
            std::ofstream(d / name) << "BM";
        }
        return d;
    }();
    return dir;
}

class ListFixture {
public:
    ListFixture() : host_(640, 480, {}, 0), wm_(host_), engine_(host_) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BenchDialog";
        RegisterClass(&wc);
        dialog_ = CreateWindowEx(0, "BenchDialog", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, 0, 0, 0, nullptr);
        list_ = CreateWindowEx(0, "listbox", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_SORT |
                                   LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL,
                               10, 10, 180, 160, dialog_, static_cast<HMENU>(kListId), 0, nullptr);
    }
    ~ListFixture() { DestroyWindow(dialog_); }

    HWND dialog() const { return dialog_; }
    HWND list() const { return list_; }

private:
    layer::HeadlessHost host_;
    layer::user::WindowManager wm_;
    layer::torva2::Library engine_;
    HWND dialog_ = 0;
    HWND list_ = 0;
};

// Empties the list and adds the names one by one, with the drawing held or
// drawn at each row.
void FillOneByOne(HWND list, const std::vector<std::string>& names, bool held) {
    if (held) SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (held) SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

// The directory listed is the one that directory() makes.
void BM_DlgDirListTenThousandPictures(benchmark::State& state, const std::filesystem::path& (*directory)()) {
    layer::dos::SetDrive('P', directory().string());
    layer::dos::SetCurrentDirectory("P:\\");
    ListFixture fixture;
    for (auto _ : state) {
        char pattern[] = "*.BMP";
        DlgDirList(fixture.dialog(), pattern, kListId, 0, 0);
        if (SendMessage(fixture.list(), LB_GETCOUNT, 0, 0) != kFiles) state.SkipWithError("not every file listed");
    }
}
BENCHMARK_CAPTURE(BM_DlgDirListTenThousandPictures, short_names, PictureDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DlgDirListTenThousandPictures, aliased, AliasedDirectory)->Unit(benchmark::kMillisecond);

// Each name sorts before all the rows already there; with the drawing held
// (WM_SETREDRAW) or, as a program that does not hold it, drawn at each row.
void BM_SortedInsertionInReverseOrder(benchmark::State& state) {
    std::vector<std::string> names = PictureNames();
    std::sort(names.begin(), names.end(), std::greater<>());
    ListFixture fixture;
    bool held = state.range(0) != 0;
    for (auto _ : state) FillOneByOne(fixture.list(), names, held);
}
BENCHMARK(BM_SortedInsertionInReverseOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same worst order for lists of 2,500 to 32,000 rows (a list holds at
// most 32,767), drawing held. Inserting a row moves the pointers to the rows
// after it, 8 bytes a row in one block move, never their texts: the growth
// is still of the square, but with a small enough factor for the largest
// list the platform allows.
void BM_SortedInsertionByListSize(benchmark::State& state) {
    std::vector<std::string> names;
    for (int64_t i = state.range(0); i > 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%07d.BMP", static_cast<int>(i));
        names.push_back(name);
    }
    ListFixture fixture;
    for (auto _ : state) FillOneByOne(fixture.list(), names, true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortedInsertionByListSize)
    ->RangeMultiplier(2)
    ->Range(2500, 32000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The names in the order the directory gave them, one by one, as a program
// that reads a directory itself fills its sorted list.
void BM_SortedInsertionInDirectoryOrder(benchmark::State& state) {
    std::vector<std::string> names = PictureNames();
    ListFixture fixture;
    for (auto _ : state) FillOneByOne(fixture.list(), names, true);
}
BENCHMARK(BM_SortedInsertionInDirectoryOrder)->Unit(benchmark::kMillisecond);

void BM_ScrollThroughTenThousandRows(benchmark::State& state) {
    layer::dos::SetDrive('P', PictureDirectory().string());
    layer::dos::SetCurrentDirectory("P:\\");
    ListFixture fixture;
    char pattern[] = "*.BMP";
    DlgDirList(fixture.dialog(), pattern, kListId, 0, 0);
    for (auto _ : state) {
        SendMessage(fixture.list(), WM_VSCROLL, SB_TOP, 0);
        for (int i = 0; i < kFiles; ++i) {
            SendMessage(fixture.list(), WM_VSCROLL, SB_LINEDOWN, 0);
            UpdateWindow(fixture.list());
        }
    }
}
BENCHMARK(BM_ScrollThroughTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
