// The change-password dialog, run in the process on the headless host: the
// program's own entry setup (section name, help message, F1 hook, engine
// strings), then template 2000 with DLGCHANGEPASSWORD, driven by a script
// and looked at by a timer at chosen times.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/entry.h"
#include "shell/password.h"
#include "shell/shell.h"
#include "tests/support/drive_map.h"
#include "tests/support/sim.h"
#include "tests/support/windows.h"

using petal_test::ScratchDir;

namespace {

constexpr const char* kDialogClass = "#32770";

// What the dialog looked like at one moment.
struct Look {
    bool enabled[7] = {};  // the three labels, the three edits, OK (kItemIds)
    WORD defId = 0;
    int focusId = 0;         // of the dialog's control with the focus; 0 for none
    std::string edits[3];    // old, new, confirmation
    std::string boxCaption;  // a message box over the dialog, its caption and text
    std::string boxText;
    std::string viewerCaption;  // the help viewer, if it shows
    bool inputMethod = false;   // the host's text input, which the input method switch turns off
};

enum Item { kOldLabel, kNewLabel, kConfirmLabel, kOldEdit, kNewEdit, kConfirmEdit, kOk };
constexpr int kItemIds[] = {
    kChangeOldLabel, kChangeNewLabel, kChangeConfirmLabel, kChangeOldEdit, kChangeNewEdit, kChangeConfirmEdit, IDOK};

using petal_test::ClassOf;
using petal_test::TextOf;

struct Session {
    const layer::HeadlessHost* host;
    std::vector<uint64_t> times;  // when to look
    std::map<uint64_t, Look> looks;
    Look last;  // just after the dialog ended
};
Session* g_session = nullptr;

HWND FindDialog(bool box) {
    for (HWND h : petal_test::TopLevels()) {
        if (ClassOf(h) != kDialogClass) continue;
        // The change-password dialog has no owner here; a message box is owned by it.
        if ((GetParent(h) != 0) == box) return h;
    }
    return 0;
}

Look LookNow() {
    Look look;
    HWND dialog = FindDialog(false);
    for (int i = 0; i < 7; ++i) look.enabled[i] = IsWindowEnabled(GetDlgItem(dialog, kItemIds[i]));
    look.defId = LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0));
    if (GetFocus() && GetParent(GetFocus()) == dialog) look.focusId = GetDlgCtrlID(GetFocus());
    for (int i = 0; i < 3; ++i) look.edits[i] = TextOf(GetDlgItem(dialog, kItemIds[kOldEdit + i]));
    if (HWND box = FindDialog(true)) {
        look.boxCaption = TextOf(box);
        look.boxText = petal_test::LabelTexts(box);
    }
    for (HWND h : petal_test::TopLevels())
        if (ClassOf(h) == "HelpViewer") look.viewerCaption = TextOf(h);
    look.inputMethod = g_session->host->textInput();
    return look;
}

void Probe(HWND, UINT, UINT, DWORD now) {
    for (uint64_t t : g_session->times)
        if (t <= now && !g_session->looks.count(t)) g_session->looks[t] = LookNow();
}

int ChangePasswordEntry(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Shell.instance = instance;
    LoadString(instance, kStrSectionName, Shell.sectionName, sizeof Shell.sectionName);
    SetSettingsSection(instance, Shell.sectionName);
    Shell.helpMessage = RegisterWindowMessage(Shell.sectionName);
    Shell.previousHook = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    LoadEngineStrings();
    UINT timer = SetTimer(0, 0, 10, Probe);
    FARPROC proc = MakeProcInstanceOf(DLGCHANGEPASSWORD, instance);
    int result = DialogBox(instance, MAKEINTRESOURCE(kDlgChangePassword), 0, ProcAs<DLGPROC>(proc));
    g_session->last = LookNow();
    FreeProcInstance(proc);
    KillTimer(0, timer);
    UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    return result;
}

class ChangePassword : public ::testing::Test {
protected:
    void SetUp() override { layer::dos::SetWindowsDirectory(dir_.path().string()); }

    static std::string Encoded(std::string text) {
        EncodePassword(text.data());
        return text;
    }

    void Store(const std::string& encoded) {
        dir_.write("CONTROL.INI", "[Other]\r\nKeep=1\r\n[ScreenSaver]\r\nPassword=" + encoded + "\r\n");
    }

    std::string StoredValue() {
        char value[64];
        GetPrivateProfileString("ScreenSaver", "Password", "(none)", value, sizeof value, "CONTROL.INI");
        return value;
    }

    // Runs the dialog with the script, looking at it at the given times; the dialog's result.
    int Run(const std::string& script, std::vector<uint64_t> times) {
        std::string error;
        std::optional<layer::Script> parsed = layer::ParseScript(script, &error);
        EXPECT_TRUE(parsed) << error;
        layer::HeadlessHost host(640, 480, *parsed, parsed->lastTime + 1000);
        session_ = Session{&host, std::move(times), {}, {}};
        g_session = &session_;
        int result = layer::RunProgram(host, PetalResources(), ChangePasswordEntry, "", {});
        g_session = nullptr;
        return result;
    }

