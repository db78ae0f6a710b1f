// The main configuration dialog, run in the process on the headless host
// through the program's own entry ("petal" without a switch), driven by a
// script and looked at by a timer at chosen times. The file it leaves is
// compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "platform/torva2/trace.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/password.h"
#include "shell/shell.h"
#include "tests/config/configure_session.h"
#include "tests/support/sim.h"

using petal_test::LinesWith;
using petal_test::ScratchDir;

namespace {

constexpr const char* kDialogClass = "#32770";

using config_test::MainDialog;
using config_test::TextOf;

// What the main dialog, and whatever it owns, looked like at one moment.
struct Look {
    bool shown = false;
    std::map<int, bool> checked;  // the check boxes and radio buttons
    std::map<int, bool> enabled;
    std::string intervalBox, volumeBox;  // the group boxes' texts, with their labels
    int intervalPosition = 0, volumePosition = 0;
    int focusId = 0;                     // the main dialog's control with the focus; 0 for none
    std::string ownedCaption;            // a window the main dialog owns: the change-password
    bool ownedIsChangePassword = false;  // dialog, the picture list or a message box
    bool ownedIsPictureList = false;
    std::string ownedText;                        // a message box's text
    std::string overOwnedCaption, overOwnedText;  // a message box over the owned dialog
    std::string viewerCaption;                    // the help viewer, if it shows
    std::vector<std::string> music;               // the items of the music box
    int musicSelection = -1;

    bool operator==(const Look&) const = default;
};

constexpr int kChecks[] = {kConfigureBlack, kConfigureWhite, kConfigureProtect, kConfigureRandomOrder};
constexpr int kEnables[] = {kConfigureSetPassword, kConfigureVolumeSlider, kConfigurePictureList};

Look LookNow() {
    Look look;
    HWND dialog = MainDialog();
    if (!dialog) return look;
    look.shown = true;
    for (int id : kChecks) look.checked[id] = IsDlgButtonChecked(dialog, id) != 0;
    for (int id : kEnables) look.enabled[id] = IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
    look.intervalBox = TextOf(GetDlgItem(dialog, kConfigureIntervalBox));
    look.volumeBox = TextOf(GetDlgItem(dialog, kConfigureVolumeBox));
    look.intervalPosition = GetScrollPos(GetDlgItem(dialog, kConfigureIntervalSlider), SB_CTL);
    look.volumePosition = GetScrollPos(GetDlgItem(dialog, kConfigureVolumeSlider), SB_CTL);
    if (GetFocus() && GetParent(GetFocus()) == dialog) look.focusId = GetDlgCtrlID(GetFocus());
    HWND combo = GetDlgItem(dialog, kConfigureMusic);
    for (LRESULT i = 0, n = SendMessage(combo, CB_GETCOUNT, 0, 0); i < n; ++i) {
        char item[300] = "";
        if (SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < LRESULT{sizeof item})
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        look.music.push_back(item);
    }
    look.musicSelection = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    for (HWND h : config_test::TopLevels()) {
        std::string cls = config_test::ClassOf(h);
        if (cls == "HelpViewer") look.viewerCaption = TextOf(h);
        if (cls != kDialogClass) continue;
        HWND owner = GetParent(h);
        if (owner && owner != dialog && GetParent(owner) == dialog) {
            look.overOwnedCaption = TextOf(h);
            look.overOwnedText += config_test::LabelTexts(h);
        }
        if (owner != dialog) continue;
        look.ownedCaption = TextOf(h);
        look.ownedIsChangePassword = GetDlgItem(h, kChangeNewEdit) != 0;
        look.ownedIsPictureList = !look.ownedIsChangePassword && GetDlgItem(h, IDOK) != 0 && GetDlgItem(h, IDCANCEL);
        look.ownedText += config_test::LabelTexts(h);
    }
    return look;
}

class ConfigureDialog : public config_test::ConfigureTest<Look, LookNow> {
protected:
    void SetUp() override { layer::dos::SetDrive('D', dir_.path().string()); }

    // Runs the program's configuration mode, with sound unless told
    // otherwise; the trace of the engine library's calls is kept.
    int Run(const std::string& script, std::vector<uint64_t> times = {}, Actions actions = {}, bool sound = true) {
        trace_.str("");
        int result = ConfigureTest::Run(script, std::move(times), std::move(actions), [&](layer::HeadlessHost& host) {
            host.setSound(sound);
            layer::torva2::SetTrace(&trace_, [&host] { return host.now(); });
        });
        layer::torva2::SetTrace(nullptr, nullptr);
        return result;
    }

    // The trace, in Shift-JIS like the literals.
    std::string trace() const { return layer::cp932::FromUtf8(trace_.str()); }

