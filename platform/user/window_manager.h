// The window manager behind USER: a front that owns the parts of the window
// system and keeps one call for each thing USER asks of it. The parts are
// the window tree, the message queue, focus and activation, the cursor and
// the compositor; each reaches the others through Parts.
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/user/compositor.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/queue.h"
#include "platform/user/windows.h"

namespace layer::user {

// Owns nothing: every field is a reference, so a Parts cannot be pointed elsewhere once made and
// is good only while the objects it names live. Through it a part can call any other, in cycles
// too, without owning it.
struct Parts {
    Host& host;
    WindowTree& tree;
    MessageQueue& queue;
    Focus& focus;
    Cursor& cursor;
    Compositor& compositor;
};

// The inline methods add no checks and no state: each passes its arguments straight to one part,
// so a change of behaviour belongs in that part. Methods that take a Window& need a window that
// exists; a caller with only an HWND goes through find first and handles null before it
// dereferences.
class WindowManager {
public:
    // The host is kept by reference and not owned, so it must outlive the manager.
    explicit WindowManager(Host& host);
    // The parts are members, so they are all still alive while the destructor's body runs and go
    // only after it.
    ~WindowManager();
    // A copy is ruled out because the copied references in parts_ would still name the first
    // manager's parts, not the copy's own.
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Gives a reference, so callers have no null to test for.
    static WindowManager& current();

    Host& host() { return host_; }

    // Modules.
    HINSTANCE loadModule(const ModuleResources& resources) { return tree_.loadModule(resources); }
    const ModuleResources* resources(HINSTANCE instance) const { return tree_.resources(instance); }

    // Classes.
    ATOM registerClass(const WNDCLASS& wc) { return tree_.registerClass(wc); }
    bool unregisterClass(const std::string& name) { return tree_.unregisterClass(name); }
    const WindowClass* findClass(const std::string& name) const { return tree_.findClass(name); }
    // Unlike findClass this gives a class that can be written to. The class is shared, so a change
    // made through one window reaches the others of that class.
    WindowClass* classOf(const Window& w) { return tree_.classOf(w); }

    // Windows.
    HWND createWindow(DWORD exStyle, const WindowClass& cls, LPCSTR name, DWORD style, Rect rect, HWND parentOrOwner,
                      WORD id, HINSTANCE instance, void* param) {
        return tree_.createWindow(exStyle, cls, name, style, rect, parentOrOwner, id, instance, param);
    }
    bool destroyWindow(HWND hwnd) { return tree_.destroyWindow(hwnd); }
    // The pointer carries no ownership: keep the handle, not the pointer, across calls that may
    // destroy the window, and look it up again.
    Window* find(HWND hwnd) { return tree_.find(hwnd); }
    HWND desktop() const { return tree_.desktop(); }
    Window* topLevelOf(Window* w) { return tree_.topLevelOf(w); }
    bool visible(const Window& w) { return tree_.visible(w); }
    bool enabledChain(Window& w) { return tree_.enabledChain(w); }
    // Showing a window asks for activation too unless the caller passes false.
    void show(Window& w, bool visible, bool activate = true) { tree_.show(w, visible, activate); }
    void enable(Window& w, bool enable) { tree_.enable(w, enable); }
    void move(Window& w, Rect rect, bool repaint) { tree_.move(w, rect, repaint); }
    Rect clientRect(const Window& w) const { return tree_.clientRect(w); }
    Rect clientInScreen(Window& w) { return tree_.clientInScreen(w); }
    Rect windowInScreen(Window& w) { return tree_.windowInScreen(w); }
    Rect insets(const Window& w) const { return tree_.insets(w); }
    // Takes the text by value and moves it on, so a temporary string reaches the tree without
    // being copied.
    void setText(Window& w, std::string text) { tree_.setText(w, std::move(text)); }
    HWND windowFromPoint(int x, int y) { return tree_.windowFromPoint(x, y); }
    // A list by value: windows made or destroyed while a caller walks it do not disturb the walk,
    // but a handle in it may have gone stale by its turn.
    std::vector<HWND> topLevels() const { return tree_.topLevels(); }  // top first

