// The password prompt over a protected saver, through petal-sim: what ends
// the saver, what lets it run on, and what the prompt refuses.
#include <gtest/gtest.h>

#include <string>

#include "shell/password.h"
#include "tests/support/sim.h"

using petal_test::LinesWith;
using petal_test::RunSim;
using petal_test::ScratchDir;

namespace {

constexpr int kClosed = 0;
constexpr int kStillRunning = 124;

std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

// CONTROL.INI in Shift-JIS (the literals are), with the protection flag and,
// unless null, the stored password as it is written in the file.
void WriteControlIni(const ScratchDir& dir, int protection, const char* storedValue) {
    std::string ini = "[Screen Saver.ペタリナ]\r\nPWProtected=" + std::to_string(protection) + "\r\n";
    if (storedValue) ini += std::string("[ScreenSaver]\r\nPassword=") + storedValue + "\r\n";
    dir.write("CONTROL.INI", ini);
}

struct SaverRun {
    int exitCode;
    size_t prompts;  // the prompt's icon, the exclamation mark, is set once for each prompt
    size_t notices;  // and the notice's, the stop sign
    std::string out;
};

SaverRun RunSaver(const ScratchDir& dir, const std::string& script, int until) {
    auto r = RunSim(dir, {"--windir", dir.path().string(), "--spy", "--until", std::to_string(until)}, script, "/s");
    return {r.exitCode, LinesWith(r.out, {"static user:1024 32515 "}).size(),
            LinesWith(r.out, {"static user:1024 32513 "}).size(), r.out};
}

TEST(Prompt, AnswersEndTheSaverOrLetItRunOn) {
    struct Case {
        const char* name;
        const char* script;
        int exitCode;
        size_t prompts;
        size_t notices;
    };
    const Case cases[] = {
        {"right password in small letters", "500 key A\n700 char petal\n900 key RETURN\n", kClosed, 1, 0},
        // A desktop's text comes a moment after its key: the key that opened the prompt types nothing into it.
        {"the opening key's own text", "500 keydown A\n501 char a\n510 keyup A\n700 char petal\n900 key RETURN\n",
         kClosed, 1, 0},
        {"wrong password: the notice, then the saver runs on",
         "500 key A\n700 char petals\n900 key RETURN\n1100 key RETURN\n", kStillRunning, 1, 1},
        {"after a wrong password the next input asks again",
         "500 key A\n700 char wrong\n900 key RETURN\n1100 key RETURN\n1500 key B\n1700 char PETAL\n1900 key RETURN\n",
         kClosed, 2, 1},
        {"the notice's OK button", "500 key A\n700 char x\n900 key RETURN\n1000 move 320 250\n1100 click left\n",
         kStillRunning, 1, 1},
        {"Cancel by Escape", "500 key A\n700 char petal\n900 key ESCAPE\n", kStillRunning, 1, 0},
        {"Cancel, then asked again", "500 key A\n700 key ESCAPE\n1000 key B\n1200 char petal\n1300 key RETURN\n",
         kClosed, 2, 0},
        // The prompt is 358 x 148 at 141, 166; its Cancel button is at 345, 270 to 425, 298. The
        // mouse has gone that far from where the saver took it, so the saver asks again at once.
        {"the Cancel button", "500 key A\n700 move 385 284\n800 click left\n", kStillRunning, 2, 0},
        {"an empty entry is wrong", "500 key A\n900 key RETURN\n1100 key RETURN\n", kStillRunning, 1, 1},
        // Alt with letters types nothing, not even the text a desktop sends for them.
        {"Alt with the password's letters",
         "500 key A\n700 key ALT+P\n710 key ALT+E\n720 key ALT+T\n730 key ALT+A\n740 key ALT+L\n900 key RETURN\n"
         "1100 key RETURN\n",
         kStillRunning, 1, 1},
        {"a desktop's text while Alt is held",
         "500 key A\n700 keydown ALT\n710 char petal\n720 keyup ALT\n900 key RETURN\n1100 key RETURN\n", kStillRunning,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteControlIni(dir, 1, Encoded("PETAL").c_str());
        SaverRun r = RunSaver(dir, c.script, 4000);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.prompts, c.prompts);
        EXPECT_EQ(r.notices, c.notices);
    }
}

TEST(Prompt, WithoutStoredPasswordOnlyAnEmptyEntryPasses) {
    struct Case {
        const char* stored;  // null: no key
        const char* script;
        int exitCode;
        size_t notices;
    };
    const Case cases[] = {
        {nullptr, "500 key A\n700 key RETURN\n", kClosed, 0},
        {"", "500 key A\n700 key RETURN\n", kClosed, 0},
        {nullptr, "500 key A\n600 char a\n700 key RETURN\n800 key RETURN\n", kStillRunning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScratchDir dir;
        WriteControlIni(dir, 1, c.stored);
        SaverRun r = RunSaver(dir, c.script, 3000);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.prompts, 1u);
        EXPECT_EQ(r.notices, c.notices);
    }
}

TEST(Prompt, UnprotectedSaverClosesWithoutAsking) {
    for (int protection : {0, -1}) {
        ScratchDir dir;
        if (protection == 0) WriteControlIni(dir, 0, Encoded("PETAL").c_str());  // else no file at all
        SaverRun r = RunSaver(dir, "500 key A\n", 3000);
        EXPECT_EQ(r.exitCode, kClosed);
        EXPECT_EQ(r.prompts, 0u);
    }
}

TEST(Prompt, InputWhileItIsOpenOpensNoSecondOne) {
    ScratchDir dir;
    WriteControlIni(dir, 1, Encoded("PETAL").c_str());
    SaverRun r = RunSaver(dir,
                          "500 key A\n600 key B\n700 move 20 20\n800 click left\n900 key SPACE\n1000 move 600 400\n"
                          "1100 click right\n1200 deactivate\n1300 activate\n",
                          3000);
    EXPECT_EQ(r.exitCode, kStillRunning);
    EXPECT_EQ(r.prompts, 1u);
    EXPECT_EQ(LinesWith(r.out, {"#32770 WM_INITDIALOG"}).size(), 1u);
}

TEST(Prompt, SwitchingAwayAndClosingAreDropped) {
    ScratchDir dir;
    WriteControlIni(dir, 1, Encoded("PETAL").c_str());
    // Alt+Tab, Ctrl+Esc (the task list), Alt+F4, the host's close, a double
    // click on the system menu box; the prompt stays and the password still ends the saver.
    SaverRun r = RunSaver(dir,
                          "500 key A\n600 keydown ALT\n650 key TAB\n700 keyup ALT\n800 keydown CTRL\n820 key ESCAPE\n"
                          "840 keyup CTRL\n900 keydown ALT\n920 key F4\n940 keyup ALT\n1000 close\n1100 move 150 "
                          "178\n1150 click left\n1200 click left\n1300 char petal\n1400 key RETURN\n",
                          3000);
    EXPECT_EQ(r.exitCode, kClosed);
    EXPECT_EQ(r.prompts, 1u);
    for (const char* command : {"61504", "61744", "61536"})  // SC_NEXTWINDOW, SC_TASKLIST, SC_CLOSE
        EXPECT_FALSE(LinesWith(r.out, {"#32770 WM_SYSCOMMAND " + std::string(command)}).empty()) << command;
    // The prompt went away only at the Enter key.
    auto destroyed = LinesWith(r.out, {"#32770 WM_DESTROY"});
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].substr(0, 5), "1400 ");
}

