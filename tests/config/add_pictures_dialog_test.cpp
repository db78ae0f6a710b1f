// The add-pictures dialog and the change of a picture's file, run in the
// process on the headless host through the program's own entry: the main
// dialog opens the picture list, whose "追加(&A)" and "変更(&C)" open the
// dialogs under test. Drives C:, D: (labelled) and E: are scratch
// directories that a mount table fixture makes fixed disks; a script of
// clicks and keys drives the dialogs, and a timer looks at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/picture_list.h"
#include "platform/accounting.h"
#include "platform/commdlg/commdlg.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/config/configure_session.h"
#include "tests/support/sim.h"

namespace {

namespace dos = layer::dos;

// A directory whose full path takes 119 bytes: "A.BMP" fits an entry's
// 127, "LONGNAME.BMP" does not.
const std::string kDeep =
    "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/"
    "ABCDEFGH/ABCDEFGH/ABCDEFGH";
// The directory is 116 bytes (thirteen names of 8 and twelve separators), so with "D:\" in front
// it takes 119. Adding "\A.BMP" gives 125 and adding "\LONGNAME.BMP" gives 132, one on each side
// of the 127 limit.
std::string DeepDos() {
    std::string path = "D:\\" + kDeep;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
constexpr const char* kTooLong = "ファイル名が長すぎるため、このビットマップは使えません。";

using config_test::Centres;
using config_test::kEffectNames;
using config_test::MainDialog;
using config_test::PictureList;
using config_test::TextOf;
using config_test::TopDialog;

HWND AddDialog() {
    return TopDialog([](HWND h) { return GetDlgItem(h, kAddFiles) != 0; });
}
HWND FileOpen() {
    return TopDialog([](HWND h) { return GetDlgItem(h, kOpenFiles) != 0; });
}
// A message box over one of the dialogs.
HWND Box() {
    return TopDialog([](HWND h) {
        return GetParent(h) != 0 && !GetDlgItem(h, kPicturesList) && !GetDlgItem(h, kAddFiles) &&
               !GetDlgItem(h, kOpenFiles) && !GetDlgItem(h, kConfigurePictureList);
    });
}
std::string BoxText() {
    HWND box = Box();
    return box ? config_test::LabelTexts(box) : "";
}

// Serves list boxes and combo boxes alike, since both answer a count message and a get-text
// message of the same shape. The count is asked for once, before the loop, and an error count of
// -1 yields no rows. A row's text with its terminator has to fit the 300 bytes of the buffer.
std::vector<std::string> Rows(HWND dialog, int id, UINT count, UINT get) {
    std::vector<std::string> rows;
    for (LRESULT i = 0, n = SendDlgItemMessage(dialog, id, count, 0, 0); i < n; ++i) {
        char row[300] = {};
        SendDlgItemMessage(dialog, id, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
        rows.push_back(row);
    }
    return rows;
}
std::vector<std::string> ListRows(HWND dialog, int id) { return Rows(dialog, id, LB_GETCOUNT, LB_GETTEXT); }
std::vector<std::string> BoxRows(HWND dialog, int id) { return Rows(dialog, id, CB_GETCOUNT, CB_GETLBTEXT); }

// The defaulted comparison lets whole vectors of rows be compared in one expectation, and the
// stream operator below makes a mismatch print as "path,effect".
struct Row {
    std::string path;
    EffectId effect;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& r) { return out << r.path << "," << r.effect; }

// What the dialogs looked like at one moment.
struct Look {
    bool shown = false;  // the add-pictures dialog
    std::string caption, directory;
    bool directoryOneLine = false;  // nothing drawn in the directory static below its first line
    std::vector<std::string> files, directories, drives, types, effects;
    int drive = -1, type = -1, effect = -1;
    int directoryRow = -1, fileCaret = -1;  // the selected directory, the file list's caret
    long selectedFiles = 0;
    bool all = false;
    std::vector<Row> pictures;  // the picture list's rows
    bool addEnabled = false;
    int focusId = 0;  // the picture list's control with the focus
    bool fileOpenShown = false;
    std::string fileOpenCaption;
    std::vector<std::string> fileOpenFiles, fileOpenTypes;
    std::string fileOpenName;
    bool fileOpenReadOnlyShown = false;
    RECT fileOpenRect{};
    std::string box;
    std::vector<std::string> windows;  // the captions of the visible top-level windows
};

Look LookNow() {
    Look l;
    if (HWND list = PictureList()) {
        HWND rows = GetDlgItem(list, kPicturesList);
        for (LRESULT i = 0, n = SendMessage(rows, LB_GETCOUNT, 0, 0); i < n; ++i) {
            auto* e =
                reinterpret_cast<const PictureEntry*>(SendMessage(rows, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            l.pictures.push_back({e->path, e->effect});
        }
        l.addEnabled = IsWindowEnabled(GetDlgItem(list, kPicturesAdd)) != 0;
        if (GetFocus() && GetParent(GetFocus()) == list) l.focusId = GetDlgCtrlID(GetFocus());
    }
    if (HWND d = AddDialog()) {
        l.shown = true;
        l.caption = TextOf(d);
        HWND line = GetDlgItem(d, kAddDirectory);
        l.directory = TextOf(line);
        RECT r;
        GetClientRect(line, &r);
        std::vector<COLORREF> pixels = petal_test::Pixels(line);
        l.directoryOneLine =
            std::all_of(pixels.begin() + 16 * r.right, pixels.end(), [&](COLORREF p) { return p == pixels.back(); });
        l.files = ListRows(d, kAddFiles);
        l.directories = ListRows(d, kAddDirectories);
        l.drives = BoxRows(d, kAddDrives);
        l.types = BoxRows(d, kAddFileType);
        l.effects = BoxRows(d, kAddEffect);
        l.drive = static_cast<int>(SendDlgItemMessage(d, kAddDrives, CB_GETCURSEL, 0, 0));
        l.type = static_cast<int>(SendDlgItemMessage(d, kAddFileType, CB_GETCURSEL, 0, 0));
        l.effect = static_cast<int>(SendDlgItemMessage(d, kAddEffect, CB_GETCURSEL, 0, 0));
        l.directoryRow = static_cast<int>(SendDlgItemMessage(d, kAddDirectories, LB_GETCURSEL, 0, 0));
        l.fileCaret = static_cast<int>(SendDlgItemMessage(d, kAddFiles, LB_GETCURSEL, 0, 0));
        l.selectedFiles = static_cast<long>(SendDlgItemMessage(d, kAddFiles, LB_GETSELCOUNT, 0, 0));
        l.all = IsDlgButtonChecked(d, kAddSelectAll) != 0;
    }
    if (HWND f = FileOpen()) {
        l.fileOpenShown = true;
        l.fileOpenCaption = TextOf(f);
        l.fileOpenFiles = ListRows(f, kOpenFiles);
        l.fileOpenTypes = BoxRows(f, kOpenTypes);
        l.fileOpenName = TextOf(GetDlgItem(f, kOpenFileName));
        l.fileOpenReadOnlyShown = IsWindowVisible(GetDlgItem(f, kOpenReadOnly)) != 0;
        GetWindowRect(f, &l.fileOpenRect);
    }
    l.box = BoxText();
    for (HWND h : config_test::TopLevels())
        if (IsWindowVisible(h)) l.windows.push_back(TextOf(h));
    return l;
}

// Where things are on the screen: the dialogs always open at the same place.
struct Layout {
    std::map<int, POINT> main, pictures, add;
    std::vector<POINT> directoryRows, fileRows;  // the centres of the first rows of lists 185 and 181
};

// Assumes rows 16 pixels high, so the centres lie at y = 8, 24, 40 and 56 in the list, then
// converted to screen coordinates. Four points are returned however many rows the list has, so a
// click on one of them may land on empty space.
std::vector<POINT> RowCentres(HWND list) {
    std::vector<POINT> rows;
    RECT r;
    GetClientRect(list, &r);
    for (int i = 0; i < 4; ++i) {
        POINT p{static_cast<int16_t>(r.right / 2), static_cast<int16_t>(16 * i + 8)};
        ClientToScreen(list, &p);
        rows.push_back(p);
    }
    return rows;
}

std::string Pictures(int n) {
    std::string ini = "[Screen Saver.ペタリナ]\r\n総数=" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i)
        ini += "組み合わせ" + std::to_string(i) + "=D:\\OLD\\P" + std::to_string(i) + ".BMP," +
               kEffectNames[(i - 1) % 5] + "\r\n";
    return ini;
}
std::vector<Row> OldRows(int n) {
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({"D:\\OLD\\P" + std::to_string(i) + ".BMP", static_cast<EffectId>(301 + (i - 1) % 5)});
    return rows;
}

class AddPicturesDialog : public config_test::ConfigureTest<Look, LookNow> {
protected:
    void SetUp() override {
        for (const char* name : {"d/PICS/A.BMP", "d/PICS/B.BMP", "d/PICS/c.bmp", "d/PICS/D.DIB", "d/PICS/NOTE.TXT",
                                 "d/PICS/SUB/S.BMP", "d/ROOT.BMP", "e/E1.BMP", "c/C1.BMP"}) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            dir_.write(name, "BM");
        }
        // One local file system: every drive a fixed disk, labelled only by the map.
        dir_.write("mountinfo", "30 1 0:30 / / rw - ext4 /dev/petal-none rw\n");
        dos::SetHostFactSources({(dir_ / "mountinfo").string(), (dir_ / "sys").string(), (dir_ / "labels").string()});
        petal_test::DriveMap::UnmapAll();
        dos::SetDrive('C', (dir_ / "c").string());
        dos::SetDrive('D', (dir_ / "d").string(), "Pictures");
        dos::SetDrive('E', (dir_ / "e").string());
        dos::SetCurrentDirectory("E:\\");
        dos::SetCurrentDirectory("D:\\PICS");
    }

    // A picture of one colour.
    void givenPicture(const std::string& name, uint32_t colour) {
        dir_.write(name, petal_test::Bmp24(64, 48, [colour](int, int) { return colour; }));
    }

    static std::string DoubleClick(uint64_t t, POINT p) { return Click(t, p) + At(t + 60, "click left"); }
    // The picture list opens at 100 (it shows 50 ms later), the add-pictures
    // dialog over it at 300.
    static std::string OpenAdd() {
        return Click(100, Where().main.at(kConfigurePictureList)) + Click(300, Where().pictures.at(kPicturesAdd));
    }
    // OK in the add-pictures dialog at t, then Escape closes the picture
    // list and the main dialog.
    static std::string OkAndClose(uint64_t t) {
        return Click(t, Where().add.at(IDOK)) + At(t + 400, "key ESCAPE") + At(t + 500, "key ESCAPE");
    }
    static std::string CancelAll(uint64_t t) {
        return At(t, "key ESCAPE") + At(t + 100, "key ESCAPE") + At(t + 200, "key ESCAPE");
    }

    static const Layout& Where() {
        static const Layout layout = [] {
            Layout l;
            RunAside("", {
                             {50, [] { PostMessage(MainDialog(), WM_COMMAND, kConfigurePictureList, 0); }},
                             {100,
                              [&l] {
                                  l.main = Centres(MainDialog());
                                  l.pictures = Centres(PictureList());
                                  PostMessage(PictureList(), WM_COMMAND, kPicturesAdd, 0);
                              }},
                             {150,
                              [&l] {
                                  l.add = Centres(AddDialog());
                                  l.directoryRows = RowCentres(GetDlgItem(AddDialog(), kAddDirectories));
                                  l.fileRows = RowCentres(GetDlgItem(AddDialog(), kAddFiles));
                                  PostMessage(AddDialog(), WM_COMMAND, IDCANCEL, 0);
                              }},
                             {200, [] { PostMessage(PictureList(), WM_COMMAND, IDCANCEL, 0); }},
                             {250, [] { PostMessage(MainDialog(), WM_COMMAND, IDCANCEL, 0); }},
                         });
            return l;
        }();
        return layout;
    }
    static POINT Add(int id) { return Where().add.at(id); }
};

TEST_F(AddPicturesDialog, OpensOnTheCurrentDirectoryWithItsBitmapFiles) {
    struct Case {
        const char* current;
        std::string directory;
        std::vector<std::string> files, directories;
        int drive;
    };
    const Case cases[] = {
        {"D:\\PICS", "d:\\pics", {"A.BMP", "B.BMP", "C.BMP"}, {"[..]", "[SUB]"}, 1},
        {"E:\\", "e:\\", {"E1.BMP"}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        givenIni("");
        dos::SetCurrentDirectory(c.current);
        Run(OpenAdd() + CancelAll(600), {500});
        const Look& l = At(500);
        ASSERT_TRUE(l.shown);
        EXPECT_EQ(l.caption, "ビットマップ追加");
        EXPECT_EQ(l.directory, c.directory);
        EXPECT_EQ(l.files, c.files);
        EXPECT_EQ(l.directories, c.directories);
        EXPECT_EQ(l.types, (std::vector<std::string>{"Bitmap Files(*.BMP)", "DIB Files(*.DIB)", "RLE Files(*.RLE)",
                                                     "Photo Files(*.JPG;*.JPEG;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF)",
                                                     "All Files(*.*)"}));
        EXPECT_EQ(l.type, 0);
        EXPECT_EQ(l.effects, (std::vector<std::string>{"おまかせモード", kEffectNames[0], kEffectNames[1],
                                                       kEffectNames[2], kEffectNames[3], kEffectNames[4]}));
        EXPECT_EQ(l.effect, 0);
        // Every drive in letter order; a label only where one was given.
        EXPECT_EQ(l.drives, (std::vector<std::string>{"c: ", "d: pictures", "e: ", "w: "}));
        EXPECT_EQ(l.drive, c.drive);
        EXPECT_FALSE(l.all);
        EXPECT_EQ(l.selectedFiles, 0);
    }
}

TEST_F(AddPicturesDialog, DirectoriesDrivesAndTypesListWhereTheUserGoes) {
    givenIni("");
    const std::vector<POINT>& dirs = Where().directoryRows;
    // A single click on [SUB] does nothing; a double click enters it. Alt+V
    // and Down take the next drive; Alt+T and Down the DIB files; each
    // change unchecks "すべて選択(&A)".
    Run(OpenAdd() + Click(500, dirs[1]) + Click(800, Add(kAddSelectAll)) + DoubleClick(1000, dirs[1]) +
            Click(1300, Add(kAddSelectAll)) + At(1400, "key ALT+V") + At(1450, "key DOWN") +
            Click(1700, Add(kAddSelectAll)) + DoubleClick(1800, dirs[0]) + At(2000, "key ALT+V") + At(2050, "key UP") +
            At(2300, "key ALT+T") + At(2350, "key DOWN") + CancelAll(2600),
        {700, 900, 1200, 1350, 1600, 1900, 2200, 2500});
    EXPECT_EQ(At(700).directory, "d:\\pics");
    EXPECT_EQ(At(900).selectedFiles, 3);
    EXPECT_EQ(At(1200).directory, "d:\\pics\\sub");
    EXPECT_EQ(At(1200).files, std::vector<std::string>{"S.BMP"});
    EXPECT_EQ(At(1200).directories, std::vector<std::string>{"[..]"});
    EXPECT_FALSE(At(1200).all);
    EXPECT_EQ(At(1200).selectedFiles, 0);
    EXPECT_TRUE(At(1350).all);
    EXPECT_EQ(At(1600).drive, 2);
    EXPECT_EQ(At(1600).directory, "e:\\");
    EXPECT_EQ(At(1600).files, std::vector<std::string>{"E1.BMP"});
    EXPECT_FALSE(At(1600).all);
    // E:\ has no [..]: the double click on an empty list changes nothing.
    EXPECT_EQ(At(1900).directory, "e:\\");
    // D: kept its own current directory.
    EXPECT_EQ(At(2200).directory, "d:\\pics\\sub");
    EXPECT_EQ(At(2500).type, 1);
    EXPECT_EQ(At(2500).files, std::vector<std::string>{});
    EXPECT_EQ(At(2500).directory, "d:\\pics\\sub");
}

TEST_F(AddPicturesDialog, ATypedLetterMovesEachListToTheNextRowBeginningWithIt) {
    givenIni("");
    for (const char* name : {"d/PICS/SEA", "d/PICS/SKY"}) std::filesystem::create_directories(dir_ / name);
    // The directories by their names within the brackets: [..], [SEA], [SKY],
    // [SUB]; the files alone, a capital's Shift making no range; the drives.
    Run(OpenAdd() + At(500, "key ALT+D") + At(550, "char s") + At(650, "char s") + At(750, "char S") +
            At(850, "char s") + At(900, "key ALT+F") + At(950, "char b") + At(1050, "keydown SHIFT") +
            At(1060, "char C") + At(1070, "keyup SHIFT") + At(1100, "key ALT+V") + At(1150, "char e") + CancelAll(1400),
        {600, 700, 800, 890, 1000, 1090, 1300});
    EXPECT_EQ(At(600).directoryRow, 1);
    EXPECT_EQ(At(700).directoryRow, 2);
    EXPECT_EQ(At(800).directoryRow, 3);
    EXPECT_EQ(At(890).directoryRow, 1);
    EXPECT_EQ(At(890).directory, "d:\\pics") << "a typed letter entered a directory";
    EXPECT_EQ(At(1000).fileCaret, 1);
    EXPECT_EQ(At(1000).selectedFiles, 1);
    EXPECT_EQ(At(1090).fileCaret, 2);
    EXPECT_EQ(At(1090).selectedFiles, 1);
    EXPECT_EQ(At(1300).drive, 2);
    EXPECT_EQ(At(1300).directory, "e:\\");
}

// The photos' type lists every photo format's files, in either case, each
// once, and nothing else.
TEST_F(AddPicturesDialog, ThePhotosTypeListsEveryPhotoFormat) {
    for (const char* name :
         {"P1.JPG", "p2.jpeg", "P3.PNG", "p4.webp", "P5.HEIC", "p6.heif", "P7.AVIF", "X.BMP", "NOTE.TXT", "JPG.GIF"})
        dir_.write(std::string("d/PHOTOS/") + name, "x");
    givenIni("");
    dos::SetCurrentDirectory("D:\\PHOTOS");
    Run(OpenAdd() + At(500, "key ALT+T") + At(520, "key DOWN") + At(540, "key DOWN") + At(560, "key DOWN") +
            CancelAll(800),
        {700});
    EXPECT_EQ(At(700).type, 3);
    EXPECT_EQ(At(700).files,
              (std::vector<std::string>{"P1.JPG", "p2.jpeg", "P3.PNG", "p4.webp", "P5.HEIC", "p6.heif", "P7.AVIF"}));
}

// A drive that cannot be read when it is chosen leaves the directory and its
// files listed as they were.
TEST_F(AddPicturesDialog, ADriveThatCannotBeReadLeavesTheListsAsTheyWere) {
    givenIni("");
    std::map<uint64_t, std::function<void()>> actions;
    // E: has to be there when the dialog opens, so that it is offered, and gone when Down chooses
    // it at 550. Removing its host directory at 450 falls between the two.
    actions[450] = [this] { std::filesystem::remove_all(dir_ / "e"); };
    Run(OpenAdd() + At(500, "key ALT+V") + At(550, "key DOWN") + CancelAll(800), {700}, actions);
    // The drive box goes back to the drive the lists show.
    EXPECT_EQ(At(700).drive, 1);
    EXPECT_EQ(At(700).directory, "d:\\pics");
    EXPECT_EQ(At(700).files, (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP"}));
    EXPECT_EQ(At(700).box, "");
}

// The help hook takes F1 in the dialog: no help shows, the dialog stays.
TEST_F(AddPicturesDialog, F1DoesNothing) {
    givenIni("");
    Run(OpenAdd() + At(500, "key F1") + CancelAll(800), {450, 700});
    // Without this check, two looks taken with no dialog up would have equal window lists and the
    // comparison below would prove little.
    ASSERT_TRUE(At(450).shown);
    EXPECT_EQ(At(700).windows, At(450).windows);
    EXPECT_TRUE(At(700).shown);
}

TEST_F(AddPicturesDialog, SelectAllSelectsEveryFileAndFollowsTheSelection) {
    givenIni("");
    const std::vector<POINT>& files = Where().fileRows;
    // Clicks with Shift held extend the selection from the first file: A alone at 910, A and B at
    // 1020, then A to C at 1220. The plain click at 1510 leaves B alone. Each shifted click must
    // fall between its keydown and keyup lines.
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + Click(700, Add(kAddSelectAll)) + Click(900, files[0]) +
            At(1000, "keydown SHIFT") + Click(1010, files[1]) + At(1100, "keyup SHIFT") + At(1200, "keydown SHIFT") +
            Click(1210, files[2]) + At(1300, "keyup SHIFT") + Click(1500, files[1]) + CancelAll(1700),
        {600, 800, 1150, 1400, 1600});
    EXPECT_TRUE(At(600).all);
    EXPECT_EQ(At(600).selectedFiles, 3);
    EXPECT_FALSE(At(800).all);
    EXPECT_EQ(At(800).selectedFiles, 0);
    EXPECT_FALSE(At(1150).all);
    EXPECT_EQ(At(1150).selectedFiles, 2);
    // The last file selected by hand checks it; a click on one file alone unchecks it.
    EXPECT_TRUE(At(1400).all);
    EXPECT_EQ(At(1400).selectedFiles, 3);
    EXPECT_FALSE(At(1600).all);
    EXPECT_EQ(At(1600).selectedFiles, 1);
}

TEST_F(AddPicturesDialog, OkAddsTheSelectedFilesWithTheChosenEffect) {
    givenIni(Pictures(2));
    // Alt+E and three Downs choose the third effect name.
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + At(600, "key ALT+E") + At(650, "key DOWN") + At(700, "key DOWN") +
            At(750, "key DOWN") + OkAndClose(900),
        {850, 1100});
    EXPECT_EQ(At(850).effect, 3);
    EXPECT_FALSE(At(1100).shown);
    std::vector<Row> expected = OldRows(2);
    for (const char* name : {"A.BMP", "B.BMP", "C.BMP"}) expected.push_back({std::string("D:\\PICS\\") + name, 303});
    EXPECT_EQ(At(1100).pictures, expected);
}

TEST_F(AddPicturesDialog, AutoModeGivesEffectsThatNeverRepeatTheOneBefore) {
    for (int i = 0; i < 40; ++i) dir_.write("d/MANY/M" + std::to_string(100 + i) + ".BMP", "BM");
    struct Case {
        int listed;       // pictures in the list before
        EffectId before;  // the effect the new run must not start with
    };
    for (const Case& c : {Case{2, 302}, Case{0, 301}, Case{4, 304}}) {
        SCOPED_TRACE(c.listed);
        givenIni(Pictures(c.listed));
        dos::SetCurrentDirectory("D:\\MANY");
        Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + OkAndClose(700), {1000});
        const std::vector<Row>& rows = At(1000).pictures;
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.listed + 40));
        EffectId previous = c.before;
        std::map<EffectId, int> seen;
        for (size_t i = static_cast<size_t>(c.listed); i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].path);
            EXPECT_EQ(rows[i].path, "D:\\MANY\\M" + std::to_string(100 + i - static_cast<size_t>(c.listed)) + ".BMP");
            EXPECT_GE(rows[i].effect, 301);
            EXPECT_LE(rows[i].effect, 305);
            EXPECT_NE(rows[i].effect, previous);
            previous = rows[i].effect;
            ++seen[rows[i].effect];
        }
        // Random, not a cycle of two.
        EXPECT_EQ(seen.size(), 5u);
    }
}

