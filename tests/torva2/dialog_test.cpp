// Dialog services: values after group box titles, and centring.
#include <filesystem>
#include <fstream>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "tests/support/scratch_dir.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

class DialogServicesTest : public EngineTest {
protected:
    // A dialog of width x height over an owner window of the rectangle given
    // (none when it is empty), centred by the engine: where it went.
    RECT CentredDialog(const RECT& owner, int width, int height) {
        HWND ownerWindow = owner.right > owner.left
                               ? MakeWindow(owner.left, owner.top, owner.right - owner.left, owner.bottom - owner.top)
                               : 0;
        HWND dialog = MakeWindow(5, 5, width, height, ownerWindow);
        EngineInitDialog(dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        return r;
    }
};

// Captions are held in code page 932; converting them to UTF-8 lets them be compared with u8
// literals and printed legibly on failure. Text beyond the 256-byte buffer would be cut.
std::string Utf8Text(HWND hwnd) {
    char buffer[256];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return layer::cp932::ToUtf8(buffer);
}

std::string Sjis(const char8_t* utf8) { return layer::cp932::FromUtf8(reinterpret_cast<const char*>(utf8)); }

// Two boxes are used so that each has to keep its own title. A second value must replace the
// first, giving "title: 5分" and not "title: 10秒 5分".
TEST_F(DialogServicesTest, ValueFollowsTheTitleAndReplacesTheLastOne) {
    HWND dialog = MakeWindow(0, 0, 300, 200);
    HWND interval = MakeChild(dialog, "BUTTON", Sjis(u8"画面の切替間隔(&I):").c_str(), BS_GROUPBOX, 155, 0, 0, 200, 60);
    HWND volume = MakeChild(dialog, "BUTTON", Sjis(u8"音量(&V):").c_str(), BS_GROUPBOX, 158, 0, 80, 200, 60);

    EngineSetItemText(dialog, 155, Sjis(u8"10秒").c_str());
    EXPECT_EQ(Utf8Text(interval), reinterpret_cast<const char*>(u8"画面の切替間隔(&I): 10秒"));
    EngineSetItemText(dialog, 155, Sjis(u8"5分").c_str());
    EXPECT_EQ(Utf8Text(interval), reinterpret_cast<const char*>(u8"画面の切替間隔(&I): 5分"));

    EngineSetItemText(dialog, 158, "OFF");
    // Text and numbers share one title: the number has to displace "OFF" as another text would.
    EngineSetItemNumber(dialog, 158, 3);
    EXPECT_EQ(Utf8Text(volume), reinterpret_cast<const char*>(u8"音量(&V): 3"));
    EngineSetItemNumber(dialog, 158, -12);
    EXPECT_EQ(Utf8Text(volume), reinterpret_cast<const char*>(u8"音量(&V): -12"));

    // A box given a new title by someone else takes that title from then on.
    SetWindowText(volume, "Volume:");
    // A title remembered from before SetWindowText would bring back the Japanese caption here; the
    // expected "Volume: 5" shows that the outside change was noticed.
    EngineSetItemNumber(dialog, 158, 5);
    EXPECT_EQ(Utf8Text(volume), "Volume: 5");

    // A missing control is no harm.
    EngineSetItemText(dialog, 999, "x");
    // Neither an id without a control nor a null dialog has anything to check afterwards; the
    // calls just have to return.
    EngineSetItemNumber(0, 155, 1);
}

// The second box has the same parent and id as the destroyed one. A title kept from the first box
// would give "Speed: 2", so what is remembered must not outlive the window it came from.
TEST_F(DialogServicesTest, TitleIsTakenAfreshForANewWindowUnderTheSameHandle) {
    HWND dialog = MakeWindow(0, 0, 300, 200);
    HWND box = MakeChild(dialog, "BUTTON", "Speed:", BS_GROUPBOX, 155, 0, 0, 200, 60);
    EngineSetItemNumber(dialog, 155, 1);
    DestroyWindow(box);
    HWND again = MakeChild(dialog, "BUTTON", "Size:", BS_GROUPBOX, 155, 0, 0, 200, 60);
    EngineSetItemNumber(dialog, 155, 2);
    EXPECT_EQ(Utf8Text(again), "Size: 2");
}

TEST_F(DialogServicesTest, CentresOverTheOwnerAndStaysOnTheScreen) {
    struct Case {
        RECT owner;  // empty: no owner
        int width, height;
        int x, y;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 200, 100, 220, 190},          // over the screen (640 x 480)
        {{100, 100, 300, 200}, 100, 50, 150, 125},   // over the owner
        {{500, 400, 640, 480}, 300, 200, 340, 280},  // would run off the bottom right
        {{-100, -50, 100, 50}, 300, 200, 0, 0},      // would run off the top left
        {{0, 0, 0, 0}, 800, 600, 0, 0},              // larger than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner.left << "," << c.owner.top << " " << c.width << "x" << c.height);
        const RECT r = CentredDialog(c.owner, c.width, c.height);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
}

TEST_F(DialogServicesTest, OnMonitorsOpensOnThePointersOrTheOwnersMonitor) {
    // A monitor of 400 x 480 and, right of it, one of 240 x 320 at 400, 80.
    host().setMonitors({{0, 0, 400, 480}, {400, 80, 640, 400}});
    struct Case {
        POINT pointer;
        RECT owner;  // empty: no owner
        int width, height;
        int x, y;
    };
    const Case cases[] = {
        {{500, 200}, {0, 0, 0, 0}, 200, 100, 420, 190},  // centred on the pointer's monitor
        {{10, 10}, {0, 0, 0, 0}, 200, 100, 100, 190},
        {{10, 10}, {550, 350, 640, 400}, 200, 100, 440, 300},    // over the owner, kept on its monitor
        {{500, 200}, {300, 100, 450, 200}, 200, 100, 200, 100},  // the owner mostly on the left
        {{500, 200}, {0, 0, 0, 0}, 300, 400, 400, 80},           // larger than the monitor: its top left on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y << " owner " << c.owner.left);
        SetCursorPos(c.pointer.x, c.pointer.y);
        const RECT r = CentredDialog(c.owner, c.width, c.height);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
    }
}

// The help file of text 1009, found first in the Windows directory.
class HelpTest : public DialogServicesTest {
protected:
    void SetUp() override {
        DialogServicesTest::SetUp();
        layer::dos::SetWindowsDirectory(windir_.path().string());
    }
    void WriteHelp(const std::string& text) { windir_.write("PETAL.HLP", text); }
    size_t TopLevels() { return wm().topLevels().size(); }

