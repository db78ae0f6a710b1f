// The saver shell end to end: the modes, the second instance, what ends the
// saver and what does not, the F1 hook; through petal-sim on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/kernel/codepage.h"
#include "tests/support/sim.h"

using petal_test::LinesWith;
using petal_test::RunSim;
using petal_test::ScratchDir;

namespace {

constexpr int kStillRunning = 124;
constexpr const char* kSaverClass = "WindowsScreenSaverClass";

// Whether the snapshot shows the text (Shift-JIS, one line) somewhere in the
// colour on the background, as the layer draws it: a cell of 8 dots a byte,
// each glyph of the system font centred in its cell.
bool ShowsText(const petal_test::Snapshot& shot, std::string_view text, uint32_t colour, uint32_t background) {
    const int height = layer::gdi::HexFont::kHeight;
    std::vector<std::vector<bool>> ink(height);
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const layer::gdi::Glyph g = layer::gdi::SystemFont().find(layer::cp932::DecodeChar(text, at, &length));
        const int cell = 8 * static_cast<int>(length);
        if (g.width == 0 || g.width > cell) return false;
        for (int row = 0; row < height; ++row) {
            std::vector<bool> dots(static_cast<size_t>(cell), false);
            for (int col = 0; col < g.width; ++col)
                dots[static_cast<size_t>((cell - g.width) / 2 + col)] =
                    g.rows[row * (g.width / 8) + col / 8] & (0x80 >> (col % 8));
            ink[static_cast<size_t>(row)].insert(ink[static_cast<size_t>(row)].end(), dots.begin(), dots.end());
        }
        at += length;
    }
    const int width = static_cast<int>(ink[0].size());
    for (int y = 0; y + height <= shot.height; ++y) {
        for (int x = 0; x + width <= shot.width; ++x) {
            bool match = true;
            for (int row = 0; match && row < height; ++row)
                for (int col = 0; match && col < width; ++col)
                    match = shot.at(x + col, y + row) ==
                            (ink[static_cast<size_t>(row)][static_cast<size_t>(col)] ? colour : background);
            if (match) return true;
        }
    }
    return false;
}

TEST(Modes, CommandLineChoosesTheMode) {
    struct Case {
        const char* commandLine;
        bool saver;
    };
    const Case cases[] = {
        {"/s", true}, {"-s", true},   {"s", true},        {"/S", true},  {"-S", true},
        {"S", true},  {"/c", false},  {"-c", false},      {"c", false},  {"/C", false},
        {"", false},  {"/s ", false}, {"/c:1234", false}, {"/p", false}, {"saver", false},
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
    auto r = RunSim(dir, {"--windir", (dir / "windows").string(), "--drive", "D=" + (dir / "pics").string()},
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
    for (const char* input : {"100 key A\n", "100 keydown ALT\n", "100 key F1\n", "100 down left\n", "100 down right\n",
                              "100 down middle\n"}) {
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
        {100, 100, 101, 99},   // one right, one up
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
    // Enter is OK, which stores the settings; Escape is Cancel, which leaves
    // the file as it was.
    const std::string stored = "[Screen Saver.ペタリナ]\r\n待ち時間=7\r\n";
    for (const char* key : {"ESCAPE", "RETURN"}) {
        ScratchDir dir;
        dir.write("windows/CONTROL.INI", stored);
        auto r = RunSim(dir, {"--until", "5000"}, std::string("100 key ") + key + "\n", "/c");
        EXPECT_EQ(r.exitCode, 1) << key;
        std::string after = dir.read("windows/CONTROL.INI");
        if (std::string(key) == "ESCAPE") {
            EXPECT_EQ(after, stored);
        } else {
            EXPECT_NE(after.find("待ち時間=7\r\n"), std::string::npos) << after;
            EXPECT_NE(after.find("音量=3\r\n"), std::string::npos) << after;
        }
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
    // The caption in white on the navy bar, and labels in black, each glyph
    // for glyph in the system font.
    EXPECT_TRUE(ShowsText(shot, "TORVA Engine", 0xFFFFFF, 0x000080));
    // The labels on the dialog's white, the push buttons' on their grey face.
    for (const char* label : {"ＢＧＭ", "短い", "長い", "ランダム表示"})
        EXPECT_TRUE(ShowsText(shot, label, 0, 0xFFFFFF)) << layer::cp932::ToUtf8(label);
    for (const char* label : {"OK", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(ShowsText(shot, label, 0, 0xC0C0C0)) << layer::cp932::ToUtf8(label);
}

}  // namespace
