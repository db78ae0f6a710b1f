// The picture list dialog and its reordering, run in the process on the
// headless host through the program's own entry ("petal" without a switch):
// the main dialog's "設定(&E)..." opens it, a script drives it, and a timer
// looks at it at chosen times. Rows are checked against the entries they
// refer to and, pixel for pixel, against the row text drawn with the same
// tab stops; the file it leaves is compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/picture_list.h"
#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/config/configure_session.h"
#include "tests/support/sim.h"
#include "tests/support/windows.h"

namespace {

// Plays scripted sessions of the picture list and compares what was seen with rows worked out
// independently. Run parses a script and hands it to ConfigureRun with the times and actions; the
// looks LookNow takes land in session_, where At finds them by time. DrawnRow paints the row a
// test expects, and ShownRow cuts the matching strip out of a look's pixels. Screen positions come
// from Where, which measures the dialogs in a run of its own before the first script that needs
// them. The petal-sim tests use RunSim instead and judge the files it leaves.
constexpr int kRowHeight = 16;

using config_test::Centres;
using config_test::kEffectNames;
using config_test::MainDialog;
using config_test::PictureList;
using config_test::TextOf;
using config_test::TopDialog;

HWND MoveTo() {
    return TopDialog([](HWND h) { return GetDlgItem(h, kOrderPosition) != 0; });
}
// A message box: a dialog owned by the picture list or the move-to dialog, with neither's controls.
HWND MessageBoxOver(HWND owner) {
    if (!owner) return 0;
    return TopDialog([owner](HWND h) {
        return GetParent(h) == owner && !GetDlgItem(h, kOrderPosition) && !GetDlgItem(h, kPicturesList);
    });
}

// Holds copies of an entry's values, so a look can still be compared once the run is over and the
// program's list is out of reach.
struct Row {
    std::string path;
    EffectId effect;
    bool operator==(const Row&) const = default;
};

// What the picture list looked like at one moment.
struct Look {
    // While this is false, the other fields keep their defaults, except classCursor, which is read
    // in either case.
    bool shown = false;
    std::vector<Row> rows;
    bool rowsInStep = true;  // row i refers to the entry just after row i - 1's
    // -1 stands for no choice in selection and effectBox, as LB_GETCURSEL and CB_GETCURSEL return
    // it; focusId 0 means the focus is outside the picture list's controls.
    int selection = -1, top = 0, effectBox = -1, focusId = 0;
    bool autoMode = false;
    std::map<int, bool> enabled;
    std::vector<COLORREF> pixels;  // the list's client area
    int width = 0;
    bool moveToShown = false;
    std::string moveToText;
    std::string boxCaption, boxText;  // a message box over the picture list or the move-to dialog
    WORD classCursor = 0;             // of the list box class
};

Look LookNow() {
    Look look;
    // The class's cursor, from a list box of the look's own.
    HWND probe = CreateWindow("listbox", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    look.classCursor = GetClassWord(probe, GCW_HCURSOR);
    DestroyWindow(probe);
    HWND dialog = PictureList();
    if (!dialog) return look;
    look.shown = true;
    HWND list = GetDlgItem(dialog, kPicturesList);
    const PictureEntry* previous = nullptr;
    for (LRESULT i = 0, n = SendMessage(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
        auto* e = reinterpret_cast<const PictureEntry*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        look.rows.push_back({e->path, e->effect});
        if (previous && e != previous + 1) look.rowsInStep = false;
        previous = e;
    }
    look.selection = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    look.top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    look.effectBox = static_cast<int>(SendDlgItemMessage(dialog, kPicturesEffect, CB_GETCURSEL, 0, 0));
    if (GetFocus() && GetParent(GetFocus()) == dialog) look.focusId = GetDlgCtrlID(GetFocus());
    look.autoMode = IsDlgButtonChecked(dialog, kPicturesAutoMode) != 0;
    for (int id : {kPicturesAdd, kPicturesDelete, kPicturesChange, kPicturesReorder})
        look.enabled[id] = IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
    look.pixels = petal_test::Pixels(list);
    RECT r;
    GetClientRect(list, &r);
    look.width = r.right;
    HWND moveTo = MoveTo();
    look.moveToShown = moveTo != 0;
    if (moveTo) look.moveToText = TextOf(GetDlgItem(moveTo, kOrderPosition));
    HWND box = MessageBoxOver(moveTo ? moveTo : dialog);
    if (box) {
        look.boxCaption = TextOf(box);
        look.boxText = config_test::LabelTexts(box);
    }
    return look;
}

// The row as the dialog is to draw it: "001" TAB effect TAB path TAB at the
// tab stops 6, 24 and 220 base units, on white; selected rows inverted, the
// focus framed. A row is as wide as the 220 units the list scrolls over;
// width pixels of it show, from left on.
std::vector<COLORREF> DrawnRow(int number, const Row& row, int width, bool selected, bool focus, int left = 0) {
    constexpr int kExtent = 1760;
    petal_test::Canvas canvas(kExtent, kRowHeight);
    HDC dc = canvas.dc();
    RECT r = canvas.all();
    std::string name = row.effect >= 301 && row.effect <= 305 ? kEffectNames[row.effect - 301] : "";
    char number3[8];
    wsprintf(number3, "%03u", static_cast<UINT>(number));
    std::string text = std::string(number3) + "\t" + name + "\t" + row.path + "\t";
    const int16_t stops[] = {48, 192, 1760};
    TabbedTextOut(dc, -left, 0, text.c_str(), static_cast<int>(text.size()), 3, stops, -left);
    r.left = static_cast<int16_t>(r.left - left);
    r.right = static_cast<int16_t>(r.right - left);
    if (selected) InvertRect(dc, &r);
    if (focus) DrawFocusRect(dc, &r);
    return canvas.pixels(width);
}

std::vector<COLORREF> ShownRow(const Look& look, int row) {
    int y0 = (row - look.top) * kRowHeight;
    return std::vector<COLORREF>(look.pixels.begin() + y0 * look.width,
                                 look.pixels.begin() + (y0 + kRowHeight) * look.width);
}

// The rows of the list's client area whose pixels differ between two looks.
std::vector<int> ChangedRows(const Look& a, const Look& b) {
    std::vector<int> rows;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        int row = a.top + static_cast<int>(i) / a.width / kRowHeight;
        // Pixels come in rising order, so comparing with the last row noted is enough to list a
        // row once however many of its pixels differ.
        if (a.pixels[i] != b.pixels[i] && (rows.empty() || rows.back() != row)) rows.push_back(row);
    }
    return rows;
}

// Where things are on the screen: the dialogs always open at the same place.
struct Layout {
    std::map<int, POINT> main, pictures, moveTo;  // control centres
    std::vector<POINT> rows;                      // the centres of the rows shown at the opening
};

// Builds a CONTROL.INI with n pictures whose effects go round the five names, so picture 6 has the
// first effect again. The text in more follows the last picture directly: its lines belong to the
// saver's section until a header of its own begins another.
std::string Pictures(int n, const std::string& more = "") {
    std::string ini = "[Screen Saver.ペタリナ]\r\n総数=" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i) {
        char line[80];
        wsprintf(line, "組み合わせ%d=D:\\PICS\\P%02d.BMP,%s\r\n", i, i, kEffectNames[(i - 1) % 5]);
        ini += line;
    }
    return ini + more;
}

// Must spell the paths as Pictures does: P(3) is D:\PICS\P03.BMP.
std::string P(int n) {
    char path[32];
    wsprintf(path, "D:\\PICS\\P%02d.BMP", n);
    return path;
}

// The rows of the twelve pictures, in the order of the numbers given.
std::vector<Row> RowsOf(std::initializer_list<int> order) {
    std::vector<Row> rows;
    // The same cycle as in Pictures, as numbers: picture 5 has effect 305 and picture 6 has 301.
    // The effect follows the picture's number and not its place, so a reordered list keeps the
    // pairs together.
    for (int n : order) rows.push_back({P(n), static_cast<EffectId>(301 + (n - 1) % 5)});
    return rows;
}

// The keys and values of the saver's section; a key written twice shows as "<twice>".
std::map<std::string, std::string> SectionOf(const std::string& ini) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ini);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed only; with the carriage return left on, the section
        // header would not match and the values would carry it along.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[Screen Saver.ペタリナ]";
            continue;
        }
        size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos) continue;
        // emplace leaves an existing key alone and reports it, which is how a second line with the
        // same key is noticed. A writer that appended a key instead of replacing it thus fails the
        // comparison.
        auto [it, added] = keys.emplace(line.substr(0, eq), line.substr(eq + 1));
        if (!added) it->second = "<twice>";
    }
    return keys;
}