    // Script lines that click the centre of a control of the main dialog.
    static std::string Click(uint64_t t, int id) { return ConfigureTest::Click(t, Centres().at(id)); }

    static const std::map<int, POINT>& Centres() {
        static const std::map<int, POINT> centres = [] {
            std::map<int, POINT> found;
            RunAside("", {{50, [&found] { found = config_test::Centres(MainDialog()); }},
                          {100, [] { PostMessage(MainDialog(), WM_COMMAND, IDCANCEL, 0); }}});
            return found;
        }();
        return centres;
    }

    std::ostringstream trace_;
};

TEST_F(ConfigureDialog, OpensWithTheStoredSettings) {
    struct Case {
        const char* name;
        std::string section;  // the saver section's lines
        bool black, protect, random;
        int position;
        std::string intervalBox;
    };
    const Case cases[] = {
        {"no section", "", true, false, false, 0, "画面の切替間隔(&I): 10秒"},
        {"all set", "待ち時間=7\r\n切替色が黒=0\r\nPWProtected=1\r\nランダム表示=1\r\n", false, true, true, 7,
         "画面の切替間隔(&I): 5分"},
        {"a minute", "待ち時間=3\r\n切替色が黒=1\r\n", true, false, false, 3, "画面の切替間隔(&I): 1分"},
        // Indexes without a label leave the title alone, also those that
        // would wrap around to another string of the table.
        {"index 8", "待ち時間=8\r\n", true, false, false, 8, "画面の切替間隔(&I):"},
        {"index wraps to 203", "待ち時間=65529\r\n", true, false, false, -1, "画面の切替間隔(&I):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(c.section.empty() ? "" : "[Screen Saver.ペタリナ]\r\n" + c.section);
        EXPECT_EQ(Run("100 key ESCAPE\n", {50}), 1);
        const Look& l = At(50);
        ASSERT_TRUE(l.shown);
        EXPECT_EQ(l.checked.at(kConfigureBlack), c.black);
        EXPECT_EQ(l.checked.at(kConfigureWhite), !c.black);
        EXPECT_EQ(l.checked.at(kConfigureProtect), c.protect);
        EXPECT_EQ(l.checked.at(kConfigureRandomOrder), c.random);
        // The change-password button is enabled at the opening whatever the flag.
        EXPECT_TRUE(l.enabled.at(kConfigureSetPassword));
        if (c.position >= 0) { EXPECT_EQ(l.intervalPosition, c.position); }
        EXPECT_EQ(l.intervalBox, c.intervalBox);
        EXPECT_EQ(l.focusId, kConfigureIntervalSlider);
    }
}

TEST_F(ConfigureDialog, OpeningCallsTheEngineInOrder) {
    givenIni("[Screen Saver.ペタリナ]\r\n待ち時間=2\r\n");
    Run("100 key ESCAPE\n");
    std::vector<std::string> calls;
    std::istringstream lines(trace());
    for (std::string line; std::getline(lines, line);) {
        std::string op = line.substr(line.find(' ') + 1);
        op = op.substr(0, op.find(' '));
        if (op != "EngineLoadString" && (calls.empty() || calls.back() != op)) calls.push_back(op);
    }
    std::vector<std::string> expected = {"EngineInitDialog", "EngineSliderSetup", "EngineSetItemText",
                                         "EngineSoundAvailable"};
    ASSERT_GE(calls.size(), expected.size()) << trace();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), expected) << trace();
    EXPECT_EQ(LinesWith(trace(), {"EngineSliderSetup", " 151 0 7 2"}).size(), 1u) << trace();
    EXPECT_EQ(LinesWith(trace(), {"EngineSetItemText", " 155 30秒"}).size(), 1u) << trace();
}

TEST_F(ConfigureDialog, IntervalFollowsItsSliderAndOkWritesIt) {
    struct Case {
        int from;
        std::string input;
        int to;
        const char* label;  // the last label shown, "" for none shown after the opening
    };
    const Case cases[] = {
        {2, "100 key RIGHT\n", 3, "1分"},
        {2, Click(100, kConfigureIntervalSlider), 3, "1分"},  // on the track right of the thumb: a page
        {2, "100 key LEFT\n200 key LEFT\n", 0, "10秒"},
        {0, "100 key LEFT\n", 0, ""},  // already at the start: no move, no label
        {6, "100 key END\n", 7, "5分"},
        {7, "100 key RIGHT\n", 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        givenIni("[Screen Saver.ペタリナ]\r\n待ち時間=" + std::to_string(c.from) + "\r\n");
        EXPECT_EQ(Run(c.input + "500 key RETURN\n", {400}), 1);
        EXPECT_EQ(At(400).intervalPosition, c.to);
        auto shown = LinesWith(trace(), {"EngineSetItemText", " 155 "});
        ASSERT_FALSE(shown.empty());
        shown.erase(shown.begin());  // the opening's
        if (*c.label) {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find(std::string(" 155 ") + c.label), std::string::npos) << shown.back();
            // The engine hears of the scroll first.
            EXPECT_FALSE(LinesWith(trace(), {"EngineSliderScroll"}).empty());
        } else {
            EXPECT_TRUE(shown.empty()) << shown[0];
        }
        EXPECT_NE(ini().find("待ち時間=" + std::to_string(c.to) + "\r\n"), std::string::npos) << ini();
    }
}

