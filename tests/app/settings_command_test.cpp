// The settings commands through the real petal: pictures and music added
// from host paths through the drive map, a picture removed, both lists
// printed; the saver then shows what was added, and a command that fails
// leaves the settings file as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "tests/app/run_petal.h"
#include "tests/support/sim.h"

namespace {

using petal_test::Ran;
using petal_test::RunPetal;
using petal_test::ScratchDir;

// The tests' texts are UTF-8; the settings file they write is Shift-JIS.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
std::string Sjis(const std::string& utf8) { return layer::cp932::FromUtf8(utf8); }

const std::string kBlind = U8(u8"ブラインドワイプ");
const std::string kWink = U8(u8"ウィンクワイプ");
const std::string kStaircase = U8(u8"階段状ワイプ");
const std::string kScroll = U8(u8"スクロール");
const std::string kStandard = U8(u8"スタンダード");
const std::vector<std::string> kEffects{kBlind, kWink, kStaircase, kScroll, kStandard};

const std::string kSection = U8(u8"[Screen Saver.ペタリナ]\r\n");

// A scratch Windows directory whose CONTROL.INI maps D: to pics/, where
// the pictures lie, as petal and petal-sim both read it.
class Desk {
public:
    Desk() { std::filesystem::create_directories(dir / "pics"); }

    // The settings file: the drive map, then the lines given (UTF-8, CR LF).
    void settings(const std::string& lines, bool utf8 = false) const {
        std::string text = "[petal]\r\nD=" + pics() + "\r\n" + lines;
        dir.write("windows/CONTROL.INI", utf8 ? text : Sjis(text));
    }
    std::string ini() const { return dir.read("windows/CONTROL.INI"); }
    // The value of a key of the saver's section, in UTF-8; "(missing)" when
    // there is no such line.
    std::string value(const std::string& key) const {
        std::string text = layer::cp932::ToUtf8(ini());
        size_t at = text.find("\r\n" + key + "=");
        if (at == std::string::npos) return "(missing)";
        at += 2 + key.size() + 1;
        return text.substr(at, text.find("\r\n", at) - at);
    }
    std::vector<std::string> pictureValues() const {
        std::vector<std::string> values;
        int count = std::stoi(value(U8(u8"総数")));
        for (int n = 1; n <= count; ++n) values.push_back(value(U8(u8"組み合わせ") + std::to_string(n)));
        return values;
    }

    void picture(const std::string& path) const {
        std::filesystem::create_directories((dir / ("pics/" + path)).parent_path());
        dir.write("pics/" + path, petal_test::Bmp24(2, 2, [](int, int) { return 0x336699u; }));
    }
    std::string pics() const { return (dir / "pics").string(); }
    std::string pics(const std::string& path) const { return (dir / ("pics/" + path)).string(); }

    Ran petal(const std::vector<std::string>& args, const std::string& workingDirectory = "") const {
        return RunPetal(dir, args, {}, workingDirectory);
    }

    ScratchDir dir;
};

// The effect names after the comma of picture values.
std::vector<std::string> EffectsOf(const std::vector<std::string>& values) {
    std::vector<std::string> effects;
    for (const std::string& v : values) effects.push_back(v.substr(v.find(',') + 1));
    return effects;
}

TEST(SettingsCommands, AddsATreeInNameOrderUpToTheLimitAndTheSaverShowsThem) {
    Desk desk;
    desk.settings("");
    // In the byte order of the DOS names, a directory's pictures where the
    // directory falls: files and directories alike, short names in upper
    // case, a name Shift-JIS cannot spell under its alias.
    std::vector<std::string> expected{"D:\\A.BMP"};
    desk.picture("A.BMP");
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", i);
        desk.picture(std::string("b/") + name + ".bmp");
        expected.push_back(std::string("D:\\B\\") + name + ".BMP");
    }
    desk.picture("b/sub/x.dib");
    expected.push_back("D:\\B\\SUB\\X.DIB");
    // A photo, under the second of its type's patterns.
    std::filesystem::copy_file(PETAL_TESTDATA "/photos/quad-1.jpg", desk.pics("b/sub/y.jpeg"));
    expected.push_back("D:\\B\\SUB\\y.jpeg");
    desk.picture("c.rle");
    expected.push_back("D:\\C.RLE");
    desk.picture(U8(u8"Café.bmp"));
    expected.push_back("D:\\CAFE~1.BMP");
    for (const char* d : {"D", "E", "F", "G", "H"}) {
        for (int i = 0; i < 100; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.BMP", i);
            desk.picture(std::string(d) + "/" + name);
            expected.push_back(std::string("D:\\") + d + "\\" + name);
        }
    }
    desk.picture("e long.bmp");
    expected.push_back("D:\\e long.bmp");
    // Never pictures: other files, and hidden names, as the dialog lists them.
    desk.dir.write("pics/NOTES.TXT", "x");
    desk.dir.write("pics/b/README", "x");
    desk.picture(".hidden.bmp");
    desk.picture(".thumbs/T.BMP");
    ASSERT_EQ(expected.size(), 606u);

