// The window tree: the table of windows behind the handles, the classes and
// modules they come from, the z-order of the top-level windows and their
// owners, and the geometry of frames and client areas.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/user/resource.h"
#include "platform/user/user.h"

namespace layer::user {

struct Parts;

constexpr int kCaptionHeight = 20;
// Two presses at most this far apart (ms) make a double click.
constexpr uint64_t kDoubleClickTime = 500;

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

// One command of a window's system menu; id 0 is a separator. The text has
// its mnemonic after '&' and its shortcut after a tab.
struct MenuItem {
    UINT id = 0;
    const char* text = "";
    UINT state = MF_ENABLED;  // MF_GRAYED and MF_DISABLED
};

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
    Rect rect;                         // window rectangle: parent's client coordinates, screen for top-level windows
    std::vector<HWND> children;        // first is on top
    std::unique_ptr<Surface> surface;  // top-level windows: the window's pixels, non-client area included
    Rect update;                       // client coordinates
    bool erase = false;
    bool destroying = false;
    bool created = false;
    HFONT font = 0;
    std::vector<uint8_t> extra;
    std::unique_ptr<DialogData> dialog;
    std::unique_ptr<ControlData> control;
    std::vector<MenuItem> systemMenu;  // the window's own, made when first asked for
    bool systemBoxLit = false;         // the keyboard is in the menus, at the system box
    struct Scroll {
        int minimum = 0;
        int maximum = 100;
        int position = 0;
    } scroll[3];  // SB_HORZ, SB_VERT, SB_CTL

    // A child lives in its parent's client area; any other window is a
    // top-level window, on the screen with an owner or none.
    bool isChild() const { return (style & WS_CHILD) != 0; }
};

struct ProgramModule {
    HINSTANCE handle;
    const ModuleResources* resources;
};

class WindowTree {
public:
    explicit WindowTree(Parts& parts);
    ~WindowTree();
    WindowTree(const WindowTree&) = delete;
    WindowTree& operator=(const WindowTree&) = delete;

    // The desktop: a window of the screen's size behind every other.
    void createDesktop(int width, int height);
    // The desktop takes the screen's new size.
    void resizeDesktop(int width, int height);

    // Modules.
    HINSTANCE loadModule(const ModuleResources& resources);
    const ModuleResources* resources(HINSTANCE instance) const;

    // Classes.
    ATOM registerClass(const WNDCLASS& wc);
    bool unregisterClass(const std::string& name);
    const WindowClass* findClass(const std::string& name) const;
    // The class a window belongs to, to change it (SetClassWord).
    WindowClass* classOf(const Window& w);

    // Windows.
    HWND createWindow(DWORD exStyle, const WindowClass& cls, LPCSTR name, DWORD style, Rect rect, HWND parentOrOwner,
                      WORD id, HINSTANCE instance, void* param);
    bool destroyWindow(HWND hwnd);
    Window* find(HWND hwnd);
    HWND desktop() const { return desktop_; }
    Window* topLevelOf(Window* w);
    bool visible(const Window& w);
    bool enabledChain(Window& w);
    void show(Window& w, bool visible, bool activate = true);
    void enable(Window& w, bool enable);
    void move(Window& w, Rect rect, bool repaint);
    void setText(Window& w, std::string text);

    // Geometry.
    Rect clientRect(const Window& w) const;  // in the window's own client coordinates
    Rect clientInScreen(Window& w);          // client rectangle in screen coordinates
    Rect windowInScreen(Window& w);
    Rect insets(const Window& w) const;  // non-client thickness: left, top, right, bottom
    HWND windowFromPoint(int x, int y);
    // The window under a point of the screen inside this top-level window.
    HWND childFromPoint(Window& top, int x, int y);
    // The modal dialog, or other enabled window, that the owner owns
    // directly or through its owned windows, topmost first; 0 for none.
    HWND enabledPopupOf(HWND owner);

    // The z-order.
    const std::vector<HWND>& topLevels() const { return zorder_; }  // top first
    void raise(Window& w);

private:
    HWND allocHandle();
    void link(Window& w);
    void unlink(Window& w);
    void destroyTree(HWND hwnd);
    bool inTopBand(const Window& w) const;
    void bringOwnedAbove(HWND owner);

    Parts& parts_;
    std::vector<std::unique_ptr<Window>> windows_;  // indexed by handle
    HWND nextHandle_ = 1;
    std::map<std::string, std::unique_ptr<WindowClass>> classes_;  // name as text::FoldCase gives it
    std::vector<ProgramModule> modules_;
    HWND desktop_ = 0;
    std::vector<HWND> zorder_;  // top-level windows, top first
};

}  // namespace layer::user
