// Shared by the USER tests: a headless screen with the window manager and
// scripted input, a parent window that records what its children notify,
// and a check that no window is left behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/accounting.h"
#include "platform/gdi/gdi.h"
#include "platform/host/headless_host.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"
#include "tests/support/live_objects.h"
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

class UserTest : public ::testing::Test {
protected:
    // The screen, with the script's input for a message loop (Pump) or a
    // modal loop to take; the run ends a second after the script's last line.
    void Start(const std::string& script = "") {
        std::string error;
        std::optional<layer::Script> parsed = layer::ParseScript(script, &error);
        ASSERT_TRUE(parsed) << error;
        host_ = std::make_unique<layer::HeadlessHost>(640, 480, *parsed, parsed->lastTime + 1000);
        wm_ = std::make_unique<layer::user::WindowManager>(*host_);
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = kParentClass;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        RegisterClass(&wc);
        Notifications().clear();
        objects_.count();
    }

    void TearDown() override {
        if (!wm_) return;
        for (HWND w : windows_) DestroyWindow(w);
        windows_.clear();
        objects_.expectBack(layer::Resource::Window, "windows left behind");
        wm_.reset();
    }

    HWND MakeParent(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND w = CreateWindow(kParentClass, "Parent", style, x, y, width, height, 0, 0, 0, nullptr);
        windows_.push_back(w);
        return w;
    }

    // Runs a message loop until the script has run out.
    static void Pump() {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    std::unique_ptr<layer::HeadlessHost> host_;
    std::unique_ptr<layer::user::WindowManager> wm_;

private:
    std::vector<HWND> windows_;
    petal_test::LiveObjects objects_;
};

}  // namespace user_test
