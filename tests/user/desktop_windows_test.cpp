// Top-level windows on a host that shows each as a desktop window of its own:
// what the layer tells the host, and what it makes of the desktop's input,
// close, focus and moves. The host is the headless one, recording.
#include <algorithm>
#include <deque>
#include <map>

#include "platform/user/dialog_internal.h"
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

using layer::DesktopWindow;
using layer::HostEvent;

constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// The headless host, but with desktop windows: it records what it is told,
// and hands out the events a test gives it before those of the script.
class DesktopHost : public layer::HeadlessHost {
public:
    DesktopHost() : HeadlessHost(640, 480, layer::Script{}, 10000) {}

    bool desktopWindows() const override { return true; }
    void createWindow(const DesktopWindow& w) override {
        windows[w.hwnd] = w;
        log.push_back("create " + std::to_string(w.hwnd));
    }
    void destroyWindow(HWND hwnd) override {
        windows.erase(hwnd);
        log.push_back("destroy " + std::to_string(hwnd));
    }
    void showWindow(HWND hwnd, bool visible) override {
        log.push_back((visible ? "show " : "hide ") + std::to_string(hwnd));
    }
    void moveWindow(HWND hwnd, const layer::Rect& r) override { windows[hwnd].rect = r; }
    void setWindowTitle(HWND hwnd, const std::string& title) override { windows[hwnd].title = title; }
    void activateWindow(HWND hwnd) override { log.push_back("activate " + std::to_string(hwnd)); }
    void presentWindow(HWND hwnd, const layer::Surface& pixels, const layer::Rect& dirty) override {
        if (dirty == pixels.bounds()) log.push_back("present whole " + std::to_string(hwnd));
    }
    void present(const layer::Surface&, const std::vector<layer::Rect>&) override { ++screenPresents; }
    std::optional<HostEvent> wait(std::optional<uint64_t> deadline) override {
        if (events.empty()) return HeadlessHost::wait(deadline);
        HostEvent e = events.front();
        events.pop_front();
        return e;
    }

    void give(HostEvent::Type type, HWND window, int x = 0, int y = 0) {
        HostEvent e;
        e.type = type;
        e.window = window;
        e.x = x;
        e.y = y;
        events.push_back(e);
    }
    size_t logged(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    // Where the line first comes in the log; the log's length when it never does.
    size_t where(const std::string& line) const {
        return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }

    std::map<HWND, DesktopWindow> windows;
    std::vector<std::string> log;
    std::deque<HostEvent> events;
    int screenPresents = 0;
};

class DesktopWindowsTest : public petal_test::LayerTest<DesktopHost> {
protected:
    void SetUp() override {
        StartLayer();
        RegisterParentClass();
    }

