// Shared by the engine library's tests: a headless screen with the window
// manager and the attached library, a top-level window that records what its
// children send it, and a check that a test leaves no GDI object, window or
// global block behind.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/torva2/library.h"
#include "platform/user/user.h"
#include "tests/support/headless_layer.h"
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

class EngineTest : public petal_test::LayerTest<> {
protected:
    EngineTest() {
        StartLayer(640, 480, layer::Script{}, 0);
        library_.emplace(host());
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = kRecordingClass;
        wc.hbrBackground = GetStockObject(BLACK_BRUSH);
        RegisterClass(&wc);
        Recorded() = Recorder{};
    }

    void SetUp() override { CountObjects(); }

    static long Live(layer::Resource kind) { return petal_test::LiveObjects::Live(kind); }

    // A visible top-level window that records WM_HSCROLL; owner 0 for none.
    HWND MakeWindow(int x, int y, int width, int height, HWND owner = 0) {
        return Keep(
            CreateWindow(kRecordingClass, "", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, 0, 0, nullptr));
    }

private:
    std::optional<layer::torva2::Library> library_;  // goes before the layer
};

}  // namespace torva2_test
