// The configuration dialogs on a real X server under a window manager: each
// a desktop window of its own, framed by petal, moved by its caption, closed
// by the window manager as by the system menu, and keeping the keyboard.
#include <gtest/gtest.h>
#include <signal.h>

#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/password.h"
#include "tests/desktop/config_fixture.h"

using desktop_test::Box;
using desktop_test::Petal;
using desktop_test::Screenshot;
using desktop_test::WaitUntil;
using desktop_test::XServer;

namespace {

using desktop_test::kCaption;
using desktop_test::kMainHeight;
using desktop_test::kMainWidth;
using desktop_test::kRoot;
using desktop_test::kTitle;

constexpr uint32_t kSelected = 0x000080;  // a selected row

// The pixels of a part of the screen, row by row; none where the part is
// not all on the screenshot (one the server could not give).
std::vector<uint32_t> Area(const Screenshot& s, const Box& b) {
    std::vector<uint32_t> out;
    if (b.x < 0 || b.y < 0 || b.x + b.width > s.width || b.y + b.height > s.height) return out;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) out.push_back(s.at(x, y));
    return out;
}

// The system menu of the main dialog: 170 x 50 below the system box, Move's
// row from 1 pixel down, Close's from 29.
constexpr int kMenuWidth = 170;
constexpr int kMenuHeight = 50;
constexpr int kCloseRow = 29;

// Titles as the desktop has them: in UTF-8, not in the program's code page.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
const std::string kAddTitle = Utf8(u8"ビットマップ追加");

// A key as xdotool names it, and as a petal-sim script line types it.
struct Key {
    const char* x;
    const char* sim;
};

// Keys, and the title of the dialog they open ("" for none).
struct Step {
    std::vector<Key> keys;
    std::string opens;
};

class ConfigDesktop : public desktop_test::ConfigDesktopBase {
protected:
    ConfigDesktop() : ConfigDesktopBase(800, 600) {}

    void SetUp() override { start(true); }

    void start(bool windowManager) {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
        x.setRootColour(kRoot);
        if (windowManager) { ASSERT_TRUE(x.startWindowManager()) << x.log(); }
        // Without the interval and the other keys of the main dialog, an OK
        // would show in the file: Cancel leaves it as it is.
        dir.write("windows/CONTROL.INI", ini);
    }

    // Waits for the main dialog's system menu, open below its system box.
    void waitForMenu() {
        Box expected{mainBox.x + 4, mainBox.y + 24, kMenuWidth, kMenuHeight};
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<unsigned long> p = x.popups();
            if (p.empty()) return false;
            menu = x.box(p[0]).value_or(Box{});
            return menu == expected;
        })) << petal->log()
            << "menu at " << menu.x << ", " << menu.y << ", " << menu.width << " x " << menu.height << ", keyboard on "
            << x.focused() << ", the dialog " << main;
    }

    void waitForMenuGone() {
        ASSERT_TRUE(WaitUntil([&] { return x.popups().empty(); })) << petal->log();
    }

    // A click at a point of the main dialog's client area.
    void clickClient(const Box& b, int clientX, int clientY) {
        ASSERT_EQ(x.xdotool("mousemove", {std::to_string(b.x + 4 + clientX), std::to_string(b.y + 24 + clientY)}), 0);
        ASSERT_EQ(x.xdotool("click", {"1"}), 0);
    }

    // Clicks a button of the main dialog and waits until the dialog it opens has the keyboard.
    void openDialog(int clientX, int clientY, unsigned long* dialog) {
        clickClient(mainBox, clientX, clientY);
        waitForDialog(dialog);
    }

    // The keys given, from the main dialog, on the headless host and on the
    // desktop: the window they lead to (titled, or the drop-down list for
    // "") shows the same pixels on both, without a further change to draw it.
    void expectAsOnTheHeadlessHost(const std::vector<Step>& steps, const std::string& title) {
        std::string script;
        int at = 500;
        for (const Step& step : steps)
            for (const Key& key : step.keys) script += std::to_string(at += 300) + " " + key.sim + "\n";
        script += std::to_string(at + 500) + " snapshot " + (dir / "headless.bmp").string() + "\n";
        // From the same directory, with the same drives.
        petal_test::RunSim(dir, {"--screen", "800x600", "--no-sound", "--drive", "D=" + (dir / "pics").string()},
                           script, "/c", std::filesystem::current_path().string());
        petal_test::Snapshot headless = petal_test::ReadSnapshot(dir / "headless.bmp");
        ASSERT_EQ(headless.width, 800);

        openMain();
        ASSERT_FALSE(HasFatalFailure());
        // Each dialog on the way has the keyboard before the next keys go.
        size_t windows = 1;
        for (const Step& step : steps) {
            std::vector<std::string> keys;
            for (const Key& key : step.keys) keys.push_back(key.x);
            ASSERT_EQ(x.key(keys), 0);
            if (step.opens.empty()) continue;
            ++windows;
            ASSERT_TRUE(WaitUntil([&] {
                std::vector<unsigned long> named = x.windowsNamed(step.opens);
                return !named.empty() && x.focused() == named.back() &&
                       x.windowsNamed(kTitle).size() + x.windowsNamed(kAddTitle).size() == windows;
            })) << petal->log();
        }
        unsigned long shown = 0;
        Box box;
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<unsigned long> found = title.empty() ? x.popups() : x.windowsNamed(title);
            if (found.empty()) return false;
            shown = found[0];
            box = x.box(shown).value_or(Box{});
            return box.width > 0;
        })) << petal->log();
        ASSERT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= headless.width &&
                    box.y + box.height <= headless.height)
            << "the window at " << box.x << ", " << box.y << " (" << box.width << " x " << box.height << ")";
        std::vector<uint32_t> expected;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x0 = box.x; x0 < box.x + box.width; ++x0) expected.push_back(headless.at(x0, y));
        EXPECT_TRUE(WaitUntil([&] { return Area(x.grab(), box) == expected; }))
            << "the window at " << box.x << ", " << box.y << " (" << box.width << " x " << box.height
            << ") shows other pixels than on the headless host";
        shownBox = box;
        petal.reset();
    }

    Box shownBox;  // where the window last compared with the headless host was
    Box menu;
};

