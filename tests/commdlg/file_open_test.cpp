// The file-open dialog over a drive of real files: what OK does with the
// name typed (a file, a missing file or directory under each flag, a
// directory, patterns), the caller's buffers filled and never written past
// their sizes, a filter entry of several patterns, the drive box, Cancel.
// A timer acts on the dialog as a user would, through its controls.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dos.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/windows.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

namespace dos = layer::dos;

// Works the file-open dialog from inside its own modal loop and checks what it shows and returns.
// A test hands Run a list of steps; Run puts them where Tick finds them and calls GetOpenFileName,
// which comes back only when the dialog ends, while the fixture's timer runs one step a tick. Some
// steps act on controls, others copy the dialog's state into a Look that the test checks
// afterwards. The fixture maps P: and Q: onto a scratch directory and owns the buffers the dialog
// fills.
constexpr char kFilter[] = "Pictures\0*.BMP;*.DIB\0Run length\0*.RLE\0All\0*.*\0";

std::string TextOf(HWND h) {
    char buffer[300] = {};
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
}

// The messages default to a list box's; for a combo box the caller must pass the CB_ pair. An
// error count is negative, so the loop does not start and the result is empty.
std::vector<std::string> Rows(HWND dialog, int id, UINT count = LB_GETCOUNT, UINT text = LB_GETTEXT) {
    std::vector<std::string> rows;
    for (LRESULT i = 0, n = SendDlgItemMessage(dialog, id, count, 0, 0); i < n; ++i) {
        char row[300] = {};
        SendDlgItemMessage(dialog, id, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
        rows.push_back(row);
    }
    return rows;
}

// The top-level dialog with the file list, and a message box over it.
HWND FileOpen() {
    // Known by its file list and not by its caption, which the caller of the dialog chooses.
    for (HWND h : layer::user::WindowManager::current().topLevels())
        if (GetDlgItem(h, kOpenFiles)) return h;
    return 0;
}
HWND BoxOver(HWND dialog) {
    // For a top-level popup GetParent gives the owner, so this finds a window of the dialog class
    // that the file dialog owns.
    for (HWND h : layer::user::WindowManager::current().topLevels())
        if (GetParent(h) == dialog && layer::user::FindWindow(h)->cls->name == "#32770") return h;
    return 0;
}
std::string BoxText(HWND box) {
    std::string text;
    // Only static controls are read, which keeps the button's caption out of the text compared.
    for (HWND c : layer::user::FindWindow(box)->children)
        if (layer::user::FindWindow(c)->cls->name == "static") text += TextOf(c);
    return text;
}

// What the dialog showed at one moment.
struct Look {
    std::string caption, name, directory;
    std::vector<std::string> files, directories, types, drives;
    // -1 is also what CB_GETCURSEL gives when nothing is selected, so tests check for 0 or more
    // before using these as an index.
    int type = -1, drive = -1;
    bool readOnlyShown = false;
    std::string box;  // a message box's text
};

// Everything is copied out of the controls, so a Look stays good after the dialog is gone.
Look LookAt(HWND dialog) {
    Look l;
    l.caption = TextOf(dialog);
    l.name = TextOf(GetDlgItem(dialog, kOpenFileName));
    l.directory = TextOf(GetDlgItem(dialog, kOpenDirectory));
    l.files = Rows(dialog, kOpenFiles);
    l.directories = Rows(dialog, kOpenDirectories);
    l.types = Rows(dialog, kOpenTypes, CB_GETCOUNT, CB_GETLBTEXT);
    l.drives = Rows(dialog, kOpenDrives, CB_GETCOUNT, CB_GETLBTEXT);
    l.type = static_cast<int>(SendDlgItemMessage(dialog, kOpenTypes, CB_GETCURSEL, 0, 0));
    l.drive = static_cast<int>(SendDlgItemMessage(dialog, kOpenDrives, CB_GETCURSEL, 0, 0));
    l.readOnlyShown = IsWindowVisible(GetDlgItem(dialog, kOpenReadOnly)) != 0;
    // Without a message box the text stays empty, which tests compare against to say that none was
    // up.
    if (HWND box = BoxOver(dialog)) l.box = BoxText(box);
    return l;
}

// Steps run one a tick on the open dialog; each may look at it.
using Step = std::function<void(HWND dialog)>;
// The timer callback has no argument for data of the test's own, so the steps reach it through
// these two. g_steps points at Run's own vector and is null outside a run.
std::vector<Step>* g_steps = nullptr;
size_t g_next = 0;

// Ticks keep coming while a message box is up, since the box runs a message loop too; that is how
// CloseBox gets its turn. g_next moves on before the step is called, so a tick arriving inside a
// step would take the next one and not repeat it.
void Tick(HWND, UINT, UINT, DWORD) {
    HWND dialog = FileOpen();
    if (!dialog || !g_steps || g_next >= g_steps->size()) return;
    (*g_steps)[g_next++](dialog);
}

// The name is captured by value because the step runs long after the argument has gone.
Step Type(const std::string& name) {
    return [name](HWND d) { SetDlgItemText(d, kOpenFileName, name.c_str()); };
}
Step Press(int id) {
    // Posted and not sent: OK may open a message box, and a sent message would hold this step
    // inside the box's loop until it closed. The high word 0 is BN_CLICKED.
    return [id](HWND d) { PostMessage(d, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(d, id), 0)); };
}
// A combo box's choice, as the user makes it.
Step Choose(int box, int row) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice brings is
    // posted by hand.
    return [box, row](HWND d) {
        SendDlgItemMessage(d, box, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        PostMessage(d, WM_COMMAND, static_cast<WPARAM>(box), MAKELPARAM(GetDlgItem(d, box), CBN_SELCHANGE));
    };
}
// The row is looked up when the step runs, as a drive's place depends on the letters mapped. A
// text that is not there leaves the box alone.
Step ChooseRow(int box, const std::string& text) {
    return [box, text](HWND d) {
        std::vector<std::string> rows = Rows(d, box, CB_GETCOUNT, CB_GETLBTEXT);
        auto at = std::find(rows.begin(), rows.end(), text);
        if (at != rows.end()) Choose(box, static_cast<int>(at - rows.begin()))(d);
    };
}
// The search from -1 starts at the top and takes the first row that begins with the text, in any
// case. The step keeps only the pointer, so row must outlive it, as a literal does.
Step DoubleClick(int list, const char* row) {
    return [list, row](HWND d) {
        SendDlgItemMessage(d, list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
        PostMessage(d, WM_COMMAND, static_cast<WPARAM>(list), MAKELPARAM(GetDlgItem(d, list), LBN_DBLCLK));
    };
}
// Does nothing when no box is up, so it may stand in a list of steps whether or not a refusal
// comes.
Step CloseBox() {
    return [](HWND d) {
        if (HWND box = BoxOver(d)) PostMessage(box, WM_COMMAND, IDOK, 0);
    };
}

class FileOpenDialog : public UserTest {
protected:
    void SetUp() override {
        // Two bytes will do as content, since the tests go by names alone.
        for (const char* name :
             {"PICS/A.BMP", "PICS/B.DIB", "PICS/C.RLE", "PICS/README.TXT", "PICS/SUB/D.BMP", "OTHER/E.BMP"}) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << "BM";
        }
        // Q: lies inside P:, so one file is both P:\OTHER\E.BMP and Q:\E.BMP.
        dos::SetDrive('P', dir_.path().string());
        dos::SetDrive('Q', (dir_ / "OTHER").string());
        // The order counts: the last call leaves P: as the current drive, where the dialog opens,
        // while Q: keeps its root as its own current directory.
        dos::SetCurrentDirectory("Q:\\");
        dos::SetCurrentDirectory("P:\\PICS");
        Start();
        owner_ = MakeParent(0, 0, 100, 100);
        // A timer without a window: the message loop that happens to run, the dialog's or a
        // message box's, dispatches it to Tick.
        timer_ = SetTimer(0, 0, 20, Tick);
    }
    void TearDown() override {
        // Stopped first, so that it does not run on while the base fixture tears down.
        KillTimer(0, timer_);
        UserTest::TearDown();
    }

    // Runs GetOpenFileName with the steps; a last Cancel ends a dialog the
    // steps left open.
    BOOL Run(OPENFILENAME& ofn, std::vector<Step> steps) {
        // If the steps have already closed the dialog, this one is not run, because Tick finds no
        // dialog to give it.
        steps.push_back(Press(IDCANCEL));
        g_steps = &steps;
        g_next = 0;
        BOOL chosen = GetOpenFileName(&ofn);
        // The timer goes on after the run and steps is about to be destroyed, so Tick must not
        // find it again.
        g_steps = nullptr;
        return chosen;
    }

    // The structure is a copy, but its pointers lead to the fixture's buffers, so all structures
    // made here share file_ and title_ and whatever an earlier run left in them.
    OPENFILENAME Ofn(DWORD flags) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner_;
        ofn.lpstrFilter = kFilter;
        // Counts from 1, unlike the rows of the type box: 1 here is row 0, Pictures.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.lpstrTitle = "ビットマップ変更";
        ofn.Flags = flags;
        return ofn;
    }

    petal_test::ScratchDir dir_;
    HWND owner_ = 0;
    UINT timer_ = 0;
    // Gives the dialog its first name as well as taking its answer, so tests that run several
    // dialogs empty it before each.
    char file_[256] = "";
    char title_[256] = "";
};