TEST(Prompt, ItsSystemMenuOffersMoveButNeverClose) {
    ScratchDir dir;
    WriteControlIni(dir, 1, Encoded("PETAL").c_str());
    // The prompt at 141, 166: its system box, then the menu below it with
    // Close from y 219. Close clicked and its letter typed, by mouse and by
    // Alt+Space; then Move by keyboard, a step left; then the password.
    SaverRun r =
        RunSaver(dir,
                 "500 key A\n600 move 150 178\n610 click left\n700 move 200 228\n710 click left\n"
                 "720 char c\n800 key ESCAPE\n900 keydown ALT\n910 key SPACE\n920 keyup ALT\n1000 char c\n"
                 "1020 key RETURN\n1100 key ESCAPE\n1200 keydown ALT\n1210 key SPACE\n"
                 "1220 keyup ALT\n1300 char m\n1310 key LEFT\n1320 key RETURN\n1400 char petal\n1500 key RETURN\n",
                 3000);
    EXPECT_EQ(r.exitCode, kClosed);
    EXPECT_EQ(r.prompts, 1u);
    EXPECT_TRUE(LinesWith(r.out, {"#32770 WM_SYSCOMMAND 61536"}).empty()) << "Close was chosen";
    EXPECT_EQ(LinesWith(r.out, {"#32770 WM_SYSCOMMAND 61587"}).size(), 1u);  // SC_MOUSEMENU on the box
    EXPECT_EQ(LinesWith(r.out, {"#32770 WM_SYSCOMMAND 61696"}).size(), 2u);  // SC_KEYMENU
    EXPECT_EQ(LinesWith(r.out, {"#32770 WM_SYSCOMMAND 61456"}).size(), 1u);  // SC_MOVE
    auto destroyed = LinesWith(r.out, {"#32770 WM_DESTROY"});
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].substr(0, 5), "1500 ");
}