// Without a window manager, which would take Alt+Space for its own menu.
class ConfigDesktopAlone : public ConfigDesktop {
protected:
    void SetUp() override { start(false); }
};

TEST_F(ConfigDesktop, TheMainDialogIsOneWindowOfItsOwnSizeLikeTheHeadlessOne) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    // The same dialog on the headless host of the same screen: the window
    // holds it whole, buttons and all, pixel for pixel.
    petal_test::ScratchDir sim;
    sim.write("windows/CONTROL.INI", ini);
    petal_test::RunSim(sim, {"--screen", "800x600", "--no-sound"},
                       "1000 snapshot " + (sim / "main.bmp").string() + "\n", "/c");
    petal_test::Snapshot headless = petal_test::ReadSnapshot(sim / "main.bmp");
    ASSERT_EQ(headless.width, 800);
    std::vector<uint32_t> expected;
    for (int y = mainBox.y; y < mainBox.y + mainBox.height; ++y)
        for (int x0 = mainBox.x; x0 < mainBox.x + mainBox.width; ++x0) expected.push_back(headless.at(x0, y));
    Screenshot shot;
    EXPECT_TRUE(WaitUntil([&] {
        shot = x.grab();
        return Area(shot, mainBox) == expected;
    })) << "the window's pixels differ from the headless dialog's";
    // Nothing of petal's stands around it.
    size_t outside = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x0 = 0; x0 < shot.width; ++x0) {
            bool inside =
                x0 >= mainBox.x && x0 < mainBox.x + mainBox.width && y >= mainBox.y && y < mainBox.y + mainBox.height;
            outside += !inside && shot.at(x0, y) != kRoot;
        }
    EXPECT_EQ(outside, 0u) << "pixels around the dialog that are not the desktop's";
    EXPECT_EQ(x.focused(), main) << "the dialog shown did not take the keyboard";
}

// Each popup as it first shows, and the keys that lead to it from the main
// dialog.
struct FirstShow {
    const char* name;
    std::vector<Step> steps;
    std::string title;  // the window that shows; "" for a drop-down list
};

TEST_F(ConfigDesktop, EveryPopupShowsAllOfItsPixelsAtItsFirstShow) {
    ini = desktop_test::SaverIni({"RED.BMP", "BLUE.BMP"});
    dir.write("windows/CONTROL.INI", ini);
    const Step pictureList{{{"alt+e", "key ALT+E"}}, kTitle};
    const Step addPictures{{{"alt+a", "key ALT+A"}}, kAddTitle};
    const FirstShow shows[] = {
        {"the picture list's effect box", {pictureList, {{{"shift+Tab", "key SHIFT+TAB"}, {"F4", "key F4"}}, ""}}, ""},
        {"the add-pictures dialog's type box",
         {pictureList, addPictures, {{{"alt+t", "key ALT+T"}, {"F4", "key F4"}}, ""}},
         ""},
        {"the add-pictures dialog's drive box",
         {pictureList, addPictures, {{{"alt+v", "key ALT+V"}, {"F4", "key F4"}}, ""}},
         ""},
        {"the help window", {{{{"F1", "key F1"}}, ""}}, "PETAL.HLP - " + Utf8(u8"ヘルプ")},
        {"a message box",
         {pictureList, {{{"alt+o", "key ALT+O"}}, kTitle}, {{{"BackSpace", "key BACK"}, {"Return", "key RETURN"}}, ""}},
         Utf8(u8"ヴェルタス")},
    };
    for (const FirstShow& show : shows) {
        SCOPED_TRACE(show.name);
        expectAsOnTheHeadlessHost(show.steps, show.title);
    }
}