// The volume follows its slider, shown as a number or "OFF" for 0. Without
// sound the slider is disabled and the volume is 0, whatever was stored.
TEST_F(ConfigureDialog, VolumeFollowsItsSliderAndIsOffWithoutSound) {
    struct Case {
        const char* name;
        std::string stored;  // the 音量 line, or none
        bool sound;
        std::string input;  // the volume slider has the focus
        bool enabled;
        int position;
        std::string box;
        const char* written;
    };
    const Case cases[] = {
        {"default", "", true, "", true, 3, "音量(&V): 3", "音量=3"},
        {"one down", "音量=4\r\n", true, "100 key LEFT\n", true, 3, "音量(&V): 3", "音量=3"},
        {"down to off", "音量=2\r\n", true, "100 key LEFT\n200 key LEFT\n", true, 0, "音量(&V): OFF", "音量=0"},
        {"up from off", "音量=0\r\n", true, "100 key RIGHT\n", true, 1, "音量(&V): 1", "音量=1"},
        {"by mouse", "音量=4\r\n", true, Click(100, kConfigureVolumeSlider), true, 3, "音量(&V): 3", "音量=3"},
        {"at the top", "音量=5\r\n", true, "100 key RIGHT\n", true, 5, "音量(&V): 5", "音量=5"},
        // Outside the range: shown and written back as stored unless moved.
        {"stored 9", "音量=9\r\n", true, "", true, 9, "音量(&V): 9", "音量=9"},
        {"no sound", "音量=4\r\n", false, "100 key LEFT\n", false, -1, "音量(&V): OFF", "音量=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni("[Screen Saver.ペタリナ]\r\n" + c.stored);
        auto focusVolume = [] {
            HWND dialog = MainDialog();
            SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, kConfigureVolumeSlider), TRUE);
        };
        EXPECT_EQ(Run(c.input + "500 key RETURN\n", {400}, {{50, focusVolume}}, c.sound), 1);
        const Look& l = At(400);
        EXPECT_EQ(l.enabled.at(kConfigureVolumeSlider), c.enabled);
        if (c.position >= 0) { EXPECT_EQ(l.volumePosition, c.position); }
        EXPECT_EQ(l.volumeBox, c.box);
        EXPECT_NE(ini().find(std::string(c.written) + "\r\n"), std::string::npos) << ini();
    }
}

// Every byte of the file but the dialog's own keys stays as it was.
TEST_F(ConfigureDialog, OkWritesItsKeysAndLeavesTheRestOfTheFile) {
    const std::string before =
        "; written by hand\r\n"
        "[Other]\r\n"
        "Key=漢字のテキスト\r\n"
        "[Screen Saver.ペタリナ]\r\n"
        "; a comment in the section\r\n"
        "待ち時間=2\r\n"
        "未知のキー=そのまま\r\n"
        "総数=0\r\n"
        "音量=0\r\n"
        "おまかせモード=1\r\n"
        "[ScreenSaver]\r\n"
        "Password=X\r\n";
    givenIni(before);
    // Right: interval 3; the colour, order and protection as they open.
    EXPECT_EQ(Run("100 key RIGHT\n300 key RETURN\n"), 1);
    const std::string after = ini();
    const std::string expected =
        "; written by hand\r\n"
        "[Other]\r\n"
        "Key=漢字のテキスト\r\n"
        "[Screen Saver.ペタリナ]\r\n"
        "; a comment in the section\r\n"
        "待ち時間=3\r\n"
        "未知のキー=そのまま\r\n"
        "総数=0\r\n"
        "音量=0\r\n"
        "おまかせモード=1\r\n"
        "PWProtected=0\r\n"
        "切替色が黒=1\r\n"
        "ＢＧＭセレクト=0\r\n"
        "ランダム表示=0\r\n"
        "[ScreenSaver]\r\n"
        "Password=X\r\n";
    EXPECT_EQ(after, expected);
}