    // Runs the message loop until nothing is left to do.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    static std::string N(HWND h) { return std::to_string(h); }
};

TEST_F(DesktopWindowsTest, EachTopLevelWindowIsADesktopWindowShownWithItsPixels) {
    HWND main = CreateWindow(kParentClass, "Main", kFramed, 100, 50, 300, 200, 0, 0, 0, nullptr);
    HWND list = CreateWindow(kParentClass, "", WS_POPUP | WS_BORDER | WS_VISIBLE, 120, 90, 80, 60, main, 0, 0, nullptr);
    HWND child = MakeChild(main, "button", "OK", BS_PUSHBUTTON, IDOK, 10, 10, 80, 28);
    Pump();
    wm().compose();

    ASSERT_EQ(host().windows.size(), 2u) << "children are no desktop windows";
    EXPECT_FALSE(host().windows.count(child));
    const DesktopWindow& m = host().windows[main];
    EXPECT_EQ(m.kind, DesktopWindow::Kind::Framed);
    EXPECT_EQ(m.owner, 0);
    EXPECT_EQ(m.rect, (layer::Rect{100, 50, 400, 250}));
    EXPECT_EQ(m.title, "Main");
    const DesktopWindow& l = host().windows[list];
    EXPECT_EQ(l.kind, DesktopWindow::Kind::Popup);
    EXPECT_EQ(l.owner, main);
    for (HWND h : {main, list}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(host().logged("show " + N(h)), 1u);
        EXPECT_LT(host().where("present whole " + N(h)), host().where("show " + N(h))) << "shown before its pixels";
    }
    EXPECT_EQ(host().screenPresents, 0) << "there is no screen to compose";

    // Moves, titles, hiding and the end reach the desktop; owned windows go first.
    MoveWindow(main, 10, 20, 300, 200, TRUE);
    EXPECT_EQ(host().windows[main].rect, (layer::Rect{10, 20, 310, 220}));
    SetWindowText(main, "\x83\x79\x83\x5E\x83\x8B");  // ペタル in Shift-JIS
    EXPECT_EQ(host().windows[main].title, "\xE3\x83\x9A\xE3\x82\xBF\xE3\x83\xAB");
    ShowWindow(list, SW_HIDE);
    EXPECT_EQ(host().logged("hide " + N(list)), 1u);
    DestroyWindow(main);
    EXPECT_TRUE(host().windows.empty());
    EXPECT_LT(host().where("destroy " + N(list)), host().where("destroy " + N(main)));
}

// The dialog of the modal tests: what it does at the start, and how it ended.
struct ModalRun {
    DesktopHost* host = nullptr;
    HWND owner = 0;
    HWND dialog = 0;
    std::vector<std::string> logAtEnd;
};
ModalRun* g_run = nullptr;

BOOL ModalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        g_run->dialog = dialog;
        // The desktop closes the disabled owner, gives it the keyboard, then closes the dialog.
        g_run->host->give(HostEvent::Type::Close, g_run->owner);
        g_run->host->give(HostEvent::Type::FocusGained, g_run->owner);
        g_run->host->give(HostEvent::Type::Close, dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        g_run->logAtEnd = g_run->host->log;
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

constexpr layer::DialogItemTemplate kModalItems[] = {
    {IDOK, "button", "OK", 4, 4, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "button", "Cancel", 50, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr layer::DialogTemplate kModal{
    1, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "Modal", 10, 10, 100, 30, kModalItems};

TEST_F(DesktopWindowsTest, TheDesktopsCloseIsCancelAndTheDisabledOwnerHandsEverythingToItsDialog) {
    ModalRun run;
    run.host = &host();
    g_run = &run;
    run.owner = CreateWindow(kParentClass, "Owner", kFramed, 0, 0, 400, 300, 0, 0, 0, nullptr);
    int result = layer::user::RunModalDialog(0, kModal, run.owner, ModalProc, 0, MSGF_DIALOGBOX);
    g_run = nullptr;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(IsWindow(run.owner)) << "the owner closed behind its dialog";
    EXPECT_TRUE(IsWindowEnabled(run.owner));
    // The dialog came forward when it showed, at the close of its owner and
    // when the owner was given the keyboard.
    size_t forward = 0;
    for (size_t i = host().where("show " + N(run.dialog)); i < run.logAtEnd.size(); ++i)
        forward += run.logAtEnd[i] == "activate " + N(run.dialog);
    EXPECT_EQ(forward, 3u);
    EXPECT_EQ(GetActiveWindow(), run.owner);
    DestroyWindow(run.owner);
}

TEST_F(DesktopWindowsTest, AWindowTheDesktopMovedIsWhereTheDesktopSays) {
    HWND main = CreateWindow(kParentClass, "Main", kFramed, 100, 50, 300, 200, 0, 0, 0, nullptr);
    MakeChild(main, "button", "OK", BS_PUSHBUTTON, IDOK, 10, 10, 80, 28);
    Pump();
    host().give(HostEvent::Type::Moved, main, 200, 150);
    // A click on the button where it now is; the host says which window it was in.
    host().give(HostEvent::Type::ButtonDown, main, 200 + 4 + 20, 150 + 24 + 20);
    host().give(HostEvent::Type::ButtonUp, main, 200 + 4 + 20, 150 + 24 + 20);
    Pump();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(host().windows[main].rect.left, 100) << "the desktop was told of a move it made itself";
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].id, IDOK);
    DestroyWindow(main);
}

TEST_F(DesktopWindowsTest, ThePointerComingIntoAnotherWindowWhereItWasIsOverThatWindow) {
    // The desktop first tells of the pointer in the window it left, then in
    // the one it came into, at the same place: over the edit of the one in front.
    HWND back = CreateWindow(kParentClass, "Back", kFramed, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND front = CreateWindow(kParentClass, "Front", kFramed, 100, 100, 200, 100, 0, 0, 0, nullptr);
    MakeChild(front, "edit", "", WS_BORDER, 1, 10, 10, 100, 24);
    Pump();
    host().give(HostEvent::Type::MouseMove, back, 150, 140);
    host().give(HostEvent::Type::MouseMove, front, 150, 140);
    Pump();
    EXPECT_EQ(host().cursorLook().kind, layer::CursorLook::Kind::IBeam);
    DestroyWindow(front);
    DestroyWindow(back);
}

// The keys a window heard, and the system commands, which go no further.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

LRESULT HearingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: Heard().push_back("key " + std::to_string(wParam)); break;
        case WM_SYSKEYDOWN: Heard().push_back("syskey " + std::to_string(wParam)); break;
        case WM_SYSCOMMAND: Heard().push_back("command " + std::to_string(wParam & 0xFFF0)); return 0;
        default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DesktopWindowsTest, AKeyFoundHeldAsTheKeyboardComesIsDownButNoPress) {
    // The desktop lets Alt go as the keyboard leaves one window of the
    // program and finds it held as the keyboard comes to the next: its
    // release then is no tap of Alt, and a letter with it is Alt's.
    struct Case {
        const char* name;
        std::vector<HostEvent> events;
        std::vector<std::string> heard;
    };
    auto key = [](WORD vk, bool down, bool held = false) {
        HostEvent e;
        e.type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
        e.vk = vk;
        e.held = held;
        return e;
    };
    const std::string menu = "command " + std::to_string(SC_KEYMENU);
    const Case cases[] = {
        {"Alt pressed and let go alone", {key(VK_MENU, true), key(VK_MENU, false)}, {"syskey 18", menu}},
        {"Alt found held, then let go", {key(VK_MENU, true, true), key(VK_MENU, false)}, {}},
        {"Alt let go as the keyboard left, found held, then let go",
         {key(VK_MENU, true), key('S', true), key('S', false), key(VK_MENU, false), key(VK_MENU, true, true),
          key(VK_MENU, false)},
         {"syskey 18", "syskey 83"}},
        {"Alt found held, then a letter",
         {key(VK_MENU, true, true), key('N', true), key('N', false), key(VK_MENU, false)},
         {"syskey 78"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = CreateWindow(kParentClass, "Keys", kFramed, 0, 0, 300, 200, 0, 0, 0, nullptr);
        SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<FARPROC>(HearingProc));
        Pump();
        Heard().clear();
        host().events.assign(c.events.begin(), c.events.end());
        Pump();
        EXPECT_EQ(Heard(), c.heard);
        DestroyWindow(w);
    }
}

}  // namespace
}  // namespace user_test