TEST_F(ConfigDesktop, ATypedLetterMovesAListToTheNextRowBeginningWithItAsOnTheHeadlessHost) {
    // Drive D: by its letter in the drive box, then its directories by theirs:
    // of [PAINT], [PHOTOS] and [SEA] in its root, [PHOTOS] after [PAINT].
    for (const char* name : {"pics/PAINT", "pics/PHOTOS", "pics/SEA"}) std::filesystem::create_directories(dir / name);
    expectAsOnTheHeadlessHost(
        {{{{"alt+e", "key ALT+E"}}, kTitle},
         {{{"alt+a", "key ALT+A"}}, kAddTitle},
         {{{"alt+v", "key ALT+V"}, {"d", "char d"}, {"alt+d", "key ALT+D"}, {"p", "char p"}, {"p", "char p"}}, ""}},
        kAddTitle);
    // The directory list, 210, 68 in the dialog's client and inside its
    // border, shows its second row of 16 pixels selected.
    petal_test::Snapshot headless = petal_test::ReadSnapshot(dir / "headless.bmp");
    ASSERT_EQ(headless.width, 800);
    for (const auto& [row, selected] : {std::pair{0, false}, {1, true}, {2, false}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(headless.at(shownBox.x + 4 + 212, shownBox.y + 24 + 69 + 16 * row + 8) == kSelected, selected);
    }
}

TEST_F(ConfigDesktop, AltF4IsCancel) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"alt+F4"}), 0);
    expectCancelled();
}

TEST_F(ConfigDesktop, TheCaptionDragsTheWindowAndItsControlsGoWithIt) {
    // Busy, petal takes the press and the move only once both are on their
    // way: the move comes before petal holds the pointer, through XInput2.
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "petal busy while the press and the move come" : "petal keeping up");
        openMain();
        ASSERT_FALSE(HasFatalFailure());
        // Another window has the keyboard: the press that takes it back starts the drag.
        desktop_test::Process other({"xmessage", "-geometry", "+0+0", "other"},
                                    desktop_test::Environment({"DISPLAY=" + x.name()}),
                                    (dir / "xmessage.log").string());
        ASSERT_TRUE(WaitUntil([&] { return x.pixel(mainBox.x + mainBox.width / 2, mainBox.y + 8) != kCaption; }));
        Box from = mainBox;
        ASSERT_EQ(x.xdotool("mousemove", {std::to_string(from.x + 200), std::to_string(from.y + 10)}), 0);
        if (busy) petal->process().signal(SIGSTOP);
        ASSERT_EQ(x.xdotool("mousedown", {"1"}), 0);
        ASSERT_EQ(x.xdotool("mousemove", {std::to_string(from.x + 300), std::to_string(from.y + 90)}), 0);
        if (busy) petal->process().signal(SIGCONT);
        Box to{from.x + 100, from.y + 80, from.width, from.height};
        EXPECT_TRUE(WaitUntil([&] { return x.box(main) == to; })) << "the window did not follow the pointer";
        ASSERT_EQ(x.xdotool("mouseup", {"1"}), 0);
        // The Cancel button, in its new place.
        clickClient(to, 490, 56);
        expectCancelled();
        EXPECT_EQ(x.box(main), std::nullopt);
    }
}

TEST_F(ConfigDesktop, AnotherWindowTakingTheKeyboardAndGivingItBackKeepsTheFocusedControl) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    // The focus away from the first control, so that coming back to it would show.
    std::vector<uint32_t> first = Area(x.grab(), mainBox);
    ASSERT_EQ(x.key({"Tab", "Tab"}), 0);
    std::vector<uint32_t> focused;
    ASSERT_TRUE(WaitUntil([&] {
        focused = Area(x.grab(), mainBox);
        return focused != first;
    }));
    desktop_test::Process other({"xmessage", "-geometry", "+0+0", "other"},
                                desktop_test::Environment({"DISPLAY=" + x.name()}), (dir / "xmessage.log").string());
    EXPECT_TRUE(WaitUntil([&] { return x.pixel(mainBox.x + mainBox.width / 2, mainBox.y + 8) != kCaption; }))
        << "the dialog stayed active";
    ASSERT_EQ(x.key({"alt+Tab"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Area(x.grab(), mainBox) == focused; }))
        << "the dialog came back otherwise than it went";
    EXPECT_EQ(x.focused(), main);
}