class PictureListDialog : public config_test::ConfigureTest<Look, LookNow> {
protected:
    void SetUp() override { layer::dos::SetDrive('D', dir_.path().string()); }

    // Opens the picture list from the main dialog at t (it shows 50 ms later).
    static std::string Open(uint64_t t) { return Click(t, Where().main.at(kConfigurePictureList)); }

    static const Layout& Where() {
        static const Layout layout = [] {
            Layout l;
            RunAside(
                Pictures(12),
                {
                    {50, [] { PostMessage(MainDialog(), WM_COMMAND, kConfigurePictureList, 0); }},
                    {100,
                     [&l] {
                         l.main = Centres(MainDialog());
                         HWND pictures = PictureList();
                         l.pictures = Centres(pictures);
                         HWND list = GetDlgItem(pictures, kPicturesList);
                         for (int i = 0; i < 8; ++i) {
                             RECT r;
                             SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
                             POINT p{static_cast<int16_t>(r.left + 100), static_cast<int16_t>((r.top + r.bottom) / 2)};
                             ClientToScreen(list, &p);
                             l.rows.push_back(p);
                         }
                         PostMessage(pictures, WM_COMMAND, kPicturesReorder, 0);
                     }},
                    {150,
                     [&l] {
                         l.moveTo = Centres(MoveTo());
                         PostMessage(MoveTo(), WM_COMMAND, IDCANCEL, 0);
                     }},
                    {200, [] { PostMessage(PictureList(), WM_COMMAND, IDCANCEL, 0); }},
                    {250, [] { PostMessage(MainDialog(), WM_COMMAND, IDCANCEL, 0); }},
                });
            return l;
        }();
        return layout;
    }
    static POINT RowAt(int row) { return Where().rows.at(static_cast<size_t>(row)); }
    static POINT Button(int id) { return Where().pictures.at(id); }
};