// The one step only looks, so it is the Cancel added by Run that ends the dialog and makes the
// result FALSE.
TEST_F(FileOpenDialog, OpensOnTheCurrentDirectoryWithTheFirstTypesFiles) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    Look look;
    EXPECT_FALSE(Run(ofn, {[&](HWND d) { look = LookAt(d); }}));
    EXPECT_EQ(look.caption, "ビットマップ変更");
    EXPECT_EQ(look.name, "*.BMP;*.DIB");
    EXPECT_EQ(look.directory, "p:\\pics");
    // Both patterns of the entry find their files.
    EXPECT_EQ(look.files, (std::vector<std::string>{"A.BMP", "B.DIB"}));
    EXPECT_EQ(look.directories, (std::vector<std::string>{"[..]", "[SUB]"}));
    EXPECT_EQ(look.types, (std::vector<std::string>{"Pictures", "Run length", "All"}));
    EXPECT_EQ(look.type, 0);
    // Stops the test before a -1 could be cast to a huge index.
    ASSERT_GE(look.drive, 0);
    EXPECT_EQ(look.drives[static_cast<size_t>(look.drive)], "p:");
    EXPECT_FALSE(look.readOnlyShown);
    // Cancel: nothing chosen, nothing written, no error.
    EXPECT_STREQ(file_, "");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileOpenDialog, OkTakesAFileOrRefusesWhatTheFlagsForbid) {
    constexpr DWORD kMust = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    constexpr const char* kNoFile = "ファイルが見つかりません。\nファイル名を確認してください。";
    constexpr const char* kNoPath = "パスが正しくありません。\nパスを確認してください。";
    struct Case {
        const char* typed;
        DWORD flags;
        BOOL chosen;
        const char* file;  // what the caller's buffer holds afterwards
        const char* title;
        const char* box;  // the refusal said, or ""
    };
    // Relative names start from P:\PICS, and only the parts that exist change their spelling:
    // sub\new.bmp gives P:\PICS\SUB\new.bmp. A missing file is refused under OFN_FILEMUSTEXIST, a
    // missing directory under OFN_PATHMUSTEXIST, and with no flags both pass. SetUp maps no R:, so
    // a name there is refused as a path.
    const Case cases[] = {
        {"A.BMP", kMust, TRUE, "P:\\PICS\\A.BMP", "A.BMP", ""},
        // Names that are there come back as the lists show them.
        {"  sub\\d.bmp ", kMust, TRUE, "P:\\PICS\\SUB\\D.BMP", "D.BMP", ""},
        {"p:\\pics\\a.bmp", kMust, TRUE, "P:\\PICS\\A.BMP", "A.BMP", ""},
        {"Q:\\E.BMP", kMust, TRUE, "Q:\\E.BMP", "E.BMP", ""},
        {"MISSING.BMP", kMust, FALSE, "", "", kNoFile},
        {"MISSING.BMP", OFN_PATHMUSTEXIST, TRUE, "P:\\PICS\\MISSING.BMP", "MISSING.BMP", ""},
        {"NOWHERE\\A.BMP", OFN_PATHMUSTEXIST, FALSE, "", "", kNoPath},
        {"NOWHERE\\A.BMP", kMust, FALSE, "", "", kNoPath},
        {"NOWHERE\\A.BMP", 0, TRUE, "P:\\PICS\\NOWHERE\\A.BMP", "A.BMP", ""},
        {"sub\\new.bmp", OFN_PATHMUSTEXIST, TRUE, "P:\\PICS\\SUB\\new.bmp", "new.bmp", ""},
        {"R:\\A.BMP", kMust, FALSE, "", "", kNoPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share the current directory and the buffers, so both are put back; otherwise
        // one case's answer would be the next one's first name.
        dos::SetCurrentDirectory("P:\\PICS");
        file_[0] = title_[0] = '\0';
        OPENFILENAME ofn = Ofn(c.flags);
        Look refused;
        // When OK succeeds the dialog is gone, so the last two steps are not run and refused.box
        // stays empty. When it refuses, the look catches the message, CloseBox dismisses it and
        // the added Cancel ends the dialog.
        BOOL chosen = Run(ofn, {Type(c.typed), Press(IDOK), [&](HWND d) { refused = LookAt(d); }, CloseBox()});
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_STREQ(file_, c.file);
        EXPECT_STREQ(title_, c.title);
        EXPECT_EQ(refused.box, c.box);
        if (chosen) {
            // Both offsets count from the start of the path: in P:\PICS\A.BMP the name is at 8 and
            // the extension, after the dot, at 10.
            EXPECT_EQ(file_ + ofn.nFileOffset, std::string(c.title));
            std::string title = c.title;
            EXPECT_EQ(std::string(file_ + ofn.nFileExtension), title.substr(title.find('.') + 1));
        }
    }
}

TEST_F(FileOpenDialog, DirectoriesPatternsTypesAndDrivesChangeWhatIsListed) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    std::map<std::string, Look> looks;
    // Makes a step that files what it sees under the given name.
    auto look = [&](const char* name) { return [&looks, name](HWND d) { looks[name] = LookAt(d); }; };
    // Each look follows from the state left by the steps before it. The typed SUB is entered, not
    // chosen, and the name box returns to the *.* of type 2; from there ..\*.DIB leads back up to
    // PICS. Type 0 is chosen before the drive, so that Q: is listed with the picture patterns.
    BOOL chosen = Run(
        ofn, {DoubleClick(kOpenDirectories, "[SUB]"), look("sub"), DoubleClick(kOpenDirectories, "[..]"),
              Type("*.rle; *.TXT"), Press(IDOK), look("typed"), Choose(kOpenTypes, 2), look("all"), Type("SUB"),
              Press(IDOK), look("typed directory"), Type("..\\*.DIB"), Press(IDOK), look("pattern with its directory"),
              Choose(kOpenTypes, 0), ChooseRow(kOpenDrives, "q:"), look("drive"), DoubleClick(kOpenFiles, "E.BMP")});
    // A look that was not taken comes back from the map as an empty Look, so its checks fail
    // without a crash.
    EXPECT_EQ(looks["sub"].directory, "p:\\pics\\sub");
    EXPECT_EQ(looks["sub"].files, std::vector<std::string>{"D.BMP"});
    EXPECT_EQ(looks["typed"].directory, "p:\\pics");
    EXPECT_EQ(looks["typed"].files, (std::vector<std::string>{"C.RLE", "README.TXT"}));
    EXPECT_EQ(looks["typed"].name, "*.rle; *.TXT");
    EXPECT_EQ(looks["all"].files, (std::vector<std::string>{"A.BMP", "B.DIB", "C.RLE", "README.TXT"}));
    EXPECT_EQ(looks["all"].name, "*.*");
    EXPECT_EQ(looks["typed directory"].directory, "p:\\pics\\sub");
    EXPECT_EQ(looks["typed directory"].name, "*.*");
    EXPECT_EQ(looks["pattern with its directory"].directory, "p:\\pics");
    EXPECT_EQ(looks["pattern with its directory"].files, std::vector<std::string>{"B.DIB"});
    // Every mapped letter, in order; another drive lists its current directory.
    const Look& drive = looks["drive"];
    // Strictly less, so a letter listed twice fails as well.
    for (size_t i = 1; i < drive.drives.size(); ++i) EXPECT_LT(drive.drives[i - 1], drive.drives[i]);
    ASSERT_GE(drive.drive, 0);
    EXPECT_EQ(drive.drives[static_cast<size_t>(drive.drive)], "q:");
    EXPECT_EQ(drive.directory, "q:\\");
    EXPECT_EQ(drive.files, std::vector<std::string>{"E.BMP"});
    // A double click on a file chooses it.
    EXPECT_TRUE(chosen);
    EXPECT_STREQ(file_, "Q:\\E.BMP");
}