TEST_F(ConfigDesktop, AModalDialogKeepsTheKeyboardFromItsOwnerAndClosesAlone) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    // The change-password button.
    unsigned long dialog = 0;
    openDialog(426, 202, &dialog);
    ASSERT_FALSE(HasFatalFailure());
    // A click on the owner brings the dialog back to the front with the keyboard.
    clickClient(mainBox, 20, 200);
    EXPECT_TRUE(WaitUntil([&] { return x.focused() == dialog; }));
    // The window manager's close ends the dialog alone, as its Cancel does.
    ASSERT_EQ(x.key({"alt+F4"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return mainAlone(); }));
    EXPECT_FALSE(petal->process().waitExit(0));
    ASSERT_EQ(x.key({"alt+F4"}), 0);
    expectCancelled();
}

TEST_F(ConfigDesktop, TheSystemBoxOpensTheSystemMenuWhoseCloseIsCancel) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.xdotool("mousemove", {std::to_string(mainBox.x + 12), std::to_string(mainBox.y + 12)}), 0);
    ASSERT_EQ(x.xdotool("click", {"1"}), 0);
    waitForMenu();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(x.focused(), main) << "the menu took the keyboard";
    ASSERT_EQ(x.xdotool("mousemove", {std::to_string(menu.x + 40), std::to_string(menu.y + kCloseRow + 10)}), 0);
    ASSERT_EQ(x.xdotool("click", {"1"}), 0);
    expectCancelled();
}

TEST_F(ConfigDesktopAlone, AltSpaceOpensTheSystemMenuAndMoveByKeysMovesTheWindow) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    // Open and left with Escape: the dialog keeps the keyboard.
    ASSERT_EQ(x.key({"alt+space"}), 0);
    waitForMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"Escape"}), 0);
    waitForMenuGone();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(x.focused(), main);
    // Move by its letter, two steps right and one down, kept with Enter.
    ASSERT_EQ(x.key({"alt+space"}), 0);
    waitForMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"m"}), 0);
    waitForMenuGone();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"Right", "Right", "Down", "Return"}), 0);
    Box moved{mainBox.x + 16, mainBox.y + 8, mainBox.width, mainBox.height};
    EXPECT_TRUE(WaitUntil([&] { return x.box(main) == moved; })) << "the window did not move by its keys";
    // Close, one down from Move, is Cancel.
    mainBox = moved;
    ASSERT_EQ(x.key({"alt+space"}), 0);
    waitForMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.key({"Down", "Return"}), 0);
    expectCancelled();
}