TEST_F(AddPicturesDialog, AFileInADrivesRootGetsOneBackslash) {
    givenIni("");
    dos::SetCurrentDirectory("E:\\");
    Run(OpenAdd() + Click(500, Where().fileRows[0]) + At(600, "key ALT+E") + At(650, "key DOWN") + OkAndClose(800),
        {1000});
    EXPECT_EQ(At(1000).pictures, (std::vector<Row>{{"E:\\E1.BMP", 301}}));
}

TEST_F(AddPicturesDialog, NothingSelectedCancelAndNoProcedureInstanceAddNothing) {
    struct Case {
        const char* name;
        std::string script;
        std::map<uint64_t, std::function<void()>> actions;
    };
    const Case cases[] = {
        {"OK with no file selected", OpenAdd() + OkAndClose(500), {}},
        {"Cancel with files selected",
         OpenAdd() + Click(500, Add(kAddSelectAll)) + Click(600, Add(IDCANCEL)) + At(1000, "key ESCAPE") +
             At(1100, "key ESCAPE"),
         {}},
        {"no procedure instance",
         OpenAdd() + CancelAll(700),
         {{250, [] { layer::Accounting::instance().failNth(layer::Resource::ProcInstance, 1); }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(Pictures(3));
        Run(c.script, {450, 650}, c.actions);
        EXPECT_EQ(At(450).shown, std::string(c.name) != "no procedure instance");
        EXPECT_FALSE(At(650).shown);
        EXPECT_EQ(At(650).pictures, OldRows(3));
        EXPECT_EQ(At(650).box, "");
    }
}

// The first 500 files in list order are delivered; the picture list then
// takes what room it has and says when it is full.
TEST_F(AddPicturesDialog, AtMost500FilesAreDelivered) {
    // The names run from M1000 to M1519, so the 500th in list order is M1499 and the last twenty
    // must be left out.
    for (int i = 0; i < 520; ++i) dir_.write("d/MANY/M" + std::to_string(1000 + i) + ".BMP", "BM");
    dos::SetCurrentDirectory("D:\\MANY");
    givenIni("");
    // Starts at a value other than the expected 0, so the check below passes only if the call
    // really returned 0.
    WORD collected = 9;
    int count = 0;
    std::vector<std::string> paths;
    std::map<uint64_t, std::function<void()>> actions;
    // Calls the collecting function directly on the open dialog, after select-all at 510 and
    // before the OK click at 710. This reads the delivered count itself, apart from the limit that
    // the picture list applies to what it takes.
    actions[600] = [&] {
        AddPicturesResult delivered{0, nullptr};
        collected = CollectSelectedPictures(AddDialog(), &delivered);
        count = delivered.count;
        for (int i = 0; i < count; ++i) paths.push_back(delivered.entries[i].path);
        // The caller owns the delivered block. Its handle is recovered from the entry pointer,
        // then unlocked and freed, after the paths have been copied out. Keeping it would fail the
        // count of global blocks in TearDown.
        HGLOBAL block = GlobalHandle(delivered.entries);
        GlobalUnlock(block);
        GlobalFree(block);
    };
    // OK brings up the box seen at 1000, Return closes it at 1050, and the look at 1200 finds the
    // picture list on top. Two Escapes then suffice for the list and the main dialog.
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + Click(700, Add(IDOK)) + At(1050, "key RETURN") +
            At(1300, "key ESCAPE") + At(1400, "key ESCAPE"),
        {1000, 1200}, actions);
    EXPECT_EQ(collected, 0);
    ASSERT_EQ(count, 500);
    EXPECT_EQ(paths.front(), "D:\\MANY\\M1000.BMP");
    EXPECT_EQ(paths.back(), "D:\\MANY\\M1499.BMP");
    EXPECT_EQ(At(1000).box, "これ以上の追加はできません。");
    const std::vector<Row>& rows = At(1200).pictures;
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.back().path, "D:\\MANY\\M1499.BMP");
    EXPECT_FALSE(At(1200).addEnabled);
    // The list has the focus the disabled button lost: Escape then closes the dialogs.
    EXPECT_EQ(At(1200).focusId, kPicturesList);
}

TEST_F(AddPicturesDialog, ADirectoryTooLongForItsLineShowsItsDriveAndLastNames) {
    // The line is 184 pixels: 23 half-width characters. The first names are
    // double-byte ones with a blank, which a line that wrapped would show
    // the tops of below it.
    const std::string deep =
        "d/\xE5\x86\x99\xE7\x9C\x9F \xE3\x81\xA8 \xE6\x98\xA0\xE5\x83\x8F/"  // 写真 と 映像
        "HOLIDAYS/SUMMER/BEACHES/FAMILY/2019";
    std::filesystem::create_directories(dir_ / deep);
    ASSERT_TRUE(dos::SetCurrentDirectory("D:\\写真 と 映像\\HOLIDAYS\\SUMMER\\BEACHES\\FAMILY\\2019"));
    givenIni("");
    const std::vector<POINT>& dirs = Where().directoryRows;
    Run(OpenAdd() + DoubleClick(500, dirs[0]) + DoubleClick(800, dirs[0]) + DoubleClick(1100, dirs[0]) +
            DoubleClick(1400, dirs[0]) + DoubleClick(1700, dirs[0]) + CancelAll(2000),
        {450, 750, 1050, 1350, 1650, 1950});
    EXPECT_EQ(At(450).directory, "d:\\...\\family\\2019");
    EXPECT_EQ(At(750).directory, "d:\\...\\beaches\\family");
    EXPECT_EQ(At(1050).directory, "d:\\...\\summer\\beaches");
    EXPECT_EQ(At(1350).directory, "d:\\...\\holidays\\summer");
    EXPECT_EQ(At(1650).directory, "d:\\...\\holidays");
    EXPECT_EQ(At(1950).directory, "d:\\写真 と 映像");
    for (uint64_t t : {450, 750, 1050, 1350, 1650, 1950}) EXPECT_TRUE(At(t).directoryOneLine) << t;
}

TEST_F(AddPicturesDialog, ADirectoryTooLongForAnyPathOfTheListAddsNothingAndSaysSo) {
    // 119 bytes and a name of 9 more: no entry can hold a file of it.
    dir_.write("d/" + kDeep + "/LONGNAME/A.BMP", "BM");
    ASSERT_TRUE(dos::SetCurrentDirectory((DeepDos() + "\\LONGNAME").c_str()));
    givenIni("");
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + Click(700, Add(IDOK)) + At(900, "key RETURN") + CancelAll(1100),
        {600, 850, 1000});
    EXPECT_EQ(At(600).files, std::vector<std::string>{"A.BMP"});
    EXPECT_EQ(At(600).directory, "d:\\...\\longname");
    EXPECT_EQ(At(850).box, kTooLong);
    EXPECT_EQ(At(1000).pictures, std::vector<Row>{});
}

