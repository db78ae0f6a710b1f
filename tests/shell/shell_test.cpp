// The saver shell end to end: the modes, the second instance, what ends the
// saver and what does not, the F1 hook; through petal-sim on virtual time.
#include <gtest/gtest.h>

#include "tests/support/sim.h"

using petal_test::LinesWith;
using petal_test::RunSim;
using petal_test::ScratchDir;

namespace {

constexpr int kStillRunning = 124;
constexpr const char* kSaverClass = "WindowsScreenSaverClass";

TEST(Modes, CommandLineChoosesTheMode) {
    struct Case {
        const char* commandLine;
        bool saver;
    };
    const Case cases[] = {
        {"/s", true},  {"-s", true},  {"s", true},     {"/S", true},      {"-S", true},
        {"S", true},   {"/c", false}, {"-c", false},   {"c", false},      {"/C", false},
        {"", false},   {"/s ", false}, {"/c:1234", false}, {"/p", false}, {"saver", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        auto r = RunSim(dir, {"--spy", "--until", "300"}, "", c.commandLine);
        SCOPED_TRACE(std::string("command line '") + c.commandLine + "'");
        EXPECT_EQ(r.exitCode, kStillRunning);
        EXPECT_EQ(!LinesWith(r.out, {kSaverClass, "WM_CREATE"}).empty(), c.saver);
        EXPECT_EQ(!LinesWith(r.out, {"#32770", "WM_INITDIALOG"}).empty(), !c.saver);
    }
}

TEST(Modes, SecondSaverEndsAtOnceWithNothingShown) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--previous-instance", "--until", "5000"}, "", "/s");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(LinesWith(r.out, {kSaverClass}).empty());
}

TEST(Modes, SaverIsBlackAndCoversTheScreen) {
    // One black picture, so that nothing but the saver's own black shows.
    ScratchDir dir;
    dir.write("pics/BLACK.BMP", petal_test::Bmp24(320, 200, [](int, int) { return 0u; }));
    dir.write("windows/CONTROL.INI", "[Screen Saver.ペタリナ]\r\n総数=1\r\n組み合わせ1=D:\\BLACK.BMP,スタンダード\r\n");
    auto r = RunSim(dir,
                    {"--windir", (dir / "windows").string(), "--drive", "D=" + (dir / "pics").string()},
                    "500 snapshot " + (dir / "a.bmp").string() + "\n", "/s");
    EXPECT_EQ(r.exitCode, kStillRunning);
    auto shot = petal_test::ReadSnapshot(dir / "a.bmp");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    for (uint32_t p : shot.pixels) ASSERT_EQ(p, 0u);
}

TEST(Modes, RunsAreDeterministic) {
    ScratchDir dir;
    std::string script = "100 key TAB\n300 snapshot " + (dir / "a.bmp").string() + "\n";
    RunSim(dir, {}, script, "/c");
    std::string first = dir.read("a.bmp");
    RunSim(dir, {}, script, "/c");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, dir.read("a.bmp"));
}

TEST(Ending, MovementsFromTheReferencePoint) {
    // The cursor starts at 320, 240; the window's first mouse move takes it as the reference.
    struct Case {
        const char* moves;
        bool ends;
    };
    const Case cases[] = {
        {"", false},
        {"100 move 322 241\n", false},
        {"100 move 323 240\n", false},
        {"100 move 322 242\n", true},
        {"100 move 324 240\n", true},
        {"100 move 320 236\n", true},
        {"100 move 321 241\n200 move 322 241\n", false},
        {"100 move 321 241\n200 move 322 241\n300 move 322 242\n", true},
        {"100 move 318 239\n200 move 321 240\n", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        SCOPED_TRACE(c.moves);
        auto r = RunSim(dir, {"--until", "2000"}, c.moves, "/s");
        EXPECT_EQ(r.exitCode, c.ends ? 0 : kStillRunning);
    }
}

TEST(Ending, KeysAndButtonsEndTheSaver) {
    for (const char* input : {"100 key A\n", "100 keydown ALT\n", "100 key F1\n", "100 down left\n",
                              "100 down right\n", "100 down middle\n"}) {
        ScratchDir dir;
        SCOPED_TRACE(input);
        auto r = RunSim(dir, {"--until", "2000"}, input, "/s");
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(Ending, DeactivationWithinThreePixelsKeepsRunning) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--until", "2000"}, "100 move 322 241\n200 deactivate\n300 activate\n", "/s");
    EXPECT_EQ(r.exitCode, kStillRunning);
    EXPECT_FALSE(LinesWith(r.out, {kSaverClass, "WM_ACTIVATE 0"}).empty());
}

TEST(Ending, TheSystemCloseCommandIsSwallowed) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--until", "2000"}, "100 close\n", "/s");
    EXPECT_EQ(r.exitCode, kStillRunning);
    EXPECT_FALSE(LinesWith(r.out, {kSaverClass, "WM_SYSCOMMAND 61536"}).empty());
    EXPECT_TRUE(LinesWith(r.out, {kSaverClass, "WM_CLOSE"}).empty());
}

TEST(Ending, AltF4ClosesThroughTheAltPressNotTheCloseCommand) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--until", "2000"}, "100 key ALT+F4\n", "/s");
    EXPECT_EQ(r.exitCode, 0);
    auto keys = LinesWith(r.out, {kSaverClass, "WM_SYSKEYDOWN"});
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(keys.front().find("WM_SYSKEYDOWN 18 "), std::string::npos);
}