    const Look& At(uint64_t t) { return session_.looks.at(t); }

    petal_test::DriveMap drives_;
    ScratchDir dir_;
    Session session_;
};

TEST_F(ChangePassword, OpensForTheOldPasswordWhenOneIsStored) {
    Store(Encoded("PETAL"));
    EXPECT_EQ(Run("100 key ESCAPE\n", {50}), 0);
    const Look& l = At(50);
    EXPECT_TRUE(l.enabled[kOldLabel] && l.enabled[kOldEdit]);
    EXPECT_FALSE(l.enabled[kNewLabel] || l.enabled[kNewEdit] || l.enabled[kConfirmLabel] || l.enabled[kConfirmEdit]);
    EXPECT_TRUE(l.enabled[kOk]);
    EXPECT_EQ(l.defId, IDOK);
    EXPECT_EQ(l.focusId, kChangeOldEdit);
    EXPECT_EQ(StoredValue(), Encoded("PETAL"));
    // The input method is off while a password edit has the focus, and back on after.
    EXPECT_FALSE(l.inputMethod);
    EXPECT_TRUE(session_.last.inputMethod);
}

TEST_F(ChangePassword, OpensForANewPasswordWhenNoneIsStored) {
    Store("");
    // OK is enabled and the default exactly while the new password holds text.
    EXPECT_EQ(Run("100 char a\n200 key BACK\n300 key ESCAPE\n", {50, 150, 250}), 0);
    for (uint64_t t : {50, 250}) {
        const Look& l = At(t);
        EXPECT_FALSE(l.enabled[kOldLabel] || l.enabled[kOldEdit]) << t;
        EXPECT_TRUE(l.enabled[kNewEdit] && l.enabled[kConfirmEdit]) << t;
        EXPECT_FALSE(l.enabled[kOk]) << t;
        EXPECT_EQ(l.defId, IDCANCEL) << t;
        EXPECT_EQ(l.focusId, kChangeNewEdit) << t;
    }
    EXPECT_TRUE(At(150).enabled[kOk]);
    EXPECT_EQ(At(150).defId, IDOK);
}

TEST_F(ChangePassword, TypingTheOldPasswordOpensTheNewOnes) {
    Store(Encoded("PETAL"));
    EXPECT_EQ(Run("100 char p\n200 key BACK\n300 key ESCAPE\n", {150, 250}), 0);
    EXPECT_TRUE(At(150).enabled[kNewEdit] && At(150).enabled[kNewLabel] && At(150).enabled[kConfirmEdit] &&
                At(150).enabled[kConfirmLabel]);
    EXPECT_FALSE(At(250).enabled[kNewEdit] || At(250).enabled[kConfirmEdit]);
}