TEST_F(AddPicturesDialog, AFileWhosePathWouldNotFitIsLeftOutAndSaid) {
    for (const char* name : {"A.BMP", "LONGNAME.BMP"}) dir_.write("d/" + kDeep + "/" + name, "BM");
    ASSERT_TRUE(dos::SetCurrentDirectory(DeepDos().c_str()));
    ASSERT_EQ(DeepDos().size(), 119u);
    givenIni("");
    // Both files are selected, but only A.BMP at 125 bytes fits an entry; LONGNAME.BMP would need
    // 132. The box is up at 850 and closed by Return at 900, and the one file that fits must still
    // be added.
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + At(600, "key ALT+E") + At(650, "key DOWN") +
            Click(700, Add(IDOK)) + At(900, "key RETURN") + CancelAll(1100),
        {850, 1000});
    EXPECT_EQ(At(850).box, kTooLong);
    EXPECT_EQ(At(1000).pictures, (std::vector<Row>{{DeepDos() + "\\A.BMP", 301}}));
}

TEST_F(AddPicturesDialog, OutOfMemoryAtOkIsSaidAndAddsNothing) {
    givenIni(Pictures(1));
    std::map<uint64_t, std::function<void()>> actions;
    actions[700] = [] {
        layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1);
        PostMessage(AddDialog(), WM_COMMAND, IDOK, 0);
    };
    Run(OpenAdd() + Click(500, Add(kAddSelectAll)) + At(900, "key RETURN") + CancelAll(1100), {850, 1000}, actions);
    EXPECT_EQ(At(850).box, "メモリ不足です。");
    EXPECT_FALSE(At(1000).shown);
    EXPECT_EQ(At(1000).pictures, OldRows(1));
}