TEST(Ending, ClickNudgesTheCursor) {
    struct Case {
        int x, y;  // where the cursor starts and is clicked
        int endX, endY;
    };
    const Case cases[] = {
        {100, 100, 101, 99},  // one right, one up
        {639, 479, 638, 478},  // held by the corner: one left, one up
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string cursor = std::to_string(c.x) + "," + std::to_string(c.y);
        auto r = RunSim(dir, {"--final-cursor", "--cursor", cursor, "--until", "2000"}, "100 down left\n", "/s");
        SCOPED_TRACE(cursor);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find("cursor " + std::to_string(c.endX) + " " + std::to_string(c.endY) + "\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST(HelpHook, F1InADialogPostsTheHelpMessageToTheDialog) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--until", "1000"}, "100 key F1\n", "/c");
    auto init = LinesWith(r.out, {"#32770", "WM_INITDIALOG"});
    ASSERT_EQ(init.size(), 1u);
    std::string dialog = init[0].substr(init[0].find(' ') + 1);
    dialog = dialog.substr(0, dialog.find(' '));
    auto help = LinesWith(r.out, {"registered:"});
    ASSERT_EQ(help.size(), 1u) << r.out;
    EXPECT_NE(help[0].find(" " + dialog + " #32770 registered:"), std::string::npos) << help[0];
    // The key itself is consumed: the control with the focus never sees it go down.
    EXPECT_TRUE(LinesWith(r.out, {"WM_KEYDOWN 112"}).empty());
    EXPECT_FALSE(LinesWith(r.out, {"WM_KEYUP 112"}).empty());
}

TEST(HelpHook, OtherKeysPassToTheDialog) {
    ScratchDir dir;
    auto r = RunSim(dir, {"--spy", "--until", "1000"}, "100 key A\n", "/c");
    EXPECT_FALSE(LinesWith(r.out, {"WM_KEYDOWN 65"}).empty());
    EXPECT_TRUE(LinesWith(r.out, {"registered:"}).empty());
}

TEST(ConfigurationMode, EscapeAndEnterEndTheDialog) {
    for (const char* key : {"ESCAPE", "RETURN"}) {
        ScratchDir dir;
        auto r = RunSim(dir, {"--until", "5000"}, std::string("100 key ") + key + "\n", "/c");
        EXPECT_EQ(r.exitCode, 1) << key;
    }
}

TEST(ConfigurationMode, DialogShowsItsTexts) {
    ScratchDir dir;
    RunSim(dir, {}, "200 snapshot " + (dir / "c.bmp").string() + "\n", "/c");
    auto shot = petal_test::ReadSnapshot(dir / "c.bmp");
    ASSERT_EQ(shot.width, 640);
    // The caption bar of the active dialog is navy, with white text in it.
    int navy = 0, black = 0;
    for (uint32_t p : shot.pixels) {
        navy += p == 0x000080;
        black += p == 0;
    }
    EXPECT_GT(navy, 5000);
    EXPECT_GT(black, 1000);
}

}  // namespace
