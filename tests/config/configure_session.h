// The configuration dialogs run in the test's process through the program's
// own entry ("petal" without a switch) on the headless host: a script gives
// the input, and a timer runs, every 10 ms of virtual time, the actions that
// are due and takes the looks that are due.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/loader.h"
#include "platform/user/window_manager.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/entry.h"

namespace config_test {

inline std::string TextOf(HWND hwnd) {
    char buffer[300] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

inline layer::user::Window* W(HWND h) { return layer::user::FindWindow(h); }

// The first top-level dialog that is.
inline HWND TopDialog(const std::function<bool(HWND)>& is) {
    for (HWND h : layer::user::WindowManager::current().topLevels())
        if (W(h) && W(h)->cls->name == "#32770" && is(h)) return h;
    return 0;
}
inline HWND MainDialog() { return TopDialog([](HWND h) { return GetParent(h) == 0; }); }
inline HWND PictureList() { return TopDialog([](HWND h) { return GetDlgItem(h, kPicturesList) != 0; }); }

// The display names of EffectId 301 to 305.
inline const char* const kEffectNames[] = {"ブラインドワイプ", "ウィンクワイプ", "階段状ワイプ", "スクロール", "スタンダード"};

inline POINT Centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

// The screen centres of a dialog's controls, by their identifiers.
inline std::map<int, POINT> Centres(HWND dialog) {
    std::map<int, POINT> out;
    for (HWND c : W(dialog)->children) out[GetDlgCtrlID(c)] = Centre(c);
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

}  // namespace config_test