    Ran r = desk.petal({"--add", "--effect", "standard", desk.pics()});
    // It adds what fits, and says why it stopped where.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(expected[500], "D:\\G\\095.BMP");
    EXPECT_EQ(r.err,
              "petal: stopped: the picture list is full (500 pictures); D:\\G\\095.BMP and what follows it "
              "not added\n");
    std::string rows;
    for (int i = 0; i < 500; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        rows += std::string(number) + "\t" + expected[i] + "\t" + kStandard + "\n";
    }
    EXPECT_EQ(r.out, rows + "added 500 pictures; the list holds 500\n");
    std::vector<std::string> values = desk.pictureValues();
    ASSERT_EQ(values.size(), 500u);
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], expected[i] + "," + kStandard) << i;
    EXPECT_EQ(desk.value(U8(u8"組み合わせ501")), "(missing)");

    // The saver loads them all, in the list's order, from the same file and
    // map: one at the start and one at each change, every 10.1 seconds, so
    // the list twice over and its first again.
    petal_test::SimResult shown =
        petal_test::RunSim(desk.dir, {"--trace", "--screen", "64x48", "--until", "10100000"}, "", "/s");
    std::vector<std::string> loads = petal_test::LinesWith(shown.out, {"EngineLoadPicture"});
    ASSERT_EQ(loads.size(), 1001u) << shown.err;
    for (size_t i = 0; i < loads.size(); ++i) {
        EXPECT_NE(loads[i].find(" " + expected[i % 500] + " -> "), std::string::npos) << loads[i];
        EXPECT_EQ(loads[i].find(" -> 0 "), std::string::npos) << loads[i];
    }
}