// Enter goes into the directory chosen in the directory list, as a double
// click does; elsewhere it is OK.
TEST_F(FileOpenDialog, EnterInTheDirectoryListGoesIntoTheDirectory) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    // The key is posted to the list that has the focus, so that it passes through the dialog's
    // message loop, where Enter gets its meaning; a sent one would go straight to the list. A null
    // row leaves the selection alone, as in the last step, where Enter takes the name typed.
    auto enterIn = [](int id, const char* row) {
        return [id, row](HWND d) {
            HWND list = GetDlgItem(d, id);
            SetFocus(list);
            if (row) SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
            PostMessage(list, WM_KEYDOWN, VK_RETURN, 0);
        };
    };
    Look sub, up;
    BOOL chosen = Run(
        ofn, {enterIn(kOpenDirectories, "[SUB]"), [&](HWND d) { sub = LookAt(d); }, enterIn(kOpenDirectories, "[..]"),
              [&](HWND d) { up = LookAt(d); }, Type("B.DIB"), enterIn(kOpenFiles, nullptr)});
    EXPECT_EQ(sub.directory, "p:\\pics\\sub");
    EXPECT_EQ(sub.files, std::vector<std::string>{"D.BMP"});
    EXPECT_EQ(up.directory, "p:\\pics");
    EXPECT_TRUE(chosen);
    EXPECT_STREQ(file_, "P:\\PICS\\B.DIB");
}