TEST_F(ChangePassword, RefusedEntriesSayWhyAndEmptyTheirEdits) {
    // A wrong old password empties all three and goes back to the old one;
    // new ones that differ empty only the new ones.
    struct Case {
        const char* name;
        const char* old;
        const char* typedNew;
        const char* confirm;
        const char* message;
        std::string oldAfter;
        int focusAfter;
        bool newEnabledAfter;
    };
    const Case cases[] = {
        {"wrong old password", "wrong", "new", "new", EngineStrings.wrongOld, "", kChangeOldEdit, false},
        {"new ones differ", "petal", "one", "two", EngineStrings.mismatch, "petal", kChangeNewEdit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(Encoded("PETAL"));
        std::string script = std::string("100 char ") + c.old + "\n200 key TAB\n300 char " + c.typedNew +
                             "\n400 key TAB\n500 char " + c.confirm +
                             "\n600 key RETURN\n800 key RETURN\n1000 key ESCAPE\n";
        EXPECT_EQ(Run(script, {700, 900}), 0);
        EXPECT_EQ(At(700).boxCaption, EngineStrings.messageCaption);
        EXPECT_EQ(At(700).boxText, c.message);
        EXPECT_TRUE(At(700).inputMethod);  // the message box has no edit
        const Look& after = At(900);
        EXPECT_FALSE(after.inputMethod);
        EXPECT_EQ(after.boxCaption, "");
        EXPECT_EQ(after.edits[0], c.oldAfter);
        EXPECT_EQ(after.edits[1] + after.edits[2], "");
        EXPECT_EQ(after.focusId, c.focusAfter);
        EXPECT_EQ(after.enabled[kNewEdit], c.newEnabledAfter);
        EXPECT_EQ(StoredValue(), Encoded("PETAL"));
    }
}

TEST_F(ChangePassword, SavesTheNewPasswordEncodedAndNothingElse) {
    // Without a stored password the dialog opens at the new one. Each edit
    // takes twenty characters; the password is stored in capitals.
    const std::string typed = "abcdefghijklmnopqrstuvwxy";
    struct Case {
        const char* name;
        std::string stored;  // encoded; empty for none
        std::string old, typedNew, confirm;
        std::string saved;  // as typed, before the encoding
    };
    const Case cases[] = {
        {"a new password for the old one", Encoded("PETAL"), "petal", "Sakura", "SAKURA", "SAKURA"},
        {"a first password without an old one", "", "", "sakura", "sakura", "SAKURA"},
        {"twenty-five characters typed", "", "", typed, typed, typed.substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.stored);
        std::string script = c.old.empty() ? "" : "50 char " + c.old + "\n60 key TAB\n";
        script += "100 char " + c.typedNew + "\n200 key TAB\n300 char " + c.confirm + "\n400 key RETURN\n";
        EXPECT_EQ(Run(script, {350}), 1);
        EXPECT_EQ(At(350).edits[1], c.typedNew.substr(0, 20));
        EXPECT_EQ(At(350).edits[2], c.confirm.substr(0, 20));
        EXPECT_EQ(StoredValue(), Encoded(c.saved));
        EXPECT_EQ(dir_.read("CONTROL.INI"),
                  "[Other]\r\nKeep=1\r\n[ScreenSaver]\r\nPassword=" + Encoded(c.saved) + "\r\n");
    }
}

TEST_F(ChangePassword, EmptyNewPasswordRemovesItAndTheDialogOpensWithoutOne) {
    Store(Encoded("PETAL"));
    EXPECT_EQ(Run("100 char petal\n200 key RETURN\n", {}), 1);
    EXPECT_EQ(StoredValue(), "");
    EXPECT_EQ(Run("100 key ESCAPE\n", {50}), 0);
    EXPECT_FALSE(At(50).enabled[kOldEdit]);
    EXPECT_EQ(At(50).focusId, kChangeNewEdit);
}

// A settings file copied from elsewhere may be readable by every user; the
// password written into it makes it its owner's alone.
TEST_F(ChangePassword, APasswordMakesTheFileItsOwnersAlone) {
    Store("");
    const std::string ini = (dir_.path() / "CONTROL.INI").string();
    ASSERT_EQ(chmod(ini.c_str(), 0644), 0);
    EXPECT_EQ(Run("100 char sakura\n200 key TAB\n300 char sakura\n400 key RETURN\n", {}), 1);
    struct stat st;
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(StoredValue(), Encoded("SAKURA"));
}

TEST_F(ChangePassword, PasswordEncodedInQuotesReadsBackWhole) {
    // "! encodes to "", which the profile functions would read as the text
    // inside the quotes, empty, unless written in one more pair.
    Store("");
    EXPECT_EQ(Run("100 char \"!\n200 key TAB\n300 char \"!\n400 key RETURN\n", {}), 1);
    EXPECT_EQ(StoredValue(), "\"\"");
    EXPECT_EQ(Run("100 char \"!\n200 key TAB\n300 char x\n400 key TAB\n500 char x\n600 key RETURN\n", {}), 1);
    EXPECT_EQ(StoredValue(), Encoded("X"));
}

TEST_F(ChangePassword, F1OpensTheHelpTopicAndTheDialogsEndClosesIt) {
    // The viewer takes the activation; a click on the strip of the dialog it
    // leaves uncovered, at the left, gives it back.
    struct Case {
        const char* ending;
        int result;
    };
    const Case cases[] = {
        {"500 key ESCAPE\n", 0},
        {"500 char abc\n550 key TAB\n600 char abc\n650 key RETURN\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        Store("");
        EXPECT_EQ(Run(std::string("100 key F1\n300 move 14 100\n350 click left\n") + c.ending, {200, 450}), c.result);
        EXPECT_EQ(At(200).viewerCaption, std::string(EngineStrings.helpFile) + " - ヘルプ");
        EXPECT_EQ(At(450).viewerCaption, At(200).viewerCaption);
        EXPECT_EQ(At(450).focusId, kChangeNewEdit);
        EXPECT_EQ(session_.last.viewerCaption, "");
    }
}

TEST_F(ChangePassword, HelpThatCannotOpenSaysSo) {
    Store("");
    // A help file of that name in the Windows directory is found first; it has no topic 9000.
    dir_.write("PETAL.HLP", "@topic 100 Other\r\nnot this one\r\n");
    EXPECT_EQ(Run("100 key F1\n300 key RETURN\n500 key ESCAPE\n", {200, 400}), 0);
    EXPECT_EQ(At(200).boxCaption, EngineStrings.saverName);
    EXPECT_EQ(At(200).boxText, EngineStrings.helpFailed);
    EXPECT_EQ(At(200).viewerCaption, "");
    EXPECT_EQ(At(400).boxCaption, "");
}

}  // namespace