TEST_F(PictureListDialog, OpensWithItsRowsButtonsAndEffectBox) {
    struct Case {
        const char* name;
        std::string ini;
        int rows, selection, effectBox;
        bool add, rowButtons;
    };
    const Case cases[] = {
        {"empty", "", 0, -1, 0, true, false},
        {"twelve", Pictures(12), 12, 0, 0, true, true},
        {"full", Pictures(500), 500, 0, 0, false, true},
        // An effect the list does not know shows no name and no choice in the box.
        {"unknown effect",
         "[Screen Saver.ペタリナ]\r\n総数=2\r\n組み合わせ1=D:\\A.BMP,ワイプ\r\n組み合わせ2=D:\\B.BMP\r\n", 2, 0, -1,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(c.ini);
        Run(Open(100) + At(400, "key ESCAPE") + At(500, "key ESCAPE"), {300});
        const Look& l = At(300);
        ASSERT_TRUE(l.shown);
        EXPECT_EQ(static_cast<int>(l.rows.size()), c.rows);
        EXPECT_TRUE(l.rowsInStep);
        EXPECT_EQ(l.selection, c.selection);
        EXPECT_EQ(l.effectBox, c.effectBox);
        EXPECT_EQ(l.enabled.at(kPicturesAdd), c.add);
        for (int id : {kPicturesDelete, kPicturesChange, kPicturesReorder}) EXPECT_EQ(l.enabled.at(id), c.rowButtons);
        // With rows the list has the focus, ready for the arrow keys.
        if (c.rows > 0) { EXPECT_EQ(l.focusId, kPicturesList); }
    }
}

TEST_F(PictureListDialog, RowsReadTheirNumberEffectAndPath) {
    givenIni(Pictures(12));
    std::map<uint64_t, std::function<void()>> actions;
    // With eight of twelve rows in view, 4 is the last possible top, and the second look shows
    // rows 4 to 11.
    actions[350] = [] { SendDlgItemMessage(PictureList(), kPicturesList, LB_SETTOPINDEX, 4, 0); };
    Run(Open(100) + At(600, "key ESCAPE") + At(700, "key ESCAPE"), {300, 400}, actions);
    std::vector<Row> expected = RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(At(300).rows, expected);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ShownRow(At(300), i), DrawnRow(i + 1, expected[i], At(300).width, i == 0, i == 0));
    }
    EXPECT_EQ(At(400).top, 4);
    for (int i = 4; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The selection is still on row 0, which has scrolled out of view, so no row shown is
        // inverted or framed.
        EXPECT_EQ(ShownRow(At(400), i), DrawnRow(i + 1, expected[i], At(400).width, false, false));
    }
}