// "変更(&C)" opens the file-open dialog on the current directory; a file
// chosen there replaces the selected row's path and keeps its effect.
TEST_F(AddPicturesDialog, ChangingAFileReplacesThePathAndKeepsTheEffect) {
    struct Case {
        const char* name;
        std::map<uint64_t, std::function<void()>> actions;  // on the file-open dialog at 600
        std::vector<Row> rows;
        const char* box = "";  // what is said at 650
    };
    auto typeAndOk = [](const char* name) {
        return [name] {
            SetDlgItemText(FileOpen(), kOpenFileName, name);
            PostMessage(FileOpen(), WM_COMMAND, IDOK, 0);
        };
    };
    std::vector<Row> changed = OldRows(3);
    changed[1].path = "D:\\PICS\\B.BMP";
    std::vector<Row> fromE = OldRows(3);
    fromE[1].path = "E:\\E1.BMP";
    dir_.write("d/" + kDeep + "/LONGNAME.BMP", "BM");
    const std::string deep = DeepDos();
    // Typed from D:\PICS, as long as the name box takes: with the directory,
    // longer than the file dialog's buffer.
    dir_.write("d/PICS/" + kDeep + "/" + kDeep + "/ABCDEFGH/LONGNAME.BMP", "BM");
    std::string past = kDeep + "/" + kDeep + "/ABCDEFGH/LONGNAME.BMP";
    std::replace(past.begin(), past.end(), '/', '\\');
    ASSERT_EQ(past.size(), 255u);
    // clang-format off
    const Case cases[] = {
        {"a file of the list", {{600, typeAndOk("B.BMP")}}, changed},
        {"a path too long for the list",
         {{600, typeAndOk(deep.c_str())}, {620, typeAndOk("LONGNAME.BMP")}, {700, [] { PostMessage(Box(), WM_COMMAND, IDOK, 0); }}},
         OldRows(3), kTooLong},
        {"a path too long for the file dialog", {{600, typeAndOk(past.c_str())}, {700, [] { PostMessage(Box(), WM_COMMAND, IDOK, 0); }}},
         OldRows(3), kTooLong},
        {"a path typed whole", {{600, typeAndOk("E:\\E1.BMP")}}, fromE},
        {"Cancel", {{600, [] { PostMessage(FileOpen(), WM_COMMAND, IDCANCEL, 0); }}}, OldRows(3)},
        {"a file that is not there", {{600, typeAndOk("X.BMP")}, {700, [] { PostMessage(Box(), WM_COMMAND, IDOK, 0); }}},
         OldRows(3), "ファイルが見つかりません。\nファイル名を確認してください。"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(Pictures(3));
        dos::SetCurrentDirectory("D:\\PICS");
        Run(Click(100, Where().main.at(kConfigurePictureList)) + At(300, "key DOWN") +
                Click(400, Where().pictures.at(kPicturesChange)) + At(1000, "key ESCAPE") + At(1100, "key ESCAPE") +
                At(1200, "key ESCAPE"),
            {550, 650, 900}, c.actions);
        EXPECT_TRUE(At(550).fileOpenShown);
        EXPECT_EQ(At(550).fileOpenCaption, "ビットマップ変更");
        // On the 640 x 480 screen, whole.
        const RECT& open = At(550).fileOpenRect;
        EXPECT_TRUE(open.left >= 0 && open.top >= 0 && open.right <= 640 && open.bottom <= 480)
            << open.left << ", " << open.top << ", " << open.right << ", " << open.bottom;
        EXPECT_EQ(At(550).fileOpenFiles, (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP"}));
        // The filter of string 201, its pairs parted at its last character.
        EXPECT_EQ(At(550).fileOpenTypes,
                  (std::vector<std::string>{"Bitmap Files(*.BMP)", "DIB Files(*.DIB)", "RLE Files(*.RLE)",
                                            "Photo Files(*.JPG;*.JPEG;*.PNG;*.WEBP;*.HEIC;*.HEIF;*.AVIF)",
                                            "All Files(*.*)"}));
        EXPECT_EQ(At(550).fileOpenName, "*.bmp");
        EXPECT_FALSE(At(550).fileOpenReadOnlyShown);
        EXPECT_EQ(At(650).box, c.box);
        EXPECT_EQ(At(900).pictures, c.rows);
    }
}

}  // namespace

namespace {

// From petal-sim, as a user would: drive D:, into PICS, every file with the
// third effect, OK, OK and OK; the file then lists them and the saver shows
// the first of them.
TEST_F(AddPicturesDialog, FromPetalSimTheSaverShowsTheAddedPictures) {
    givenPicture("d/PICS/A.BMP", 0xFF0000);
    givenPicture("d/PICS/B.BMP", 0x00FF00);
    givenPicture("d/PICS/c.bmp", 0x0000FF);
    givenIni("");
    const std::vector<std::string> options{"--windir", (dir_ / "windows").string(),
                                           "--drive",  "C=" + (dir_ / "c").string(),
                                           "--drive",  "D=" + (dir_ / "d").string()};
    // petal-sim starts on C:\: Alt+V and Down take D:, whose root lists [PICS] first.
    std::string script = OpenAdd() + At(500, "key ALT+V") + At(550, "key DOWN") +
                         DoubleClick(700, Where().directoryRows[0]) + Click(1000, Add(kAddSelectAll)) +
                         At(1100, "key ALT+E") + At(1150, "key DOWN") + At(1200, "key DOWN") + At(1250, "key DOWN") +
                         Click(1400, Add(IDOK)) + Click(1700, Where().pictures.at(IDOK)) +
                         Click(2000, Where().main.at(IDOK));
    auto configure = petal_test::RunSim(dir_, options, script, "/c");
    ASSERT_EQ(configure.exitCode, 1) << configure.err;
    const std::string stored = ini();
    for (const char* line : {"総数=3", "組み合わせ1=D:\\PICS\\A.BMP,階段状ワイプ",
                             "組み合わせ2=D:\\PICS\\B.BMP,階段状ワイプ", "組み合わせ3=D:\\PICS\\C.BMP,階段状ワイプ"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << "\n" << stored;
    std::vector<std::string> saver = options;
    saver.insert(saver.end(), {"--until", "1500"});
    auto shown = petal_test::RunSim(dir_, saver, At(1000, "snapshot " + (dir_ / "shown.bmp").string()), "/s");
    petal_test::Snapshot snapshot = petal_test::ReadSnapshot(dir_ / "shown.bmp");
    ASSERT_EQ(snapshot.width, 640) << shown.err;
    EXPECT_EQ(snapshot.at(320, 240), 0xFF0000u);
}

// A host name that is no short name shows as it is, in Shift-JIS, and the
// saver opens the picture by the path made from it.
TEST_F(AddPicturesDialog, FromPetalSimANameThatIsNoShortNameIsAddedAndShown) {
    givenPicture("d/JP/\xE5\xA4\x95\xE7\x84\xBC\xE3\x81\x91 1.bmp", 0xFFFF00);  // 夕焼け 1.bmp
    givenIni("");
    const std::vector<std::string> options{"--windir", (dir_ / "windows").string(),
                                           "--drive",  "C=" + (dir_ / "c").string(),
                                           "--drive",  "D=" + (dir_ / "d").string()};
    // D:\ lists [JP] before [PICS].
    std::string script = OpenAdd() + At(500, "key ALT+V") + At(550, "key DOWN") +
                         DoubleClick(700, Where().directoryRows[0]) + Click(1000, Where().fileRows[0]) +
                         At(1100, "key ALT+E") + At(1150, "key DOWN") + Click(1400, Add(IDOK)) +
                         Click(1700, Where().pictures.at(IDOK)) + Click(2000, Where().main.at(IDOK));
    auto configure = petal_test::RunSim(dir_, options, script, "/c");
    ASSERT_EQ(configure.exitCode, 1) << configure.err;
    const std::string stored = ini();
    EXPECT_NE(stored.find("組み合わせ1=D:\\JP\\夕焼け 1.bmp,ブラインドワイプ"), std::string::npos) << stored;
    std::vector<std::string> saver = options;
    saver.insert(saver.end(), {"--until", "1500"});
    auto shown = petal_test::RunSim(dir_, saver, At(1000, "snapshot " + (dir_ / "shown.bmp").string()), "/s");
    petal_test::Snapshot snapshot = petal_test::ReadSnapshot(dir_ / "shown.bmp");
    ASSERT_EQ(snapshot.width, 640) << shown.err;
    EXPECT_EQ(snapshot.at(320, 240), 0xFFFF00u);
}

// Host names are UTF-8 while narrow literals are Shift-JIS.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Names Shift-JIS cannot spell list under their aliases, which are stored;
// the saver opens the pictures, and the music, by them.
TEST_F(AddPicturesDialog, FromPetalSimNamesShiftJisCannotSpellAreAddedUnderTheirAliasesAndShown) {
    givenPicture("d/INTL/" + Utf8(u8"Café.bmp"), 0xFF00FF);
    givenPicture("d/INTL/" + Utf8(u8"Ünïcödé.bmp"), 0x00FFFF);
    givenPicture("d/INTL/" + Utf8(u8"花🌸.bmp"), 0x808080);
    dir_.write("d/INTL/" + Utf8(u8"Valse à deux.wav"), "RIFF");
    givenIni("[Screen Saver.ペタリナ]\r\n曲数=1\r\n曲1=D:\\INTL\\VALSEA~1.WAV,ワルツ\r\nＢＧＭセレクト=1\r\n");
    const std::vector<std::string> options{"--windir", (dir_ / "windows").string(),
                                           "--drive",  "C=" + (dir_ / "c").string(),
                                           "--drive",  "D=" + (dir_ / "d").string()};
    // D:\ lists [INTL] before [PICS].
    std::string script = OpenAdd() + At(500, "key ALT+V") + At(550, "key DOWN") +
                         DoubleClick(700, Where().directoryRows[0]) + Click(1000, Add(kAddSelectAll)) +
                         At(1100, "key ALT+E") + At(1150, "key DOWN") + Click(1400, Add(IDOK)) +
                         Click(1700, Where().pictures.at(IDOK)) + Click(2000, Where().main.at(IDOK));
    auto configure = petal_test::RunSim(dir_, options, script, "/c");
    ASSERT_EQ(configure.exitCode, 1) << configure.err;
    std::string ini = dir_.read("windows/CONTROL.INI");
    for (const char* line :
         {"総数=3", "組み合わせ1=D:\\INTL\\CAFE~1.BMP,ブラインドワイプ",
          "組み合わせ2=D:\\INTL\\UNICOD~1.BMP,ブラインドワイプ", "組み合わせ3=D:\\INTL\\花~1.BMP,ブラインドワイプ"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    std::vector<std::string> saver = options;
    saver.insert(saver.end(), {"--until", "1500", "--sound"});
    auto shown = petal_test::RunSim(dir_, saver, At(1000, "snapshot " + (dir_ / "shown.bmp").string()), "/s");
    petal_test::Snapshot snapshot = petal_test::ReadSnapshot(dir_ / "shown.bmp");
    ASSERT_EQ(snapshot.width, 640) << shown.err;
    EXPECT_EQ(snapshot.at(320, 240), 0xFF00FFu);
    const std::string waltz = "0 sound open 1 " + (dir_ / "d/INTL").string() + "/" + Utf8(u8"Valse à deux.wav");
    EXPECT_EQ(petal_test::LinesWith(shown.out, {" sound open "}), std::vector<std::string>{waltz});
}

// The drive map kept in the settings serves both modes; a run started in a
// directory of drive D: opens the add-pictures dialog there, and --drive
// goes over the map for one run.
TEST_F(AddPicturesDialog, FromPetalSimTheSettingsMapTheDrivesAndTheDialogOpensInTheWorkingDirectory) {
    givenPicture("d/PICS/A.BMP", 0xFF0000);
    givenPicture("d/PICS/B.BMP", 0x00FF00);
    givenPicture("d/PICS/c.bmp", 0x0000FF);
    givenPicture("e/PICS/A.BMP", 0xFFFF00);
    // The real path, which is the working directory's name.
    const std::string root = std::filesystem::canonical(dir_.path()).string();
    givenIni("[petal]\r\nD=" + root + "/d:HOLIDAY\r\n");
    const std::vector<std::string> options{"--windir", (dir_ / "windows").string(), "--drive",
                                           "C=" + (dir_ / "c").string()};
    std::string script = OpenAdd() + Click(1000, Add(kAddSelectAll)) + Click(1400, Add(IDOK)) +
                         Click(1700, Where().pictures.at(IDOK)) + Click(2000, Where().main.at(IDOK));
    auto configure = petal_test::RunSim(dir_, options, script, "/c", root + "/d/PICS");
    ASSERT_EQ(configure.exitCode, 1) << configure.err;
    std::string ini = dir_.read("windows/CONTROL.INI");
    for (const char* line :
         {"総数=3", "組み合わせ1=D:\\PICS\\A.BMP,", "組み合わせ2=D:\\PICS\\B.BMP,", "組み合わせ3=D:\\PICS\\C.BMP,"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;

    auto centre = [&](const std::vector<std::string>& drives) {
        std::vector<std::string> saver = options;
        saver.insert(saver.end(), drives.begin(), drives.end());
        saver.insert(saver.end(), {"--until", "1500"});
        auto shown = petal_test::RunSim(dir_, saver, At(1000, "snapshot " + (dir_ / "shown.bmp").string()), "/s");
        petal_test::Snapshot snapshot = petal_test::ReadSnapshot(dir_ / "shown.bmp");
        EXPECT_EQ(snapshot.width, 640) << shown.err;
        return snapshot.width == 640 ? snapshot.at(320, 240) : 0u;
    };
    EXPECT_EQ(centre({}), 0xFF0000u);
    EXPECT_EQ(centre({"--drive", "D=" + root + "/e"}), 0xFFFF00u);
}

}  // namespace
