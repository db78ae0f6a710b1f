// Shared by the engine library's tests: a headless screen with the window
// manager and the attached library, a top-level window that records what its
// children send it, and a check that a test leaves no GDI object, window or
// global block behind.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "platform/accounting.h"
#include "platform/gdi/gdi.h"
#include "platform/host/headless_host.h"
#include "platform/torva2/library.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"
#include "tests/support/live_objects.h"
#include "tests/support/windows.h"

namespace torva2_test {

using petal_test::MakeChild;
using petal_test::Pixels;

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the recording window received, and whether it hands WM_HSCROLL to
// the engine as the main dialog does.
struct Recorder {
    std::vector<Sent> scrolls;
    bool forwardScrolls = true;
};

inline Recorder& Recorded() {
    static Recorder r;
    return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        Recorded().scrolls.push_back({message, wParam, lParam});
        if (Recorded().forwardScrolls) EngineSliderScroll(hwnd, wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr const char* kRecordingClass = "Torva2TestWindow";

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = kRecordingClass;
        wc.hbrBackground = GetStockObject(BLACK_BRUSH);
        RegisterClass(&wc);
        Recorded() = Recorder{};
    }
    ~EngineTest() override { UnregisterClass(kRecordingClass, 0); }

    void SetUp() override {
        objects_.count();
    }
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
        for (layer::Resource kind : kKinds) objects_.expectBack(kind, std::string(layer::Accounting::name(kind)) + " left behind");
    }

    static long Live(layer::Resource kind) { return petal_test::LiveObjects::Live(kind); }

    // A visible top-level window that records WM_HSCROLL; owner 0 for none.
    HWND MakeWindow(int x, int y, int width, int height, HWND owner = 0) {
        HWND w = CreateWindow(kRecordingClass, "", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, 0, 0, nullptr);
        windows_.insert(windows_.begin(), w);  // destroyed before its owner
        return w;
    }

    layer::HeadlessHost host_{640, 480, layer::Script{}, 0};
    layer::user::WindowManager wm_{host_};
    layer::torva2::Library library_{host_};

private:
    static constexpr std::array<layer::Resource, 3> kKinds{layer::Resource::GdiObject, layer::Resource::Window,
                                                           layer::Resource::GlobalBlock};
    petal_test::LiveObjects objects_;
    std::vector<HWND> windows_;
};

}  // namespace torva2_test