TEST_F(ConfigureDialog, CancelLeavesTheFileAsItWas) {
    const std::string before = "[Screen Saver.ペタリナ]\r\n待ち時間=2\r\n; note\r\n音量=4\r\n[Other]\r\nx=1\r\n";
    // Escape, the Cancel button, and the system menu's Close, after changes:
    // from the desktop, and from the keyboard by way of Alt alone; the
    // desktop's close also while the keyboard is in the menus.
    const std::string endings[] = {"500 key ESCAPE\n",
                                   Click(500, IDCANCEL),
                                   "500 close\n",
                                   "500 key ALT\n510 key SPACE\n520 key DOWN\n530 key RETURN\n",
                                   "500 key ALT\n510 close\n",
                                   "500 key ALT+SPACE\n510 close\n"};
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        givenIni(before);
        std::string script = "100 key RIGHT\n" + Click(200, kConfigureWhite) + Click(300, kConfigureProtect) + ending;
        EXPECT_EQ(Run(script, {450, 900}), 1);
        EXPECT_FALSE(session_.looks.count(900)) << "the dialog ran on after its end";
        EXPECT_EQ(At(450).intervalPosition, 3);
        EXPECT_TRUE(At(450).checked.at(kConfigureWhite));
        EXPECT_EQ(ini(), before);
    }
}