    // Painting.
    HDC getDC(Window& w, bool clientOnly) { return compositor_.getDC(w, clientOnly); }
    void releaseDC(HDC hdc) { compositor_.releaseDC(hdc); }
    HWND windowOfDC(HDC hdc) const { return compositor_.windowOf(hdc); }
    void invalidate(Window& w, const Rect* clientRect, bool erase) { compositor_.invalidate(w, clientRect, erase); }
    void validate(Window& w, const Rect* clientRect) { compositor_.validate(w, clientRect); }
    void updateWindow(Window& w) { compositor_.updateWindow(w); }
    void paintNonClient(Window& w) { compositor_.paintNonClient(w); }
    void compose() { compositor_.compose(); }

    // Messages.
    LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return queue_.send(hwnd, message, wParam, lParam);
    }
    bool post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return queue_.post(hwnd, message, wParam, lParam);
    }
    void postQuit(int code) { queue_.postQuit(code); }
    // Taking and waiting are separate choices, so this one call can serve both a blocking fetch
    // that removes the message and a look that leaves it queued and returns at once.
    bool getMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait) {
        return queue_.getMessage(msg, filter, filterMin, filterMax, remove, wait);
    }
    LRESULT dispatch(const MSG& msg) { return queue_.dispatch(msg); }
    bool translate(const MSG& msg) { return queue_.translate(msg); }
    bool ended() const { return queue_.ended(); }

    // Timers.
    UINT setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc) { return queue_.setTimer(hwnd, id, period, proc); }
    bool killTimer(HWND hwnd, UINT id) { return queue_.killTimer(hwnd, id); }

    // Hooks: the message filter chain, most recent first.
    HHOOK setMessageFilter(HOOKPROC proc) { return queue_.setMessageFilter(proc); }
    // A filter is removed by its procedure, not by the HHOOK that setMessageFilter gave, so the
    // caller must keep the same procedure address.
    bool removeMessageFilter(HOOKPROC proc) { return queue_.removeMessageFilter(proc); }
    LRESULT callNextFilter(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
        return queue_.callNextFilter(code, wParam, lParam, next);
    }
    bool callMessageFilter(MSG* msg, int code) { return queue_.callMessageFilter(msg, code); }

    // Focus and activation.
    HWND setFocus(HWND hwnd) { return focus_.setFocus(hwnd); }
    HWND focus() const { return focus_.focus(); }
    HWND activate(HWND hwnd) { return focus_.activate(hwnd); }
    HWND active() const { return focus_.active(); }
    HWND setCapture(HWND hwnd) { return focus_.setCapture(hwnd); }
    HWND capture() const { return focus_.capture(); }
    // Key state and the Alt tap come from the queue, although focus, activation and capture beside
    // them are kept by Focus.
    int16_t keyState(int vk) const { return queue_.keyState(vk); }
    bool takeAltTap() { return queue_.takeAltTap(); }
    void forgetAltTap() { queue_.forgetAltTap(); }

    // The cursor.
    HCURSOR setCursor(HCURSOR cursor) { return cursor_.setCursor(cursor); }
    HCURSOR cursor() const { return cursor_.cursor(); }
    int showCursor(bool show) { return cursor_.showCursor(show); }
    POINT cursorPos() const { return cursor_.pos(); }
    void setCursorPos(int x, int y) { cursor_.setPos(x, y); }
    // The id is a 16-bit number, not a resource name: a wider value is cut to its low word,
    // 0x10005 to 5.
    HCURSOR loadCursor(HINSTANCE instance, WORD id) { return cursor_.loadCursor(instance, id); }
    bool destroyCursor(HCURSOR cursor) { return cursor_.destroyCursor(cursor); }

    // Registered messages.
    UINT registerMessage(const std::string& name) { return queue_.registerMessage(name); }

    // Text input through the host's input method.
    bool enableTextInput(bool enable) { return queue_.enableTextInput(enable); }

private:
    Host& host_;
    // Declared before the parts, so it is initialised first and its references name members not
    // yet constructed. Binding them is allowed, but a part's constructor may only store the Parts,
    // or use parts declared above its own.
    Parts parts_;
    // Members are built in this order and destroyed in reverse: the tree is first up and last
    // down. The destructors of the parts below can still reach it, while its own must not call
    // them. Reordering these fields changes both.
    WindowTree tree_;
    MessageQueue queue_;
    Focus focus_;
    Cursor cursor_;
    Compositor compositor_;
};

// The window behind a handle, or null.
Window* FindWindow(HWND hwnd);

}  // namespace layer::user