// A drive whose directory went away after the box was filled: the dialog
// says so and stays where it was, the drive box back on its drive.
TEST_F(FileOpenDialog, ADriveThatCannotBeReadIsSaidAndChangesNothing) {
    std::filesystem::create_directories(dir_ / "GONE");
    dos::SetDrive('R', (dir_ / "GONE").string());
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    Look said, after;
    // The first step runs with the drive box already filled, so r: is still there to choose once
    // its directory is gone. One look is taken with the message up and one after it is closed.
    EXPECT_FALSE(Run(ofn, {[this](HWND) { std::filesystem::remove_all(dir_ / "GONE"); }, ChooseRow(kOpenDrives, "r:"),
                           [&](HWND d) { said = LookAt(d); }, CloseBox(), [&](HWND d) { after = LookAt(d); }}));
    EXPECT_EQ(said.box, "ドライブの準備ができていません。");
    EXPECT_EQ(after.box, "");
    EXPECT_EQ(after.directory, "p:\\pics");
    EXPECT_EQ(after.files, (std::vector<std::string>{"A.BMP", "B.DIB"}));
    ASSERT_GE(after.drive, 0);
    EXPECT_EQ(after.drives[static_cast<size_t>(after.drive)], "p:");
}

TEST_F(FileOpenDialog, TheCallersBuffersAreFilledAndNeverWrittenPast) {
    struct Case {
        const char* name;
        DWORD maxFile, maxTitle;
        BOOL chosen;
        DWORD error;
        // Built with explicit lengths, so that NULs and the bytes behind them are compared too.
        // With maxTitle 3, A.BMP comes back as A. and a NUL, with three '#' untouched.
        std::string file, title;  // the bytes in reach of the call
    };
    // "P:\PICS\A.BMP" takes 14 bytes, "A.BMP" 6.
    const Case cases[] = {
        {"room to spare", 256, 256, TRUE, 0, std::string("P:\\PICS\\A.BMP\0", 14), std::string("A.BMP\0", 6)},
        {"exactly enough", 14, 6, TRUE, 0, std::string("P:\\PICS\\A.BMP\0", 14), std::string("A.BMP\0", 6)},
        // The path is not cut: the first word tells the size needed.
        {"file buffer a byte short", 13, 6, FALSE, FNERR_BUFFERTOOSMALL, std::string("\x0E\0########", 10),
         std::string("######", 6)},
        {"title cut", 14, 3, TRUE, 0, std::string("P:\\PICS\\A.BMP\0", 14), std::string("A.\0###", 6)},
        {"no title buffer", 14, 0, TRUE, 0, std::string("P:\\PICS\\A.BMP\0", 14), std::string("######", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dos::SetCurrentDirectory("P:\\PICS");
        // Filled with '#' so that a byte written past the given size shows. The first byte of
        // file_ must still be NUL, because the dialog reads a first name from there.
        std::memset(file_, '#', sizeof file_);
        std::memset(title_, '#', sizeof title_);
        file_[0] = '\0';
        OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
        ofn.nMaxFile = c.maxFile;
        ofn.nMaxFileTitle = c.maxTitle;
        if (c.maxTitle == 0) ofn.lpstrFileTitle = nullptr;
        EXPECT_EQ(Run(ofn, {Type("A.BMP"), Press(IDOK)}), c.chosen);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        // In the case a byte short, the first two bytes are 0E 00, the needed 14 as a
        // little-endian word, and the eight '#' after them show that no part of the path was
        // copied there.
        EXPECT_EQ(std::string(file_, c.file.size()), c.file);
        EXPECT_EQ(std::string(title_, c.title.size()), c.title);
    }
}

// These calls do not go through Run, so no steps are set and nothing would press Cancel: a dialog
// that did open would keep the test waiting.
TEST_F(FileOpenDialog, AStructureOfAnotherSizeOrWithoutAFileBufferIsRefusedUnshown) {
    OPENFILENAME wrongSize = Ofn(0);
    wrongSize.lStructSize = 72;
    EXPECT_FALSE(GetOpenFileName(&wrongSize));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    OPENFILENAME noFile = Ofn(0);
    noFile.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileName(&noFile));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_FALSE(GetOpenFileName(nullptr));
    EXPECT_EQ(FileOpen(), HWND{0});
}

TEST_F(FileOpenDialog, TheReadOnlyBoxShowsUnlessHiddenAndItsStateIsReturned) {
    // OFN_HIDEREADONLY is left out, which is what makes the box visible.
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST);
    Look look;
    ASSERT_TRUE(Run(ofn, {[&](HWND d) { look = LookAt(d); }, [](HWND d) { CheckDlgButton(d, kOpenReadOnly, 1); },
                          Type("A.BMP"), Press(IDOK)}));
    EXPECT_TRUE(look.readOnlyShown);
    // The state comes back in the caller's own structure, so Flags is read after the call.
    EXPECT_TRUE(ofn.Flags & OFN_READONLY);
}

TEST_F(FileOpenDialog, ItsTextsFitTheirControls) {
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST);
    // Starts with a text that cannot pass, so the test fails if the step is not run. With the
    // read-only box not hidden, its text is on show too.
    std::vector<std::string> cut = {"not shown"};
    EXPECT_FALSE(Run(ofn, {[&](HWND d) { cut = petal_test::TextsThatDoNotFit(d); }}));
    EXPECT_EQ(cut, std::vector<std::string>{});
}

}  // namespace
}  // namespace user_test
