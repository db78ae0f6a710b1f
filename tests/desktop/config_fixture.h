// The configuration dialogs on a private X server: a settings file with one
// picture, petal /c started without an audio device (the volume slider off,
// as on the headless host), its main dialog and the dialogs it opens found
// by their title.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/desktop.h"

namespace desktop_test {

constexpr uint32_t kRoot = 0x008080;     // the desktop behind the windows
constexpr uint32_t kCaption = 0x000080;  // an active caption
constexpr const char* kTitle = "TORVA Engine";
// The main dialog at a scale of 1: a client of 268 x 114 dialog units, 2 x 2
// pixels each, inside a 4-pixel frame and a 20-pixel caption.
constexpr int kFrame = 4;
constexpr int kCaptionHeight = 20;
constexpr int kMainWidth = 536 + 2 * kFrame;
constexpr int kMainHeight = 228 + 2 * kFrame + kCaptionHeight;

class ConfigDesktopBase : public ::testing::Test {
protected:
    ConfigDesktopBase(int width, int height) : x{dir, width, height} {}

    // Starts petal /c with the environment given over the test's (by default
    // the display's dots an inch decide its scale) and waits for its one
    // window, of width x height, active: its caption is drawn.
    void openMain(int width = kMainWidth, int height = kMainHeight, const std::vector<std::string>& env = {}) {
        std::vector<std::string> vars{"SDL_AUDIODRIVER=none"};
        vars.insert(vars.end(), env.begin(), env.end());
        petal.emplace(x, dir, "/c", vars);
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<unsigned long> w = x.windowsNamed(kTitle);
            if (w.size() != 1) return false;
            std::optional<Box> b = x.box(w[0]);
            if (!b || b->width != width || b->height != height) return false;
            main = w[0];
            mainBox = *b;
            return x.pixel(b->x + b->width / 2, b->y + height / kMainHeight * 8) == kCaption;
        })) << petal->log()
            << "windows: " << x.windowsNamed(kTitle).size();
    }

    // Waits until a dialog over the main one has the keyboard.
    void waitForDialog(unsigned long* dialog) {
        *dialog = 0;
        ASSERT_TRUE(WaitUntil([&] {
            for (unsigned long w : x.windowsNamed(kTitle))
                if (w != main) *dialog = w;
            return *dialog && x.focused() == *dialog;
        })) << petal->log();
    }

    // The main dialog is the one left, and has the keyboard.
    bool mainAlone() const { return x.windowsNamed(kTitle).size() == 1 && x.focused() == main; }

    // Petal ended as by Cancel, and the settings file is as it was.
    void expectCancelled() {
        EXPECT_EQ(petal->process().waitExit(), 1) << petal->log();
        EXPECT_EQ(dir.read("windows/CONTROL.INI"), ini);
    }

    petal_test::ScratchDir dir;
    XServer x;
    std::string ini = SaverIni({"RED.BMP"});
    std::optional<Petal> petal;
    unsigned long main = 0;
    Box mainBox;
};

}  // namespace desktop_test
