// The configuration dialogs run in the test's process through the program's
// own entry ("petal" without a switch) on the headless host: a script gives
// the input, and a timer runs, every 10 ms of virtual time, the actions that
// are due and takes the looks that are due. ConfigureTest is the fixture of
// the dialogs' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/entry.h"
#include "tests/support/drive_map.h"
#include "tests/support/live_objects.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/windows.h"

namespace config_test {

using petal_test::Children;
using petal_test::ClassOf;
using petal_test::LabelTexts;
using petal_test::TextOf;
using petal_test::TopLevels;

// The first top-level dialog that is.
inline HWND TopDialog(const std::function<bool(HWND)>& is) {
    for (HWND h : TopLevels())
        if (ClassOf(h) == "#32770" && is(h)) return h;
    return 0;
}
inline HWND MainDialog() {
    return TopDialog([](HWND h) { return GetParent(h) == 0; });
}
inline HWND PictureList() {
    return TopDialog([](HWND h) { return GetDlgItem(h, kPicturesList) != 0; });
}

// The display names of EffectId 301 to 305.
inline const char* const kEffectNames[] = {"ブラインドワイプ", "ウィンクワイプ", "階段状ワイプ", "スクロール",
                                           "スタンダード"};

inline POINT Centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

// The screen centres of a dialog's controls, by their identifiers.
inline std::map<int, POINT> Centres(HWND dialog) {
    std::map<int, POINT> out;
    for (HWND c : Children(dialog)) out[GetDlgCtrlID(c)] = Centre(c);
    return out;
}

template <typename Look>
struct Session {
    std::map<uint64_t, std::function<void()>> actions;
    std::vector<uint64_t> times;  // when to take a look
    std::map<uint64_t, Look> looks;
};

// One run of the program over a session; LookNow tells what the dialogs show.
template <typename Look, Look (*LookNow)()>
class ConfigureRun {
public:
    // prepare, when given, sets the host up before the program starts.
    static int Run(Session<Look>& session, const layer::Script& script,
                   const std::function<void(layer::HeadlessHost&)>& prepare = {}) {
        layer::HeadlessHost host(640, 480, script, script.lastTime + 1000);
        if (prepare) prepare(host);
        current_ = &session;
        int result = layer::RunProgram(host, PetalResources(), Entry, "", {});
        current_ = nullptr;
        return result;
    }

private:
    static void Probe(HWND, UINT, UINT, DWORD now) {
        for (auto it = current_->actions.begin(); it != current_->actions.end() && it->first <= now;) {
            auto action = it->second;
            it = current_->actions.erase(it);
            action();
        }
        for (uint64_t t : current_->times)
            if (t <= now && !current_->looks.count(t)) current_->looks[t] = LookNow();
    }

    static int Entry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
        UINT timer = SetTimer(0, 0, 10, Probe);
        int result = WinMain(instance, previous, commandLine, show);
        KillTimer(0, timer);
        return result;
    }

    static inline Session<Look>* current_ = nullptr;
};

// A test of the configuration dialogs: the scratch directory, its "windows"
// the Windows directory; the drive map given back at the end, and every
// object the runs made expected back: the settings' blocks, the dialogs'
// windows, GDI objects, timers and procedure instances.
template <typename Look, Look (*LookNow)()>
class ConfigureTest : public ::testing::Test {
protected:
    using Actions = std::map<uint64_t, std::function<void()>>;
    using Runner = ConfigureRun<Look, LookNow>;

    ConfigureTest() {
        std::filesystem::create_directories(dir_ / "windows");
        layer::dos::SetWindowsDirectory((dir_ / "windows").string());
    }
    void TearDown() override {
        for (layer::Resource kind : {layer::Resource::GlobalBlock, layer::Resource::GdiObject, layer::Resource::Window,
                                     layer::Resource::Timer, layer::Resource::ProcInstance})
            objects_.expectBack(kind, std::string(layer::Accounting::name(kind)) + " left behind");
    }

    // Literals are Shift-JIS, as the program's own.
    void givenIni(const std::string& bytes) const { dir_.write("windows/CONTROL.INI", bytes); }
    std::string ini() const { return dir_.read("windows/CONTROL.INI"); }
    std::filesystem::path iniPath() const { return dir_ / "windows/CONTROL.INI"; }

    // Runs the program's configuration mode with the script, taking a look
    // at each of the times and doing each action when it is due; the exit
    // code. prepare, when given, sets the host up before the program starts.
    int Run(const std::string& script, std::vector<uint64_t> times = {}, Actions actions = {},
            const std::function<void(layer::HeadlessHost&)>& prepare = {}) {
        std::string error;
        std::optional<layer::Script> parsed = layer::ParseScript(script, &error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return -1;
        session_ = Session<Look>{std::move(actions), std::move(times), {}};
        return Runner::Run(session_, *parsed, prepare);
    }
    const Look& At(uint64_t t) const { return session_.looks.at(t); }

    // Script lines.
    static std::string At(uint64_t t, const std::string& line) { return std::to_string(t) + " " + line + "\n"; }
    static std::string Move(uint64_t t, POINT p) {
        return At(t, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    static std::string Click(uint64_t t, POINT p) { return Move(t, p) + At(t + 10, "click left"); }

    // A run with no input but the actions, in a Windows directory of its own
    // holding this settings file: to learn, once, where things are on the
    // screen, since the dialogs always open at the same places.
    static void RunAside(const std::string& ini, Actions actions) {
        petal_test::ScratchDir dir;
        std::string windir = layer::dos::WindowsDirectory();
        layer::dos::SetWindowsDirectory(dir.path().string());
        dir.write("CONTROL.INI", ini);
        Session<Look> session{std::move(actions), {}, {}};
        Runner::Run(session, layer::Script{});
        layer::dos::SetWindowsDirectory(windir);
    }

    petal_test::DriveMap drives_;
    petal_test::ScratchDir dir_;
    Session<Look> session_;

private:
    petal_test::LiveObjects objects_;
};

}  // namespace config_test