TEST_F(ConfigureDialog, ColourOrderAndProtectionAreTakenAtOk) {
    givenIni("");
    std::string script = Click(100, kConfigureWhite) + Click(200, kConfigureRandomOrder) +
                         Click(300, kConfigureProtect) + "500 key RETURN\n";
    EXPECT_EQ(Run(script), 1);
    const std::string after = ini();
    for (const char* line : {"切替色が黒=0\r\n", "ランダム表示=1\r\n", "PWProtected=1\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << after;
}

TEST_F(ConfigureDialog, ProtectionEnablesTheChangePasswordButton) {
    givenIni("");
    std::string script = Click(100, kConfigureProtect) + Click(300, kConfigureProtect) + "500 key ESCAPE\n";
    Run(script, {50, 200, 400});
    EXPECT_TRUE(At(50).enabled.at(kConfigureSetPassword));
    EXPECT_TRUE(At(200).checked.at(kConfigureProtect));
    EXPECT_TRUE(At(200).enabled.at(kConfigureSetPassword));
    EXPECT_FALSE(At(400).checked.at(kConfigureProtect));
    EXPECT_FALSE(At(400).enabled.at(kConfigureSetPassword));
}

// The change-password dialog writes at its own OK, and what it wrote stays
// whether the main dialog then ends with OK or Cancel.
TEST_F(ConfigureDialog, ChangePasswordOpensOverTheDialogAndItsPasswordStays) {
    struct Case {
        const char* ending;
        UINT protectedFlag;  // as the file has it afterwards, 9 for none
    };
    for (const Case& c : {Case{"900 key RETURN\n", 1}, Case{"900 key ESCAPE\n", 9}}) {
        SCOPED_TRACE(c.ending);
        givenIni("[Other]\r\nx=1\r\n");
        std::string script = Click(100, kConfigureProtect) + Click(200, kConfigureSetPassword) +
                             "400 char sakura\n450 key TAB\n500 char sakura\n550 key RETURN\n" + c.ending;
        Run(script, {300, 700});
        EXPECT_TRUE(At(300).ownedIsChangePassword);
        EXPECT_EQ(At(300).ownedCaption, "TORVA Engine");
        EXPECT_EQ(At(700).ownedCaption, "");
        EXPECT_EQ(At(700).focusId, IDOK);
        char stored[kPasswordLength + 1];
        GetPrivateProfileString("ScreenSaver", "Password", "", stored, sizeof stored, "CONTROL.INI");
        char expected[kPasswordLength + 1] = "sakura";
        EncodePassword(expected);
        EXPECT_STREQ(stored, expected);
        EXPECT_EQ(GetPrivateProfileInt("Screen Saver.ペタリナ", "PWProtected", 9, "CONTROL.INI"), c.protectedFlag);
    }
}

TEST_F(ConfigureDialog, PictureListOpensOverTheDialog) {
    givenIni("");
    long before = -1, after = -1;
    auto count = [](long* n) {
        return [n] { *n = layer::Accounting::instance().live(layer::Resource::ProcInstance); };
    };
    Run(Click(100, kConfigurePictureList) + "400 key ESCAPE\n600 key ESCAPE\n", {300, 500},
        {{50, count(&before)}, {500, count(&after)}});
    EXPECT_TRUE(At(300).ownedIsPictureList);
    EXPECT_EQ(At(300).ownedCaption, "TORVA Engine");
    EXPECT_EQ(At(500).ownedCaption, "");
    // The picture list's procedure instance is released when it ends.
    EXPECT_EQ(after, before);
}

// Without a procedure instance the dialog it would open is not shown, and
// nothing is said; the main dialog goes on.
TEST_F(ConfigureDialog, NoProcedureInstanceShowsNothing) {
    for (int id : {kConfigureSetPassword, kConfigurePictureList}) {
        SCOPED_TRACE(id);
        givenIni("");
        Run("90 fail procinstance 1\n" + Click(100, id) + Click(400, IDOK), {300});
        EXPECT_EQ(At(300).ownedCaption, "");
        EXPECT_NE(ini().find("PWProtected=0"), std::string::npos);
    }
}

TEST_F(ConfigureDialog, HelpOpensTheMainDialogsTopic) {
    givenIni("");
    // F1, and command 110, which no control of the template sends.
    auto command110 = [] { PostMessage(MainDialog(), WM_COMMAND, kConfigureHelp, 0); };
    const std::pair<std::string, std::map<uint64_t, std::function<void()>>> ways[] = {{"100 key F1\n", {}},
                                                                                      {"", {{100, command110}}}};
    for (const auto& [script, actions] : ways) {
        Run(script + "400 key ESCAPE\n600 key ESCAPE\n", {300}, actions);
        EXPECT_EQ(LinesWith(trace(), {"EngineHelp", " 0 49154 -> 1"}).size(), 1u) << trace();
        EXPECT_EQ(At(300).viewerCaption, "PETAL.HLP - ヘルプ");
    }
}

}  // namespace

namespace {

constexpr int kStillRunning = 124;

// The whole way, in two runs of petal-sim: protection and a password set in
// the dialog, then the saver that asks for that password.
TEST_F(ConfigureDialog, PasswordSetInTheDialogProtectsTheSaver) {
    std::string configure = Click(100, kConfigureProtect) + Click(200, kConfigureSetPassword) +
                            "400 char sakura\n450 key TAB\n500 char sakura\n550 key RETURN\n" + Click(700, IDOK);
    const std::string windir = (dir_ / "windows").string();
    auto c = petal_test::RunSim(dir_, {"--windir", windir}, configure, "/c");
    ASSERT_EQ(c.exitCode, 1) << c.err;
    struct Case {
        const char* typed;
        int exitCode;
    };
    for (const Case& s : {Case{"wrong", kStillRunning}, Case{"SAKURA", 0}}) {
        SCOPED_TRACE(s.typed);
        std::string script = std::string("500 key A\n700 char ") + s.typed + "\n900 key RETURN\n1100 key RETURN\n";
        auto r = petal_test::RunSim(dir_, {"--windir", windir, "--until", "3000"}, script, "/s");
        EXPECT_EQ(r.exitCode, s.exitCode) << r.err;
    }
}

// On a first run nothing is there yet: OK makes the Windows directory and the file.
TEST(ConfigureSim, FirstOkMakesTheWindowsDirectoryAndTheFile) {
    ScratchDir dir;
    const std::filesystem::path windir = dir / "config/petal";
    auto r = petal_test::RunSim(dir, {"--windir", windir.string()}, "100 key RIGHT\n200 key RETURN\n", "/c");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(dir.read("config/petal/CONTROL.INI").find("待ち時間=1\r\n"), std::string::npos);
}

TEST(ConfigureSim, NoSoundOpensWithTheVolumeOff) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> calls;  // in the trace, each once
        bool sliderSetUp;
    };
    const Case cases[] = {
        {{}, {"EngineSoundAvailable -> 1", "EngineSetItemNumber 2 158 4"}, true},
        {{"--no-sound"}, {"EngineSoundAvailable -> 0", "EngineSetItemText 2 158 OFF"}, false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("windows/CONTROL.INI", "[Screen Saver.ペタリナ]\r\n音量=4\r\n");
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--trace", "--until", "1000"});
        auto r = petal_test::RunSim(dir, options, "", "/c");
        for (const std::string& call : c.calls) EXPECT_EQ(LinesWith(r.out, {" " + call}).size(), 1u) << call << r.out;
        EXPECT_EQ(LinesWith(r.out, {"EngineSliderSetup 2 159 0 5 4 "}).size(), c.sliderSetUp ? 1u : 0u) << r.out;
    }
}

// A write that fails is said, and the file stays as it was: the main
// dialog's OK and the change-password dialog's OK each keep their dialog
// open, to try again or cancel.
TEST_F(ConfigureDialog, AWriteThatFailsIsSaidAndLeavesTheFile) {
    const std::string before = "[Other]\r\nx=1\r\n[Screen Saver.ペタリナ]\r\n待ち時間=2\r\n";
    const std::string notSaved = "設定を保存できませんでした。\nファイル CONTROL.INI に書き込めません。";
    struct Case {
        const char* name;
        bool directory;     // CONTROL.INI is a directory: it cannot be read, so it is never rewritten
        const char* fault;  // a script line from which the file's writes fail
    };
    const Case cases[] = {
        {"a directory", true, ""},
        {"a full disk", false, "150 fail file 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto given = [&] {
            std::filesystem::remove_all(iniPath());
            if (c.directory)
                std::filesystem::create_directory(iniPath());
            else
                givenIni(before);
        };
        auto unchanged = [&] {
            if (c.directory)
                EXPECT_TRUE(std::filesystem::is_directory(iniPath()));
            else
                EXPECT_EQ(ini(), before);
        };

        given();
        Run(std::string("100 key RIGHT\n") + c.fault + Click(200, IDOK) + "500 key RETURN\n700 key ESCAPE\n",
            {400, 600});
        EXPECT_EQ(At(400).ownedCaption, "TORVA Engine");
        EXPECT_EQ(At(400).ownedText, notSaved);
        EXPECT_TRUE(At(600).shown);
        EXPECT_EQ(At(600).ownedCaption, "");
        EXPECT_EQ(At(600).intervalPosition, c.directory ? 1 : 3);
        unchanged();

        given();
        Run(Click(100, kConfigureSetPassword) + "300 char sakura\n350 key TAB\n400 char sakura\n" + c.fault +
                "500 key RETURN\n700 key RETURN\n900 key ESCAPE\n1100 key ESCAPE\n",
            {600, 800, 1000});
        EXPECT_EQ(At(600).overOwnedCaption, "TORVA Engine");
        EXPECT_EQ(At(600).overOwnedText, notSaved);
        EXPECT_TRUE(At(800).ownedIsChangePassword);
        EXPECT_EQ(At(800).overOwnedCaption, "");
        EXPECT_EQ(At(1000).ownedCaption, "");
        unchanged();
    }
}

// Nothing the user set is lost: after the message, OK again saves it all.
TEST_F(ConfigureDialog, OkAgainAfterAFailedWriteSaves) {
    givenIni("[Screen Saver.ペタリナ]\r\n待ち時間=2\r\n");
    std::string script = "100 key RIGHT\n150 fail file 1\n" + Click(200, kConfigureWhite) + Click(300, IDOK) +
                         "500 key RETURN\n" + Click(700, IDOK);
    EXPECT_EQ(Run(script, {400}), 1);
    EXPECT_EQ(At(400).ownedCaption, "TORVA Engine");
    for (const char* line : {"待ち時間=3\r\n", "切替色が黒=0\r\n"})
        EXPECT_NE(ini().find(line), std::string::npos) << line;
}

// The dialog by keyboard alone, through petal-sim: each mnemonic reaches its
// control, and the labels follow in the engine's trace.
TEST(ConfigureByKeyboard, MnemonicsReachTheirControls) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> traced;   // words of one trace line each
        std::vector<std::string> written;  // lines the file then holds
    };
    const Case cases[] = {
        {"interval", "100 key ALT+I\n200 key RIGHT\n", {"EngineSetItemText", " 155 1分"}, {"待ち時間=3"}},
        {"volume", "100 key ALT+V\n200 key LEFT\n", {"EngineSetItemNumber", " 158 3"}, {"音量=3"}},
        {"volume off", "100 key ALT+V\n200 key HOME\n", {"EngineSetItemText", " 158 OFF"}, {"音量=0"}},
        {"colour", "100 key ALT+C\n200 key DOWN\n", {}, {"切替色が黒=0"}},
        {"protection", "100 key ALT+R\n", {}, {"PWProtected=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("windows/CONTROL.INI", "[Screen Saver.ペタリナ]\r\n待ち時間=2\r\n音量=4\r\n");
        auto r = petal_test::RunSim(dir, {"--trace"}, std::string(c.keys) + "500 key RETURN\n", "/c");
        EXPECT_EQ(r.exitCode, 1) << r.err;
        std::string out = layer::cp932::FromUtf8(r.out);
        if (!c.traced.empty()) { EXPECT_EQ(LinesWith(out, c.traced).size(), 1u) << r.out; }
        std::string ini = dir.read("windows/CONTROL.INI");
        for (const std::string& line : c.written) EXPECT_NE(ini.find(line + "\r\n"), std::string::npos) << line;
    }
}

// Escape leaves the file byte for byte; Enter changes only the dialog's keys.
TEST(ConfigureByKeyboard, EnterWritesOnlyTheDialogsKeysAndEscapeNothing) {
    const std::string before =
        "; settings\r\n[Other]\r\nKey=日本語\r\n[Screen Saver.ペタリナ]\r\n; mine\r\n待ち時間=2\r\n謎=1\r\n"
        "音量=4\r\n[ScreenSaver]\r\nPassword=\r\n";
    const std::string keys = "100 key ALT+I\n200 key RIGHT\n300 key ALT+V\n400 key LEFT\n";
    ScratchDir dir;
    dir.write("windows/CONTROL.INI", before);
    EXPECT_EQ(petal_test::RunSim(dir, {}, keys + "700 key ESCAPE\n", "/c").exitCode, 1);
    EXPECT_EQ(dir.read("windows/CONTROL.INI"), before);
    EXPECT_EQ(petal_test::RunSim(dir, {}, keys + "700 key RETURN\n", "/c").exitCode, 1);
    EXPECT_EQ(dir.read("windows/CONTROL.INI"),
              "; settings\r\n[Other]\r\nKey=日本語\r\n[Screen Saver.ペタリナ]\r\n; mine\r\n待ち時間=3\r\n謎=1\r\n"
              "音量=3\r\nPWProtected=0\r\n切替色が黒=1\r\nＢＧＭセレクト=0\r\nランダム表示=0\r\n"
              "[ScreenSaver]\r\nPassword=\r\n");
}

// The music box by keyboard: only the entries whose file exists are there to
// step through.
TEST(ConfigureByKeyboard, MusicBoxStepsThroughWhatExists) {
    ScratchDir dir;
    dir.write("music/THREE.WAV", "RIFF");
    dir.write(
        "windows/CONTROL.INI",
        "[Screen Saver.ペタリナ]\r\n曲数=3\r\n曲1=D:\\ONE.WAV,一\r\n曲2=D:\\TWO.WAV,二\r\n曲3=D:\\THREE.WAV,三\r\n"
        "ＢＧＭセレクト=0\r\n");
    // Alt+V reaches the volume slider; the music box is the tab stop before it.
    auto r = petal_test::RunSim(dir, {"--drive", "D=" + (dir / "music").string()},
                                "100 key ALT+V\n200 key SHIFT+TAB\n300 key DOWN\n400 key DOWN\n500 key RETURN\n", "/c");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(dir.read("windows/CONTROL.INI").find("ＢＧＭセレクト=3\r\n"), std::string::npos);
}

// Alt+R, Alt+S: a new password typed twice and OK, then OK in the main
// dialog; the saver then asks for it and ends on it.
TEST(ConfigureByKeyboard, PasswordSetByKeyboardProtectsTheSaver) {
    ScratchDir dir;
    auto c = petal_test::RunSim(
        dir, {},
        "100 key ALT+R\n200 key ALT+S\n400 char sakura\n450 key TAB\n500 char sakura\n550 key RETURN\n"
        "700 key RETURN\n",
        "/c");
    ASSERT_EQ(c.exitCode, 1) << c.err;
    auto wrong = petal_test::RunSim(dir, {"--until", "3000"},
                                    "500 key A\n700 char tsubaki\n900 key RETURN\n1100 key RETURN\n", "/s");
    EXPECT_EQ(wrong.exitCode, kStillRunning);
    auto right = petal_test::RunSim(dir, {"--until", "3000"}, "500 key A\n700 char sakura\n900 key RETURN\n", "/s");
    EXPECT_EQ(right.exitCode, 0);
}

// The music box offers the entries whose file exists, selects the stored
// choice by its name (the later of equal names) and stores the first entry
// that bears the chosen item's name.
TEST_F(ConfigureDialog, MusicBoxOffersWhatExistsAndStoresTheFirstEqualName) {
    using Items = std::vector<std::string>;
    const std::string none = "(なし)";
    const std::string longName(50, 'N');
    const std::string longFile = "D:\\" + std::string(140, 'F') + ".WAV";
    struct Case {
        const char* name;
        std::string entries;  // the music list's lines, after the count
        int count;
        int chosen;  // ＢＧＭセレクト; -1 for none (the default, 1)
        Items items;
        int selection;
        const char* keys;  // with the music box focused
        int written;
    };
    // clang-format off
    const Case cases[] = {
        {"two that exist", "曲1=D:\\A.WAV,ワルツ\r\n曲2=D:\\B.WAV,ノクターン\r\n", 2, 2, {none, "ワルツ", "ノクターン"}, 2, "",
         2},
        {"default choice 1", "曲1=D:\\A.WAV,ワルツ\r\n", 1, -1, {none, "ワルツ"}, 1, "", 1},
        {"a missing file is not offered", "曲1=D:\\GONE.WAV,消えた曲\r\n曲2=D:\\B.WAV,ノクターン\r\n", 2, 1,
         {none, "ノクターン"}, 0, "", 0},
        {"choosing another", "曲1=D:\\A.WAV,ワルツ\r\n曲2=D:\\B.WAV,ノクターン\r\n", 2, 0, {none, "ワルツ", "ノクターン"}, 0,
         "100 key DOWN\n200 key DOWN\n", 2},
        {"equal names: the later shown, the lower stored", "曲1=D:\\A.WAV,同じ\r\n曲2=D:\\B.WAV,同じ\r\n", 2, 2,
         {none, "同じ", "同じ"}, 2, "", 1},
        {"an equal name with a missing file comes first", "曲1=D:\\GONE.WAV,同じ\r\n曲2=D:\\B.WAV,同じ\r\n", 2, 2,
         {none, "同じ"}, 1, "", 1},
        {"the count bounds the list", "曲1=D:\\A.WAV,ワルツ\r\n曲2=D:\\B.WAV,ノクターン\r\n", 1, 2, {none, "ワルツ"}, 0, "", 0},
        {"no comma: an empty name", "曲1=D:\\A.WAV\r\n", 1, 1, {none, ""}, 1, "", 1},
        {"an entry named (なし)", "曲1=D:\\A.WAV,(なし)\r\n", 1, 0, {none, none}, 0, "", 1},
        // Parts too long for their fields are not offered, not cut.
        {"too long", "曲1=D:\\A.WAV," + longName + "\r\n曲2=" + longFile + ",長い\r\n曲3=D:\\B.WAV,ノクターン\r\n", 3, 3,
         {none, "ノクターン"}, 1, "", 3},
        {"no music list", "", 0, 1, {none}, 0, "", 0},
    };
    // clang-format on
    dir_.write("A.WAV", "RIFF");
    dir_.write("B.WAV", "RIFF");
    dir_.write(std::string(140, 'F') + ".WAV", "RIFF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string section = "[Screen Saver.ペタリナ]\r\n曲数=" + std::to_string(c.count) + "\r\n" + c.entries;
        if (c.chosen >= 0) section += "ＢＧＭセレクト=" + std::to_string(c.chosen) + "\r\n";
        givenIni(section);
        auto focusMusic = [] {
            HWND dialog = MainDialog();
            SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, kConfigureMusic), TRUE);
        };
        EXPECT_EQ(Run(std::string(c.keys) + "500 key RETURN\n", {60}, {{50, focusMusic}}), 1);
        EXPECT_EQ(At(60).music, c.items);
        EXPECT_EQ(At(60).musicSelection, c.selection);
        EXPECT_NE(ini().find("ＢＧＭセレクト=" + std::to_string(c.written) + "\r\n"), std::string::npos) << ini();
    }
}

}  // namespace