TEST_F(PictureListDialog, AStoredPathTooLongForAnEntryShowsAsStoredOrShortenedToItsColumn) {
    // 152 bytes fit the path column's 1568 pixels; 281 do not: the drive,
    // "..." and the last names that fit, 195 half-width characters. The
    // effect's name lies past what an entry's value is read for.
    std::string fits = "D:\\" + std::string(140, 'F') + "\\FIT.BMP";
    std::string dirs;
    for (int i = 0; i < 30; ++i) dirs += "DIR12345\\";
    std::string tooLong = "D:\\" + dirs + "LAST.BMP";
    std::string shortened = "D:\\...\\" + dirs.substr(10 * 9) + "LAST.BMP";
    ASSERT_EQ(tooLong.size(), 281u);
    ASSERT_EQ(shortened.size(), 195u);
    givenIni("[Screen Saver.ペタリナ]\r\n総数=3\r\n組み合わせ1=" + fits + ",スタンダード\r\n組み合わせ2=" + tooLong +
             ",スクロール\r\n組み合わせ3=D:\\PICS\\P03.BMP,スタンダード\r\n");
    std::map<uint64_t, std::function<void()>> actions;
    int left = 0;
    actions[350] = [&left] {
        HWND list = GetDlgItem(PictureList(), kPicturesList);
        SendMessage(list, WM_HSCROLL, SB_RIGHT, 0);
        left = GetScrollPos(list, SB_HORZ);
    };
    Run(Open(100) + At(600, "key ESCAPE") + At(700, "key ESCAPE"), {300, 400}, actions);
    const std::vector<Row> shown = {{fits, 305}, {shortened, 0}, {"D:\\PICS\\P03.BMP", 305}};
    // At its right end the list shows the last of the 220 base units it scrolls over.
    EXPECT_EQ(left, 1760 - At(400).width);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ShownRow(At(300), i), DrawnRow(i + 1, shown[i], At(300).width, i == 0, i == 0));
        EXPECT_EQ(ShownRow(At(400), i), DrawnRow(i + 1, shown[i], At(400).width, i == 0, i == 0, left));
    }
}

TEST_F(PictureListDialog, AnEffectChosenInTheBoxChangesOnlyTheSelectedRow) {
    givenIni(Pictures(12));
    // Down selects the second row; Shift+Tab reaches the effect box, whose
    // Down chooses the next effect.
    Run(Open(100) + At(300, "key DOWN") + At(500, "key SHIFT+TAB") + At(700, "key DOWN") + At(900, "key ESCAPE") +
            At(1000, "key ESCAPE"),
        {400, 600, 800});
    const Look& before = At(400);
    EXPECT_EQ(before.selection, 1);
    EXPECT_EQ(before.effectBox, 1);  // the second row's wink wipe
    const Look& after = At(800);
    std::vector<Row> expected = RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The second picture starts with 302, so one step down in the box makes it 303.
    expected[1].effect = 303;
    EXPECT_EQ(after.rows, expected);
    // The look at 600 is the one to compare with, since the focus has already left the list by
    // then; the only change up to 800 is the effect.
    EXPECT_EQ(ChangedRows(At(600), after), std::vector<int>{1});
    // Selected but without the focus frame, because the focus is in the effect box.
    EXPECT_EQ(ShownRow(after, 1), DrawnRow(2, expected[1], after.width, true, false));
}