TEST(Prompt, SlideShowGoesOnBehindThePrompt) {
    ScratchDir dir;
    WriteControlIni(dir, 1, Encoded("PETAL").c_str());
    SaverRun r = RunSaver(dir, "500 key A\n2000 char petal\n2100 key RETURN\n", 3000);
    EXPECT_EQ(r.exitCode, kClosed);
    size_t ticks = 0;
    for (const std::string& line : LinesWith(r.out, {"WindowsScreenSaverClass WM_TIMER"})) {
        long t = std::stol(line);
        if (t > 500 && t < 2100) ++ticks;
    }
    // Every tick of the 100 ms timer from the start: 600 to 2000.
    EXPECT_EQ(ticks, 15u);
}

TEST(Prompt, StoredValueInQuotesIsReadAsWritten) {
    // The password "! encodes to "" and is written in one more pair of quotes,
    // which reading takes off again.
    ASSERT_EQ(Encoded("\"!"), "\"\"");
    ScratchDir dir;
    WriteControlIni(dir, 1, "\"\"\"\"");
    SaverRun r = RunSaver(dir, "500 key A\n700 char \"!\n900 key RETURN\n", 3000);
    EXPECT_EQ(r.exitCode, kClosed);
    EXPECT_EQ(r.notices, 0u);
}

TEST(Prompt, CentredAndShowingOnlyMasks) {
    auto shoot = [](const std::string& typed) {
        ScratchDir dir;
        WriteControlIni(dir, 1, Encoded("PETAL").c_str());
        auto r = RunSim(dir, {"--windir", dir.path().string(), "--spy"},
                        "500 key A\n700 char " + typed + "\n800 snapshot " + (dir / "p.bmp").string() + "\n", "/s");
        return std::make_pair(petal_test::ReadSnapshot(dir / "p.bmp"), r.out);
    };
    auto [shot, out] = shoot("secret");
    ASSERT_EQ(shot.width, 640);
    // The grey band of the dialog frame, a pixel inside its black outline:
    // the prompt is 358 x 148, at 320 - 358 / 2 and 240 - 148 / 2.
    constexpr uint32_t kGrey = 0xC0C0C0;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < shot.width; ++x) {
        if (shot.at(x, 250) != kGrey) continue;
        if (left < 0) left = x;
        right = x;
    }
    for (int y = 0; y < shot.height; ++y) {
        if (shot.at(320, y) != kGrey) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    EXPECT_EQ(left, 142);
    EXPECT_EQ(right, 497);
    EXPECT_EQ(top, 167);
    EXPECT_EQ(bottom, 312);
    // What was typed shows as one mask each: another text of the same length
    // gives the same screen, byte for byte.
    auto [other, otherOut] = shoot("public");
    EXPECT_EQ(shot.pixels, other.pixels);
    auto [shorter, shorterOut] = shoot("secre");
    EXPECT_NE(shot.pixels, shorter.pixels);
    // Nor does the spy show the characters.
    auto chars = LinesWith(out, {"edit WM_CHAR"});
    EXPECT_EQ(chars.size(), 6u);
    for (const std::string& line : chars) EXPECT_NE(line.find(" WM_CHAR 0 "), std::string::npos) << line;
}

}  // namespace