TEST_F(ConfigDesktop, MnemonicsMoveTheFocusInTheChangePasswordDialogAndTypeNothing) {
    std::string stored = "petal";
    EncodePassword(stored.data());
    ini += "[ScreenSaver]\r\nPassword=" + stored + "\r\n";
    dir.write("windows/CONTROL.INI", ini);
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    unsigned long dialog = 0;
    openDialog(426, 202, &dialog);
    ASSERT_FALSE(HasFatalFailure());
    // The old password has the focus; Alt+N and Alt+R move it on. A letter of
    // theirs typed anywhere would make the old password wrong or the two
    // new ones differ.
    ASSERT_EQ(x.xdotool("type", {"petal"}), 0);
    ASSERT_EQ(x.key({"alt+n"}), 0);
    ASSERT_EQ(x.xdotool("type", {"new"}), 0);
    ASSERT_EQ(x.key({"alt+r"}), 0);
    ASSERT_EQ(x.xdotool("type", {"new"}), 0);
    ASSERT_EQ(x.key({"Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return mainAlone(); })) << "the change-password dialog stayed (a message box?)\n"
                                                        << petal->log();
    std::string saved = "new";
    EncodePassword(saved.data());
    EXPECT_NE(dir.read("windows/CONTROL.INI").find("Password=" + saved + "\r\n"), std::string::npos)
        << dir.read("windows/CONTROL.INI");
    ASSERT_EQ(x.key({"Escape"}), 0);
    EXPECT_EQ(petal->process().waitExit(), 1) << petal->log();
}

TEST_F(ConfigDesktop, AMnemonicThatOpensADialogAtAPersonsPaceLeavesTheTypingToIt) {
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    // Alt is let go only once the change-password dialog has the keyboard, as a
    // person's hand is, and the letters come as a person types them: each
    // reaches the new password, none lights the system box.
    ASSERT_EQ(x.xdotool("keydown", {"alt"}), 0);
    ASSERT_EQ(x.key({"s"}), 0);
    unsigned long dialog = 0;
    waitForDialog(&dialog);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(x.xdotool("keyup", {"alt"}), 0);
    ASSERT_EQ(x.xdotool("type", {"--delay", "150", "abc"}), 0);
    ASSERT_EQ(x.key({"Tab"}), 0);
    ASSERT_EQ(x.xdotool("type", {"--delay", "150", "abc"}), 0);
    ASSERT_EQ(x.key({"Return"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return mainAlone(); })) << "the change-password dialog stayed (its system menu open?)\n"
                                                        << petal->log();
    std::string saved = "abc";
    EncodePassword(saved.data());
    EXPECT_NE(dir.read("windows/CONTROL.INI").find("Password=" + saved + "\r\n"), std::string::npos)
        << dir.read("windows/CONTROL.INI");
    ASSERT_EQ(x.key({"Escape"}), 0);
    EXPECT_EQ(petal->process().waitExit(), 1) << petal->log();
}

// Cursor 238 as the server should show it: black, white and clear, its hot spot at 0, 0.
desktop_test::CursorImage DragCursor() {
    desktop_test::CursorImage c;
    for (const layer::CursorResource& r : PetalResources().cursors) {
        if (r.id != kCursorDrag) continue;
        c.width = layer::kCursorSize;
        c.height = layer::kCursorSize;
        c.hotX = r.hotX;
        c.hotY = r.hotY;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                c.pixels.push_back(r.rows[y][x] == '#' ? 0xFF000000 : r.rows[y][x] == 'o' ? 0xFFFFFFFF : 0);
    }
    return c;
}

TEST_F(ConfigDesktop, ThePointerShowsTheCursorOfWhatItIsOver) {
    ini = desktop_test::SaverIni({"RED.BMP", "BLUE.BMP", "GREEN.BMP"});
    dir.write("windows/CONTROL.INI", ini);
    openMain();
    ASSERT_FALSE(HasFatalFailure());
    auto pointAt = [&](int x0, int y0) {
        ASSERT_EQ(x.xdotool("mousemove", {std::to_string(x0), std::to_string(y0)}), 0);
    };
    // The arrow over the dialog's face.
    desktop_test::CursorImage arrow;
    pointAt(mainBox.x + 4 + 250, mainBox.y + 24 + 60);
    ASSERT_TRUE(WaitUntil([&] {
        arrow = x.cursor();
        return arrow.width > 0 && arrow != DragCursor();
    }));
    // The I-beam over the change-password dialog's new password (the old one is disabled without one stored).
    unsigned long dialog = 0;
    openDialog(426, 202, &dialog);
    ASSERT_FALSE(HasFatalFailure());
    Box d = x.box(dialog).value_or(Box{});
    pointAt(d.x + 4 + 280, d.y + 24 + 56);
    EXPECT_TRUE(WaitUntil([&] {
        desktop_test::CursorImage now = x.cursor();
        return now.width > 0 && now != arrow;
    })) << "no I-beam over the edit";
    pointAt(d.x + 4 + 100, d.y + 24 + 140);
    EXPECT_TRUE(WaitUntil([&] { return x.cursor() == arrow; })) << "no arrow over the dialog's face";
    ASSERT_EQ(x.key({"Escape"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return mainAlone(); }));
    // Cursor 238 while a row of the picture list is dragged, the arrow again when it drops.
    openDialog(114, 180, &dialog);
    ASSERT_FALSE(HasFatalFailure());
    d = x.box(dialog).value_or(Box{});
    pointAt(d.x + 4 + 60, d.y + 24 + 108);
    ASSERT_EQ(x.xdotool("mousedown", {"1"}), 0);
    pointAt(d.x + 4 + 60, d.y + 24 + 140);
    EXPECT_TRUE(WaitUntil([&] { return x.cursor() == DragCursor(); })) << "no drag cursor\n" << petal->log();
    ASSERT_EQ(x.xdotool("mouseup", {"1"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return x.cursor() == arrow; })) << "the drag cursor stayed";
    ASSERT_EQ(x.key({"Escape"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return mainAlone(); }));
    ASSERT_EQ(x.key({"Escape"}), 0);
    expectCancelled();
}

}  // namespace
