// The saver on a private X server with one picture, all red, the size of
// the screen: the whole screen red is the saver showing, anything else on it
// is the password prompt.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/password.h"
#include "tests/desktop/desktop.h"

namespace desktop_test {

constexpr uint32_t kRed = 0xFF0000;

class SaverDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
        dir.write("pics/RED.BMP", petal_test::Bmp24(x.width(), x.height(), [](int, int) { return kRed; }));
        dir.write("windows/CONTROL.INI", SaverIni({"RED.BMP"}));
    }

    // Protection on, with the password given.
    void protect(std::string password) {
        EncodePassword(password.data());
        dir.write("windows/CONTROL.INI",
                  SaverIni({"RED.BMP"}, true) + "[ScreenSaver]\r\nPassword=" + password + "\r\n");
    }

    bool allRed() const { return x.grab().count(kRed) == static_cast<size_t>(x.width() * x.height()); }

    // Waits until the saver's first picture fills the whole screen.
    void waitForPicture(Petal& petal) {
        ASSERT_TRUE(WaitUntil([&] { return allRed(); }))
            << petal.log() << "red pixels: " << x.grab().count(kRed) << " at 0,0: " << std::hex << x.pixel(0, 0)
            << " centre: " << x.pixel(x.width() / 2, x.height() / 2);
    }

    // Waits until something (the password prompt) shows over the picture.
    void waitForPrompt(Petal& petal) {
        ASSERT_TRUE(WaitUntil([&] { return !allRed(); })) << petal.log();
    }

    // A key opens the prompt of a protected saver.
    void openPrompt(Petal& petal) {
        ASSERT_EQ(x.key({"x"}), 0);
        waitForPrompt(petal);
    }

    // Types the password at the prompt and gives it with Enter.
    void answer(const std::string& password) {
        ASSERT_EQ(x.xdotool("type", {password}), 0);
        ASSERT_EQ(x.key({"Return"}), 0);
    }

    // Waits until the prompt has gone and only the picture shows.
    void waitForPromptGone(Petal& petal) {
        ASSERT_TRUE(WaitUntil([&] { return allRed(); })) << petal.log();
    }

    bool running(Petal& petal) { return !petal.process().waitExit(0); }

    petal_test::ScratchDir dir;
    XServer x{dir};
};

}  // namespace desktop_test