    petal_test::ScratchDir windir_;
};

TEST_F(HelpTest, OpensTheMainDialogTopic) {
    HWND dialog = MakeWindow(0, 0, 300, 200);
    WriteHelp("@topic 100 Settings\nHow to set up the slide show.\n");
    size_t before = TopLevels();
    EngineHelp(dialog, 0, 0xC002);
    // This must stop the test on failure: without a new window, the active window below would not
    // be the viewer.
    ASSERT_EQ(TopLevels(), before + 1) << "no help viewer";
    HWND viewer = GetActiveWindow();
    char caption[64];
    GetWindowText(viewer, caption, sizeof caption);
    EXPECT_NE(std::string(caption).find("PETAL.HLP"), std::string::npos) << caption;
    // The viewer is not among the windows the fixture destroys, so it is closed here; otherwise it
    // would count as left behind in TearDown.
    WinHelp(dialog, "PETAL.HLP", HELP_QUIT, 0);
    EXPECT_EQ(TopLevels(), before);
}

// The help file exists but holds only topic 9000. The topic has to be looked up before a viewer is
// made, so no window appears and the dialog stays active.
TEST_F(HelpTest, FileWithoutTheTopicOpensNothing) {
    HWND dialog = MakeWindow(0, 0, 300, 200);
    WriteHelp("@topic 9000 Password\nAnother dialog's help.\n");
    size_t before = TopLevels();
    EngineHelp(dialog, 0, 0xC002);
    EXPECT_EQ(TopLevels(), before);
    EXPECT_EQ(GetActiveWindow(), dialog);
}

}  // namespace
}  // namespace torva2_test
