// Shared by the USER tests: a headless screen with the window manager and
// scripted input, a parent window that records what its children notify,
// and a check that nothing the test made is left behind.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/host/headless_host.h"
#include "platform/user/user.h"
#include "tests/support/headless_layer.h"
#include "tests/support/windows.h"

namespace user_test {

using petal_test::MakeChild;
using petal_test::Pixels;

struct Notification {
    WORD id;
    WORD code;
    HWND from;
};

inline std::vector<Notification>& Notifications() {
    static std::vector<Notification> n;
    return n;
}

inline LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        Notifications().push_back({wParam, HIWORD(lParam), LOWORD(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr const char* kParentClass = "UserTestParent";

// The class of the parents, white, whose notifications are recorded afresh.
inline void RegisterParentClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = kParentClass;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    Notifications().clear();
}

class UserTest : public petal_test::LayerTest<> {
protected:
    // The screen, with the script's input for a message loop (Pump) or a
    // modal loop to take; the run ends a second after the script's last line.
    void Start(const std::string& script = "") {
        std::string error;
        std::optional<layer::Script> parsed = layer::ParseScript(script, &error);
        ASSERT_TRUE(parsed) << error;
        StartLayer(640, 480, *parsed, parsed->lastTime + 1000);
        RegisterParentClass();
    }

    HWND MakeParent(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE) {
        return Keep(CreateWindow(kParentClass, "Parent", style, x, y, width, height, 0, 0, 0, nullptr));
    }

    // Runs a message loop until the script has run out.
    static void Pump() {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
};

}  // namespace user_test