TEST(SettingsCommands, WhatFailsChangesNothing) {
    Desk desk;
    desk.picture("A.BMP");
    desk.picture("SUB/B.BMP");
    desk.dir.write("pics/NOTES.TXT", "x");
    desk.dir.write("pics/TUNE.WAV", "RIFF");
    const std::string lines = U8(u8"; kept as it is\r\n[Other]\r\nx = 1\r\n") + kSection +
                              U8(u8"総数=2\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n組み合わせ2=D:\\X.BMP,\r\n"
                                 u8"曲数=1\r\n曲1=D:\\TUNE.WAV,ピアノ\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"--add", desk.pics("A.BMP"), desk.pics("MISSING.BMP"), desk.pics("SUB")},
         desk.pics("MISSING.BMP") + ": no such file or directory; nothing added"},
        {{"--add", desk.pics("NOTES.TXT")},
         desk.pics("NOTES.TXT") + ": not a picture (*.BMP;*.DIB;*.RLE;*.JPG;*.JPEG;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF)"},
        {{"--add", "--effect", "swirl", desk.pics()}, "--effect swirl: no such effect; the effects are " + kBlind},
        {{"--add", "--effect"}, "--effect needs an effect's name"},
        {{"--add", "--effect", "wink", "--auto", desk.pics()}, "--add takes --effect or --auto, not both"},
        {{"--add", "--fast", desk.pics()}, "--add: unknown option --fast"},
        {{"--add"}, "--add needs a picture file or a directory"},
        {{"--remove", "0"}, "--remove 0: no such picture; the list holds 2"},
        {{"--remove", "3"}, "--remove 3: no such picture; the list holds 2"},
        {{"--remove", "-1"}, "--remove -1: no such picture"},
        {{"--remove", "1x"}, "--remove 1x: no such picture"},
        {{"--remove", "65537"}, "--remove 65537: no such picture"},
        {{"--remove"}, "--remove needs the number of a picture"},
        {{"--remove", "1", "2"}, "--remove needs the number of a picture"},
        {{"--add-music", desk.pics("GONE.WAV"), "x"}, desk.pics("GONE.WAV") + ": no such file"},
        {{"--add-music", desk.pics("SUB"), "x"}, desk.pics("SUB") + ": not a file"},
        {{"--add-music", desk.pics("TUNE.WAV")}, "--add-music needs a music file and its name"},
        {{"--add-music", desk.pics("TUNE.WAV"), U8(u8"ピアノ")}, U8(u8"music 1 is already named ピアノ")},
        {{"--add-music", desk.pics("TUNE.WAV"), U8(u8"花🌸")}, U8(u8"the name 花🌸 cannot be written in Shift-JIS")},
        {{"--add-music", desk.pics("TUNE.WAV"), std::string(50, 'n')}, "must be 1 to 49 bytes in Shift-JIS"},
        {{"--add-music", desk.pics("TUNE.WAV"), ""}, "must be 1 to 49 bytes in Shift-JIS"},
        {{"--add-music", desk.pics("TUNE.WAV"), "tab\there"}, "holds a control character"},
        {{"--add-music", desk.pics("TUNE.WAV"), "name "}, "starts or ends with a blank"},
        {{"--list", "all"}, "--list takes no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        desk.settings(lines);
        const std::string before = desk.ini();
        Ran r = desk.petal(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("petal: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(desk.ini(), before);
    }
}

// The add-pictures dialog's way: each a random effect unlike the one before
// it, the first unlike the list's last (Blind wipe for an empty list);
// without an option, as the dialog's effect box starts.
TEST(SettingsCommands, RandomEffectsDifferFromTheirNeighbours) {
    struct Case {
        std::vector<std::string> options;
        std::string list;
        std::string before;
    };
    const Case cases[] = {
        {{"--auto"}, U8(u8"総数=1\r\n組み合わせ1=D:\\A.BMP,ウィンクワイプ\r\n"), kWink},
        {{}, U8(u8"総数=1\r\n組み合わせ1=D:\\A.BMP,ウィンクワイプ\r\n"), kWink},
        {{"--auto"}, "", kBlind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "no option" : c.options[0]);
        Desk desk;
        for (int i = 0; i < 40; ++i) desk.picture("R/" + std::to_string(100 + i) + ".BMP");
        desk.settings(kSection + c.list);
        std::vector<std::string> args{"--add"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(desk.pics("R"));
        Ran r = desk.petal(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> effects = EffectsOf(desk.pictureValues());
        size_t first = c.list.empty() ? 0 : 1;
        ASSERT_EQ(effects.size(), first + 40);
        std::string previous = c.before;
        for (size_t i = first; i < effects.size(); ++i) {
            EXPECT_NE(std::find(kEffects.begin(), kEffects.end(), effects[i]), kEffects.end()) << effects[i];
            EXPECT_NE(effects[i], previous) << i;
            previous = effects[i];
        }
    }
}

// Each effect by its display name or its English one, in any case; paths
// relative to the working directory; an auto-mode flag kept as it was.
TEST(SettingsCommands, AnEffectByNameForEveryPicture) {
    const std::map<std::string, std::string> names{
        {"blind", kBlind},       {"Wink", kWink},  {"STAIRCASE", kStaircase}, {"scroll", kScroll},
        {"standard", kStandard}, {kBlind, kBlind}, {kScroll, kScroll},        {kStaircase, kStaircase},
    };
    for (const auto& [name, effect] : names) {
        SCOPED_TRACE(name);
        Desk desk;
        desk.picture("P/ONE.BMP");
        desk.picture("P/TWO.BMP");
        desk.settings(kSection + U8(u8"おまかせモード=1\r\n"));
        Ran r = desk.petal({"--add", "--effect", name, "pics/P/TWO.BMP", "pics/P"}, desk.dir.path().string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "001\tD:\\P\\TWO.BMP\t" + effect + "\n002\tD:\\P\\ONE.BMP\t" + effect +
                             "\n003\tD:\\P\\TWO.BMP\t" + effect + "\nadded 3 pictures; the list holds 3\n");
        EXPECT_EQ(desk.pictureValues(),
                  (std::vector<std::string>{"D:\\P\\TWO.BMP," + effect, "D:\\P\\ONE.BMP," + effect,
                                            "D:\\P\\TWO.BMP," + effect}));
        EXPECT_EQ(desk.value(U8(u8"おまかせモード")), "1");
    }
}

// A picture whose path would not fit an entry is left out and said, as the
// dialog does; the others are added, and the status says not all were.
TEST(SettingsCommands, PathsLongerThanAnEntryHoldsAreLeftOut) {
    Desk desk;
    desk.settings("");
    const std::string deep(118, 'L');  // D:\ + 118 + \ + 5 = 127 bytes
    desk.picture(deep + "/A.BMP");
    desk.picture(deep + "/AB.BMP");
    desk.picture("Z.BMP");
    Ran r = desk.petal({"--add", "--effect", "scroll", desk.pics()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "petal: left out, its path is longer than 127 bytes: D:\\" + deep + "\\AB.BMP\n");
    EXPECT_EQ(desk.pictureValues(),
              (std::vector<std::string>{"D:\\" + deep + "\\A.BMP," + kScroll, "D:\\Z.BMP," + kScroll}));

    // Nothing that fits: nothing is written.
    desk.settings("");
    const std::string before = desk.ini();
    r = desk.petal({"--add", desk.pics(deep + "/AB.BMP")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nothing added"), std::string::npos) << r.err;
    EXPECT_EQ(desk.ini(), before);
}

TEST(SettingsCommands, RemoveMovesTheRestUpOne) {
    Desk desk;
    desk.settings(kSection +
                  U8(u8"総数=4\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n組み合わせ2=D:\\B.BMP,ウィンクワイプ\r\n"
                     u8"組み合わせ3=D:\\C.BMP,\r\n組み合わせ4=D:\\D.BMP,スタンダード\r\n"));
    Ran r = desk.petal({"--remove", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "removed 002\tD:\\B.BMP\t" + kWink + "\nthe list holds 3\n");
    EXPECT_EQ(desk.pictureValues(),
              (std::vector<std::string>{"D:\\A.BMP," + kScroll, "D:\\C.BMP,", "D:\\D.BMP," + kStandard}));
    EXPECT_EQ(desk.value(U8(u8"組み合わせ4")), "(missing)");

    r = desk.petal({"--remove", "003"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(desk.pictureValues(), (std::vector<std::string>{"D:\\A.BMP," + kScroll, "D:\\C.BMP,"}));
}

TEST(SettingsCommands, AddMusicAppendsAnEntryTheListShows) {
    Desk desk;
    desk.dir.write(U8(u8"pics/音楽/Valse à deux.wav"), "RIFF");
    desk.settings(kSection + U8(u8"曲数=1\r\n曲1=C:\\SOUND\\STRING1.WAV,ストリングＡ\r\nＢＧＭセレクト=2\r\n"));
    Ran r = desk.petal({"--list"});
    EXPECT_EQ(r.out, U8(u8"pictures 0, auto mode off\nmusic 1, chosen 2 (not listed)\n"
                        u8"1\tC:\\SOUND\\STRING1.WAV\tストリングＡ\n"));

    r = desk.petal({"--add-music", desk.pics(U8(u8"音楽/Valse à deux.wav")), U8(u8"ワルツ, 二人で")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, U8(u8"added music 2\tD:\\音楽\\VALSEA~1.WAV\tワルツ, 二人で\n"));
    EXPECT_EQ(desk.value(U8(u8"曲数")), "2");
    EXPECT_EQ(desk.value(U8(u8"曲2")), U8(u8"D:\\音楽\\VALSEA~1.WAV,ワルツ, 二人で"));

    r = desk.petal({"--list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, U8(u8"pictures 0, auto mode off\nmusic 2, chosen 2\n"
                        u8"1\tC:\\SOUND\\STRING1.WAV\tストリングＡ\n2\tD:\\音楽\\VALSEA~1.WAV\tワルツ, 二人で\n"));
}

// The lists as the dialogs show them, whatever the file's encoding: a
// picture without an effect, a stored path too long for an entry whole, a
// music entry the file lacks passed over.
TEST(SettingsCommands, ListPrintsBothListsInUtf8) {
    const std::string longPath = "D:\\" + std::string(130, 'X') + ".BMP";
    const std::string lines = kSection +
                              U8(u8"待ち時間=2\r\n総数=4\r\n組み合わせ1=D:\\SUNSET.BMP,ブラインドワイプ\r\n"
                                 u8"組み合わせ2=D:\\写真\\夕焼け 1.bmp,スクロール\r\n組み合わせ3=D:\\ODD.BMP\r\n"
                                 u8"組み合わせ4=") +
                              longPath +
                              U8(u8",ウィンクワイプ\r\nおまかせモード=1\r\n曲数=3\r\n"
                                 u8"曲1=C:\\SOUND\\STRING1.WAV,ストリングＡ\r\n曲3=D:\\音\\表.WAV,ピアノ\r\n"
                                 u8"ＢＧＭセレクト=3\r\n");
    const std::string listed = U8(u8"pictures 4, auto mode on\n001\tD:\\SUNSET.BMP\tブラインドワイプ\n"
                                  u8"002\tD:\\写真\\夕焼け 1.bmp\tスクロール\n003\tD:\\ODD.BMP\t\n004\t") +
                               longPath +
                               U8(u8"\tウィンクワイプ\nmusic 3, chosen 3\n1\tC:\\SOUND\\STRING1.WAV\tストリングＡ\n"
                                  u8"3\tD:\\音\\表.WAV\tピアノ\n");
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Shift-JIS");
        Desk desk;
        desk.settings(lines, utf8);
        const std::string before = desk.ini();
        Ran r = desk.petal({"--list"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, listed);
        EXPECT_EQ(desk.ini(), before);
    }
}

}  // namespace