namespace {

// Most editors save in UTF-8: such a file gives the dialog its Shift-JIS twin
// gives, and OK writes the same changes into it in UTF-8, keeping a byte
// order mark it had.
TEST_F(ConfigureDialog, AUtf8FileGivesTheSameDialogAsItsShiftJisTwinAndOkKeepsItUtf8) {
    const std::string sjis =
        "; 手で書いた設定\r\n"
        "[Screen Saver.ペタリナ]\r\n"
        "待ち時間=3\r\n切替色が黒=0\r\nPWProtected=1\r\nランダム表示=1\r\n音量=2\r\nＢＧＭセレクト=2\r\n"
        "曲数=2\r\n曲1=D:\\曲\\A.WAV,ワルツ\r\n曲2=D:\\曲\\B.WAV,ノクターン\r\n"
        "総数=1\r\n組み合わせ1=D:\\写真\\花.BMP,スクロール\r\n";
    dir_.write(layer::cp932::ToUtf8("曲/A.WAV"), "RIFF");
    dir_.write(layer::cp932::ToUtf8("曲/B.WAV"), "RIFF");
    // The interval a step shorter, then OK.
    const std::string script = "100 key LEFT\n500 key RETURN\n";

    givenIni(sjis);
    ASSERT_EQ(Run(script, {60}), 1);
    const Look twin = At(60);
    const std::string saved = ini();
    ASSERT_NE(saved, sjis);
    EXPECT_EQ(twin.music, (std::vector<std::string>{"(なし)", "ワルツ", "ノクターン"}));
    EXPECT_EQ(twin.musicSelection, 2);
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(bom.empty() ? "UTF-8" : "UTF-8 with a byte order mark");
        givenIni(bom + layer::cp932::ToUtf8(sjis));
        EXPECT_EQ(Run(script, {60}), 1);
        EXPECT_TRUE(At(60) == twin);
        EXPECT_EQ(ini(), bom + layer::cp932::ToUtf8(saved));
    }
}

}  // namespace
