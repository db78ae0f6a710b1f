// The window manager behind USER: the window table, the z-order of top-level
// windows, activation and focus, the message queue with its timers and hooks,
// the cursor, and the compositor that puts the windows on the host's screen.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/host/host.h"
#include "platform/user/resource.h"
#include "platform/user/user.h"

namespace layer::user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    int windowExtra = 0;
};

// Per-control state; each control keeps its own derived record.
struct ControlData {
    virtual ~ControlData() = default;
};

struct DialogData;

struct Window {
    HWND handle = 0;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = 0;  // children only
    HWND owner = 0;   // top-level windows only
    WORD id = 0;
    HINSTANCE instance = 0;
    Rect rect;  // window rectangle: parent's client coordinates, screen for top-level windows
    std::vector<HWND> children;  // first is on top
    std::unique_ptr<Surface> surface;  // top-level windows: the window's pixels, non-client area included
    Rect update;  // client coordinates
    bool erase = false;
    bool destroying = false;
    bool created = false;
    HFONT font = 0;
    std::vector<uint8_t> extra;
    std::unique_ptr<DialogData> dialog;
    std::unique_ptr<ControlData> control;
    bool systemCloseEnabled = true;  // the close command of the system menu
    struct Scroll {
        int minimum = 0;
        int maximum = 100;
        int position = 0;
    } scroll[3];  // SB_HORZ, SB_VERT, SB_CTL
};

struct Timer {
    HWND hwnd;
    UINT id;
    UINT period;
    TIMERPROC proc;
    uint64_t start;
    uint64_t due;
};

struct ProgramModule {
    HINSTANCE handle;
    const ModuleResources* resources;
};

class WindowManager {
public:
    explicit WindowManager(Host& host);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    static WindowManager& current();

    Host& host() { return host_; }

    // Modules.
    HINSTANCE loadModule(const ModuleResources& resources);
    const ModuleResources* resources(HINSTANCE instance) const;

    // Classes.
    ATOM registerClass(const WNDCLASS& wc);
    bool unregisterClass(const std::string& name);
    const WindowClass* findClass(const std::string& name) const;

    // Windows.
    HWND createWindow(DWORD exStyle, const WindowClass& cls, LPCSTR name, DWORD style, Rect rect, HWND parentOrOwner,
                      WORD id, HINSTANCE instance, void* param);
    bool destroyWindow(HWND hwnd);
    Window* find(HWND hwnd);
    HWND desktop() const { return desktop_; }
    bool isTopLevel(const Window& w) const { return !(w.style & WS_CHILD); }
    Window* topLevelOf(Window* w);
    bool visible(const Window& w);
    bool enabledChain(Window& w);
    void show(Window& w, bool visible);
    void enable(Window& w, bool enable);
    void move(Window& w, Rect rect, bool repaint);
    Rect clientRect(const Window& w) const;        // in the window's own client coordinates
    Rect clientInScreen(Window& w);                 // client rectangle in screen coordinates
    Rect windowInScreen(Window& w);
    Rect insets(const Window& w) const;             // non-client thickness: left, top, right, bottom
    void setText(Window& w, std::string text);
    HWND windowFromPoint(int x, int y);
    std::vector<HWND> topLevels() const { return zorder_; }  // top first

    // Painting.
    HDC getDC(Window& w, bool clientOnly);
    void releaseDC(HDC hdc);
    void invalidate(Window& w, const Rect* clientRect, bool erase);
    void validate(Window& w, const Rect* clientRect);
    void updateWindow(Window& w);
    void paintNonClient(Window& w);
    void compose();

    // Messages.
    LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void postQuit(int code);
    bool getMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait);
    LRESULT dispatch(const MSG& msg);
    bool translate(const MSG& msg);
    bool ended() const { return ended_; }

    // Timers.
    UINT setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc);
    bool killTimer(HWND hwnd, UINT id);

    // Hooks: the message filter chain, most recent first.
    HHOOK setMessageFilter(HOOKPROC proc);
    bool removeMessageFilter(HOOKPROC proc);
    LRESULT callNextFilter(int code, WPARAM wParam, LPARAM lParam, HHOOK* next);
    bool callMessageFilter(MSG* msg, int code);

    // Focus and activation.
    HWND setFocus(HWND hwnd);
    HWND focus() const { return focus_; }
    HWND activate(HWND hwnd);
    HWND active() const { return active_; }
    HWND setCapture(HWND hwnd);
    HWND capture() const { return capture_; }
    int16_t keyState(int vk) const;

    // The cursor.
    HCURSOR setCursor(HCURSOR cursor);
    HCURSOR cursor() const { return cursor_; }
    int showCursor(bool show);
    POINT cursorPos() const { return cursorPos_; }
    void setCursorPos(int x, int y);
    HCURSOR loadCursor(HINSTANCE instance, WORD id);

    // Registered messages.
    UINT registerMessage(const std::string& name);

    // Text input through the host's input method.
    bool enableTextInput(bool enable);

private:
    HWND allocHandle();
    void link(Window& w);
    void unlink(Window& w);
    void destroyTree(HWND hwnd);
    void raise(Window& w);
    bool inTopBand(const Window& w) const;
    void bringOwnedAbove(HWND owner);
    void activateNextAfter(HWND gone);
    void structureChanged(const Rect& screenRect);
    void noteWindowUnderCursor();
    void handleHostEvent(const HostEvent& e);
    void mouseEvent(UINT message, int x, int y);
    void keyEvent(WORD vk, bool down);
    void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool findPaint(HWND hwnd, MSG* msg);
    bool matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) const;
    void pollHost();
    void waitHost(std::optional<uint64_t> deadline);
    std::optional<uint64_t> nextTimerDue() const;
    WORD mouseKeyFlags() const;
    void updateCursorVisibility();

    Host& host_;
    std::vector<std::unique_ptr<Window>> windows_;  // indexed by handle
    HWND nextHandle_ = 1;
    std::map<std::string, std::unique_ptr<WindowClass>> classes_;  // upper-cased name
    std::vector<ProgramModule> modules_;
    HWND desktop_ = 0;
    std::vector<HWND> zorder_;  // top-level windows, top first
    std::deque<MSG> posted_;
    std::deque<MSG> input_;
    std::optional<int> quit_;
    bool ended_ = false;
    std::vector<Timer> timers_;
    std::vector<HOOKPROC> filters_;  // most recent first
    HWND focus_ = 0;
    HWND active_ = 0;
    HWND capture_ = 0;
    HWND lastUnderCursor_ = 0;
    bool checkUnderCursor_ = false;
    bool hostHasFocus_ = true;
    HCURSOR cursor_ = 0;
    int cursorShowCount_ = 0;
    bool cursorShownOnHost_ = true;
    POINT cursorPos_{0, 0};
    uint8_t keys_[256] = {};
    WORD typingKey_ = 0;     // the key last pressed, while it is down
    HWND typingTarget_ = 0;  // the window that got it
    std::map<std::string, UINT> registered_;
    UINT nextRegistered_ = 0xC000;
    bool textInput_ = true;
    Surface screen_;
    Rect screenDirty_;
    std::map<HDC, HWND> dcs_;
    std::vector<HCURSOR> cursors_;
};

// The window behind a handle, or null.
Window* FindWindow(HWND hwnd);

}  // namespace layer::user