TEST_F(PictureListDialog, TheMoveToDialogShowsThePlaceAndMovesThere) {
    givenIni(Pictures(12));
    std::string downs;
    // Eleven presses, from 300 to 500, take the selection from row 0 to row 11, the last one.
    for (int i = 0; i < 11; ++i) downs += At(300 + 20 * static_cast<uint64_t>(i), "key DOWN");
    // The 1 has to replace the 12 that the box opens with. Were it added instead, the number would
    // be 121 or 112, past the last row, and the picture would stay where it is.
    Run(Open(100) + downs + Click(600, Button(kPicturesReorder)) + At(800, "char 1") + At(900, "key RETURN") +
            At(1100, "key ESCAPE") + At(1200, "key ESCAPE"),
        {700, 1000});
    EXPECT_TRUE(At(700).moveToShown);
    EXPECT_EQ(At(700).moveToText, "12");
    EXPECT_FALSE(At(1000).moveToShown);
    EXPECT_EQ(At(1000).rows, RowsOf({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(At(1000).rowsInStep);
    EXPECT_EQ(At(1000).selection, 0);
    // Row 1 now holds the first picture under the number 002, so this catches a row that kept its
    // old number in the drawing.
    EXPECT_EQ(ShownRow(At(1000), 1), DrawnRow(2, RowsOf({1})[0], At(1000).width, false, false));
}

TEST_F(PictureListDialog, PlacesPastTheLastRowGoToTheLastAndCancelMovesNothing) {
    struct Case {
        const char* typed;
        const char* close;
        std::vector<Row> rows;
        int selection;
    };
    // With twelve rows, 13 and 500 both end at place 12, which is index 11, and the other pictures
    // move up by one. 500 is the largest number taken; 501 is refused, as the next test shows.
    const Case cases[] = {
        {"500", "RETURN", RowsOf({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}), 11},
        {"13", "RETURN", RowsOf({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}), 11},
        {"5", "ESCAPE", RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        givenIni(Pictures(12));
        Run(Open(100) + Click(300, Button(kPicturesReorder)) + At(500, std::string("char ") + c.typed) +
                At(600, std::string("key ") + c.close) + At(800, "key ESCAPE") + At(900, "key ESCAPE"),
            {700});
        EXPECT_FALSE(At(700).moveToShown);
        EXPECT_EQ(At(700).rows, c.rows);
        EXPECT_EQ(At(700).selection, c.selection);
    }
}

TEST_F(PictureListDialog, AnInvalidPlaceIsSaidAndTheMoveToDialogStaysOpen) {
    struct Case {
        const char* name;
        std::string typing;  // script lines from 500
        const char* text;    // what the box holds
    };
    // The typed text replaces the number the box opens with, and one Delete empties it, which
    // gives the case with no number at all.
    const Case cases[] = {
        {"zero", At(500, "char 0"), "0"},
        {"negative", At(500, "char -1"), "-1"},
        {"past the capacity", At(500, "char 501"), "501"},
        {"letters", At(500, "char ab"), "ab"},
        {"empty", At(500, "key DELETE"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(Pictures(12));
        // The first Return brings up the message and the second dismisses it, so the look at 900
        // sees the move-to dialog alone. The three Escapes then close that dialog, the picture
        // list and the main dialog.
        Run(Open(100) + Click(300, Button(kPicturesReorder)) + c.typing + At(600, "key RETURN") +
                At(800, "key RETURN") + At(1000, "key ESCAPE") + At(1200, "key ESCAPE") + At(1300, "key ESCAPE"),
            {700, 900, 1100});
        EXPECT_EQ(At(700).boxCaption, "ヴェルタス");
        EXPECT_EQ(At(700).boxText, "無効な値が入力されました");
        EXPECT_TRUE(At(900).moveToShown);
        EXPECT_EQ(At(900).boxCaption, "");
        // What was typed is still in the box, neither cleared nor set back to the old place.
        EXPECT_EQ(At(900).moveToText, c.text);
        EXPECT_FALSE(At(1100).moveToShown);
        EXPECT_EQ(At(1100).rows, RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
}

TEST_F(PictureListDialog, TheMoveToBoxTakesThreeCharacters) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The limit counts characters of any kind: "12ab" keeps its letter a and loses only the b.
    // "100" fits exactly.
    const Case cases[] = {{"1234", "123"}, {"100", "100"}, {"99999", "999"}, {"12ab", "12a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        givenIni(Pictures(12));
        Run(Open(100) + Click(300, Button(kPicturesReorder)) + At(500, std::string("char ") + c.typed) +
                At(700, "key ESCAPE") + At(800, "key ESCAPE") + At(900, "key ESCAPE"),
            {600});
        EXPECT_EQ(At(600).moveToText, c.shown);
    }
}

TEST_F(PictureListDialog, DraggingARowMovesItAndTheRowsBetween) {
    struct Case {
        const char* name;
        int from, via, to;
        std::vector<Row> rows;
        int selection;
    };
    const Case cases[] = {
        {"004 onto 008", 3, 5, 7, RowsOf({1, 2, 3, 5, 6, 7, 8, 4, 9, 10, 11, 12}), 7},
        {"008 onto 003", 7, 5, 2, RowsOf({1, 2, 8, 3, 4, 5, 6, 7, 9, 10, 11, 12}), 2},
        {"back to its own row", 4, 6, 4, RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(Pictures(12));
        POINT from = RowAt(c.from);
        POINT nudged{static_cast<int16_t>(from.x + 4), from.y};
        Run(Open(100) + Move(300, from) + At(310, "down left") + Move(320, nudged) + Move(330, RowAt(c.via)) +
                Move(340, RowAt(c.to)) + At(400, "up left") + At(600, "key ESCAPE") + At(700, "key ESCAPE"),
            {350, 500});
        EXPECT_EQ(At(350).classCursor, kCursorDrag);
        EXPECT_EQ(At(500).rows, c.rows);
        EXPECT_TRUE(At(500).rowsInStep);
        EXPECT_EQ(At(500).selection, c.selection);
        EXPECT_EQ(At(500).classCursor, IDC_ARROW);
        // Every row is drawn again with its new number and content.
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ShownRow(At(500), i),
                      DrawnRow(i + 1, c.rows[i], At(500).width, i == c.selection, i == c.selection));
        }
    }
}

TEST_F(PictureListDialog, AClickWithoutMovementMovesNothing) {
    givenIni(Pictures(12));
    Run(Open(100) + Move(300, RowAt(5)) + At(310, "click left") + At(600, "key ESCAPE") + At(700, "key ESCAPE"), {500});
    EXPECT_EQ(At(500).rows, RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(At(500).selection, 5);
    EXPECT_EQ(At(500).classCursor, IDC_ARROW);
}

// The dialog ends while the button is held: the class cursor comes back and
// the next opening starts idle, so a plain click there moves nothing.
TEST_F(PictureListDialog, ADragCutShortByTheDialogsEndLeavesNothingBehind) {
    givenIni(Pictures(12));
    POINT from = RowAt(3);
    POINT nudged{static_cast<int16_t>(from.x + 4), from.y};
    // Escape at 400 ends the dialog with the button still down, and the release at 600 comes when
    // the list is gone. The second opening follows at 700, and its click at 910 would move a row
    // if anything of the first drag had survived.
    Run(Open(100) + Move(300, from) + At(310, "down left") + Move(320, nudged) + Move(330, RowAt(6)) +
            At(400, "key ESCAPE") + At(600, "up left") + Open(700) + Move(900, RowAt(2)) + At(910, "click left") +
            At(1100, "key ESCAPE") + At(1200, "key ESCAPE"),
        {350, 500, 1000});
    EXPECT_EQ(At(350).classCursor, kCursorDrag);
    EXPECT_FALSE(At(500).shown);
    EXPECT_EQ(At(500).classCursor, IDC_ARROW);
    EXPECT_EQ(At(1000).rows, RowsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(At(1000).selection, 2);
    EXPECT_EQ(At(1000).classCursor, IDC_ARROW);
}

TEST_F(PictureListDialog, DeletingTakesTheSelectedRowOrWithCtrlEveryRow) {
    struct Case {
        const char* name;
        std::string press;  // from 400, on the delete button
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"the fourth row", Click(400, Button(kPicturesDelete)), RowsOf({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"with Ctrl", At(390, "keydown CONTROL") + Click(400, Button(kPicturesDelete)) + At(450, "keyup CONTROL"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(Pictures(12));
        Run(Open(100) + Click(300, RowAt(3)) + c.press + At(600, "key ESCAPE") + At(700, "key ESCAPE"), {500, 650});
        const Look& l = At(500);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_TRUE(l.rowsInStep);
        EXPECT_EQ(l.selection, -1);
        // The delete button, now grey, hands the focus to the list: Escape
        // still closes the dialog.
        EXPECT_EQ(l.focusId, kPicturesList);
        EXPECT_FALSE(At(650).shown);
        EXPECT_TRUE(l.enabled.at(kPicturesAdd));
        for (int id : {kPicturesDelete, kPicturesChange, kPicturesReorder}) EXPECT_FALSE(l.enabled.at(id));
        // The numbers run on without a gap: the former fifth row reads 004.
        // With nothing selected the list frames its first row.
        for (int i = 0; i < 8 && i < static_cast<int>(c.rows.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ShownRow(l, i), DrawnRow(i + 1, c.rows[i], l.width, false, i == 0));
        }
    }
}

TEST_F(PictureListDialog, OkWritesTheListItsCountAndTheAutoModeFlag) {
    givenIni(Pictures(12, "おまかせモード=0\r\n"));
    std::map<uint64_t, std::function<void()>> actions;
    WORD count = 0, autoMode = 0;
    std::string first;
    actions[1000] = [&] {
        count = SaverSettings.pictureCount;
        autoMode = SaverSettings.autoMode;
        first = SaverSettings.pictures ? SaverSettings.pictures[0].path : "";
    };
    POINT from = RowAt(3);
    POINT nudged{static_cast<int16_t>(from.x + 4), from.y};
    Run(Open(100) + Click(300, Button(kPicturesAutoMode)) + Move(400, from) + At(410, "down left") + Move(420, nudged) +
            Move(430, RowAt(7)) + At(440, "up left") + Click(500, Button(kPicturesDelete)) + Click(700, Button(IDOK)) +
            At(1100, "key ESCAPE"),
        {900}, actions);
    EXPECT_FALSE(At(900).shown);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(autoMode, 1);
    EXPECT_EQ(first, P(1));
    std::map<std::string, std::string> expected{{"総数", "11"}, {"おまかせモード", "1"}};
    int n = 1;
    for (int p : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})
        expected["組み合わせ" + std::to_string(n++)] = P(p) + "," + kEffectNames[(p - 1) % 5];
    EXPECT_EQ(SectionOf(ini()), expected) << ini();
}

TEST_F(PictureListDialog, CancelAfterEditsLeavesTheFileAndTheListAsTheyWere) {
    const std::string stored = Pictures(12, "おまかせモード=1\r\n; a comment\r\n[Other]\r\nkey=value\r\n");
    givenIni(stored);
    std::map<uint64_t, std::function<void()>> actions;
    WORD count = 0, autoMode = 0;
    std::vector<std::string> paths;
    actions[1200] = [&] {
        count = SaverSettings.pictureCount;
        autoMode = SaverSettings.autoMode;
        for (WORD i = 0; i < count; ++i) paths.push_back(SaverSettings.pictures[i].path);
    };
    POINT from = RowAt(2);
    POINT nudged{static_cast<int16_t>(from.x + 4), from.y};
    Run(Open(100) + Click(300, Button(kPicturesAutoMode)) + Move(400, from) + At(410, "down left") + Move(420, nudged) +
            Move(430, RowAt(6)) + At(440, "up left") + At(500, "key DOWN") + At(520, "key SHIFT+TAB") +
            At(540, "key DOWN") + Click(600, Button(kPicturesDelete)) + Click(650, RowAt(0)) +
            At(690, "keydown CONTROL") + Click(700, Button(kPicturesDelete)) + At(750, "keyup CONTROL") +
            Click(900, Button(IDCANCEL)) + At(1300, "key ESCAPE"),
        {800, 1100}, actions);
    EXPECT_TRUE(At(800).rows.empty());
    EXPECT_FALSE(At(1100).shown);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(autoMode, 1);
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back(P(i));
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(ini(), stored);
}

}  // namespace

namespace {

// From petal-sim, as a user would: the move-to dialog brings the third of
// three pictures to the top, OK and OK store it, and the saver then starts
// with it. Cancel after the same edits leaves the file as it was.
TEST_F(PictureListDialog, FromPetalSimTheSaverShowsTheStoredOrder) {
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
        uint32_t colour = colours[i];
        dir_.write("PICS/" + P(i + 1).substr(8), petal_test::Bmp24(64, 48, [colour](int, int) { return colour; }));
    }
    const std::string stored = Pictures(3);
    const std::string edits = Open(100) + Move(300, RowAt(2)) + At(310, "click left") +
                              Click(400, Button(kPicturesReorder)) + At(600, "char 1") + At(700, "key RETURN");
    struct Case {
        const char* name;
        int closing;  // the picture list's button
        uint32_t first;
    };
    const Case cases[] = {{"OK", IDOK, 0x0000FF}, {"Cancel", IDCANCEL, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenIni(stored);
        const std::vector<std::string> options{"--windir", (dir_ / "windows").string(), "--drive",
                                               "D=" + dir_.path().string()};
        auto configure = petal_test::RunSim(
            dir_, options, edits + Click(900, Button(c.closing)) + Click(1200, Where().main.at(IDOK)), "/c");
        ASSERT_EQ(configure.exitCode, 1) << configure.err;
        std::map<std::string, std::string> section = SectionOf(ini());
        EXPECT_EQ(section.at("組み合わせ1"),
                  P(c.closing == IDOK ? 3 : 1) + "," + kEffectNames[c.closing == IDOK ? 2 : 0]);
        EXPECT_EQ(section.at("総数"), "3");
        std::vector<std::string> saver = options;
        saver.insert(saver.end(), {"--until", "1500"});
        auto shown = petal_test::RunSim(dir_, saver, At(1000, "snapshot " + (dir_ / "shown.bmp").string()), "/s");
        petal_test::Snapshot snapshot = petal_test::ReadSnapshot(dir_ / "shown.bmp");
        ASSERT_EQ(snapshot.width, 640) << shown.err;
        EXPECT_EQ(snapshot.at(320, 240), c.first);
    }
}

TEST_F(PictureListDialog, CancelFromPetalSimLeavesTheFileByteForByte) {
    const std::string stored = Pictures(12, "おまかせモード=0\r\n; kept\r\n[Other]\r\nx=1\r\n");
    givenIni(stored);
    POINT from = RowAt(3);
    POINT nudged{static_cast<int16_t>(from.x + 4), from.y};
    std::string script = Open(100) + Click(300, Button(kPicturesAutoMode)) + Move(400, from) + At(410, "down left") +
                         Move(420, nudged) + Move(430, RowAt(7)) + At(440, "up left") + At(500, "key DOWN") +
                         At(520, "key SHIFT+TAB") + At(540, "key DOWN") + Click(600, Button(kPicturesDelete)) +
                         Click(700, Button(IDCANCEL)) + Click(900, Where().main.at(IDCANCEL));
    auto r = petal_test::RunSim(dir_, {"--windir", (dir_ / "windows").string()}, script, "/c");
    ASSERT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(ini(), stored);
}

}  // namespace

namespace {

// A write that fails at OK is said with the file's name; the dialog stays
// open with the edits, and the file and the in-memory list stay as they were.
TEST_F(PictureListDialog, AWriteThatFailsAtOkIsSaidAndTheDialogStaysOpen) {
    const std::string stored = Pictures(12);
    givenIni(stored);
    std::map<uint64_t, std::function<void()>> actions;
    WORD count = 0;
    actions[900] = [&] { count = SaverSettings.pictureCount; };
    Run(Open(100) + Click(300, Button(kPicturesDelete)) + At(390, "fail file 1") + Click(400, Button(IDOK)) +
            At(600, "key RETURN") + At(800, "key ESCAPE") + At(1000, "key ESCAPE"),
        {500, 700}, actions);
    EXPECT_EQ(At(500).boxCaption, "TORVA Engine");
    EXPECT_EQ(At(500).boxText, "設定を保存できませんでした。\nファイル CONTROL.INI に書き込めません。");
    EXPECT_TRUE(At(700).shown);
    EXPECT_EQ(At(700).rows.size(), 11u);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(ini(), stored);
}

// Without memory for the working copy the dialog says so and ends as if
// cancelled: nothing it could write would be the stored list.
TEST_F(PictureListDialog, NoMemoryAtTheOpeningEndsItAndKeepsTheList) {
    const std::string stored = Pictures(12);
    givenIni(stored);
    std::map<uint64_t, std::function<void()>> actions;
    WORD count = 0;
    actions[105] = [] { layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1); };
    actions[600] = [&] { count = SaverSettings.pictureCount; };
    Run(Open(100) + At(400, "key RETURN") + At(700, "key ESCAPE"), {300, 500, 900}, actions);
    EXPECT_EQ(At(300).boxCaption, "TORVA Engine");
    EXPECT_EQ(At(300).boxText, "メモリ不足です。");
    EXPECT_FALSE(At(500).shown);
    // The main dialog has the keyboard again: Escape ends it.
    EXPECT_FALSE(session_.looks.count(900)) << "the main dialog ran on after Escape";
    EXPECT_EQ(count, 12);
    EXPECT_EQ(ini(), stored);
}

// Without memory for the in-memory list at OK (here it has no block, as
// when it could not be read), that is said on two lines and the dialog ends
// all the same: the list was written.
TEST_F(PictureListDialog, NoMemoryForTheInMemoryListAtOkIsSaid) {
    givenIni(Pictures(2));
    std::map<uint64_t, std::function<void()>> actions;
    actions[390] = [] {
        FreePictureList(&SaverSettings);
        layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1);
    };
    Run(Open(100) + Click(400, Button(IDOK)) + At(600, "key RETURN") + At(800, "key ESCAPE"), {500, 700}, actions);
    EXPECT_EQ(At(500).boxText, "メモリ不足です。\nこれ以上の追加はできません。");
    EXPECT_FALSE(At(700).shown);
    EXPECT_EQ(ini(), Pictures(2) + "おまかせモード=0\r\n");
}

}  // namespace

namespace {

// The commonest first state: the list reads as empty. The picture list's OK
// over it writes an empty list, and the main dialog's OK after it still
// saves. When the list's block could not be made, the list was never loaded:
// the dialog says so and ends, and the stored pictures stay.
TEST_F(PictureListDialog, AnEmptyListIsAcceptedAndTheMainDialogStillSaves) {
    struct Case {
        const char* name;
        const char* ini;  // null: no file
        bool noMemory;    // the list's block cannot be made
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"junk", "\x01\xFF\xFE junk\r\n=\r\n[\r\n", false},
        {"no count", "[Screen Saver.ペタリナ]\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n", false},
        {"a count of -1", "[Screen Saver.ペタリナ]\r\n総数=-1\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n", false},
        {"a count that wraps to 0", "[Screen Saver.ペタリナ]\r\n総数=65536\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n",
         false},
        {"no memory for the list", "[Screen Saver.ペタリナ]\r\n総数=1\r\n組み合わせ1=D:\\A.BMP,スクロール\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "CONTROL.INI");
        if (c.ini) givenIni(c.ini);
        if (c.noMemory) layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1);
        // The picture list's OK, or the message box's when it says there is
        // no memory; then the main dialog's OK.
        Run(Open(100) + (c.noMemory ? At(300, "key RETURN") : Click(300, Button(IDOK))) +
                Click(700, Where().main.at(IDOK)),
            {250});
        layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 0);
        EXPECT_TRUE(At(250).shown);
        EXPECT_TRUE(At(250).rows.empty());
        EXPECT_EQ(At(250).boxText, c.noMemory ? "メモリ不足です。" : "");
        std::map<std::string, std::string> section = SectionOf(ini());
        EXPECT_EQ(section["待ち時間"], "0") << ini();
        EXPECT_EQ(section["音量"], "3") << ini();
        EXPECT_EQ(section["総数"], c.noMemory ? "1" : "0") << ini();
        EXPECT_EQ(section.count("組み合わせ1"), c.noMemory ? 1u : 0u) << ini();
    }
}

}  // namespace
