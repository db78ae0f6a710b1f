// The prompt over the running saver, seen from inside the process: where the
// focus is, the cursor and the input method, before, during and after.
// One saver run per process: the saver keeps its module state.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resources.h"
#include "shell/entry.h"
#include "shell/password.h"
#include "tests/support/drive_map.h"
#include "tests/support/sim.h"
#include "tests/support/windows.h"

namespace {

struct Moment {
    bool cursorVisible = false;
    bool inputMethod = false;
    std::string active;  // the class of the active window
    std::string focus;   // and of the window with the focus
    RECT activeRect{};
};

const layer::HeadlessHost* g_host = nullptr;
std::map<uint64_t, Moment> g_moments;
constexpr uint64_t kTimes[] = {300, 600, 800, 1050};

using petal_test::ClassOf;

void Probe(HWND, UINT, UINT, DWORD now) {
    for (uint64_t t : kTimes) {
        if (t > now || g_moments.count(t)) continue;
        Moment m;
        m.cursorVisible = g_host->cursorVisible();
        m.inputMethod = g_host->textInput();
        m.active = ClassOf(GetActiveWindow());
        m.focus = ClassOf(GetFocus());
        GetWindowRect(GetActiveWindow(), &m.activeRect);
        g_moments[t] = m;
    }
}

int SaverWithProbe(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    SetTimer(0, 0, 50, Probe);
    char commandLine[] = "/s";
    return WinMain(instance, previous, commandLine, show);
}

TEST(PromptState, FocusCursorAndInputMethodAroundThePrompt) {
    petal_test::DriveMap drives;
    petal_test::ScratchDir dir;
    std::string stored = "PETAL";
    EncodePassword(stored.data());
    dir.write("CONTROL.INI",
              "[Screen Saver.ペタリナ]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=" + stored + "\r\n");
    layer::dos::SetWindowsDirectory(dir.path().string());
    std::string error;
    auto script =
        layer::ParseScript("500 key A\n700 key ESCAPE\n1000 key B\n1100 char petal\n1200 key RETURN\n", &error);
    ASSERT_TRUE(script) << error;
    layer::HeadlessHost host(640, 480, *script, 3000);
    g_host = &host;
    int code = layer::RunProgram(host, PetalResources(), SaverWithProbe, "", {});
    g_host = nullptr;
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(host.timedOut());

    // The saver alone: its cursor hidden, the input method off.
    const Moment& saver = g_moments.at(300);
    EXPECT_EQ(saver.active, "WindowsScreenSaverClass");
    EXPECT_FALSE(saver.cursorVisible);
    EXPECT_FALSE(saver.inputMethod);
    // The prompt, centred, with the focus in its edit and a cursor to point with.
    for (uint64_t t : {600, 1050}) {
        const Moment& prompt = g_moments.at(t);
        EXPECT_EQ(prompt.active, "#32770") << t;
        EXPECT_EQ(prompt.focus, "edit") << t;
        EXPECT_TRUE(prompt.cursorVisible) << t;
        EXPECT_FALSE(prompt.inputMethod) << t;
        EXPECT_EQ(prompt.activeRect.left, 141) << t;
        EXPECT_EQ(prompt.activeRect.top, 166) << t;
        EXPECT_EQ(prompt.activeRect.right, 499) << t;
        EXPECT_EQ(prompt.activeRect.bottom, 314) << t;
    }
    // Cancelled: the saver is back, with the focus and its hidden cursor.
    const Moment& after = g_moments.at(800);
    EXPECT_EQ(after.active, "WindowsScreenSaverClass");
    EXPECT_EQ(after.focus, "WindowsScreenSaverClass");
    EXPECT_FALSE(after.cursorVisible);
    // Closed: the input method is on again.
    EXPECT_TRUE(host.textInput());
}

}  // namespace
