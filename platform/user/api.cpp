// The USER calls: thin entry points over the window manager.
#include <algorithm>
#include <cstring>

#include "platform/accounting.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_manager.h"

using layer::Rect;
using layer::gdi::FromRECT;
using layer::gdi::ToRECT;
using layer::user::Window;
using layer::user::WindowManager;

namespace {

// Looks up the current manager at each call rather than keeping a reference, so an entry point
// works on whichever one is current then. The window calls below share one pattern: turn the
// handle into a Window with find, answer with zero, null or an empty result when there is none,
// and otherwise read the Window's fields or pass the work to the manager.
WindowManager& Wm() { return WindowManager::current(); }

}  // namespace

// ---- module and instance ---------------------------------------------------------

int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    // Emptied before the lookup, so an unknown module or id leaves the caller an empty string
    // along with the result 0.
    buffer[0] = '\0';
    const layer::ModuleResources* res = Wm().resources(hInstance);
    if (!res) return 0;
    for (const layer::StringResource& s : res->strings) {
        if (s.id != id) continue;
        // One byte is held back for the terminator: with bufferMax 10 at most 9 bytes of text are
        // copied and the terminator goes at index 9 or before. The return value counts the text
        // without it.
        size_t i = layer::text::FitText(s.text, static_cast<size_t>(bufferMax - 1));
        std::memcpy(buffer, s.text, i);
        buffer[i] = '\0';
        return static_cast<int>(i);
    }
    return 0;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // There are no other modules to look into: no Pen Windows, no system DLLs.
    (void)module;
    (void)name;
    return nullptr;
}

// The procedure itself serves as its own instance thunk, so proc comes back unchanged. What is
// kept is the count: a successful call adds one ProcInstance to the accounting, and null is
// returned when proc is null or the accounting allows no more.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) {
    (void)instance;
    if (!proc || !layer::Accounting::instance().allow(layer::Resource::ProcInstance)) return nullptr;
    layer::Accounting::instance().created(layer::Resource::ProcInstance);
    return proc;
}

// Takes one off the count that MakeProcInstance raised. Only null is filtered out, so call it once
// for each successful MakeProcInstance, or the count no longer matches.
void FreeProcInstance(FARPROC proc) {
    if (proc) layer::Accounting::instance().destroyed(layer::Resource::ProcInstance);
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return Wm().host().screenWidth();
        case SM_CYSCREEN: return Wm().host().screenHeight();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return layer::user::kScrollBarSize;
        case SM_CYCAPTION: return 20;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 4;
        // Zero agrees with GetProcAddress, which finds no Pen Windows either. An index not listed
        // here also gives 0.
        case SM_PENWINDOWS: return 0;
        default: return 0;
    }
}

UINT RegisterWindowMessage(LPCSTR name) { return name ? Wm().registerMessage(name) : 0; }

// Keeps 32 bits, and a millisecond count of that width wraps after about 49.7 days. Compare two
// readings by unsigned subtraction, which stays right across the wrap, and not with less-than.
DWORD GetTickCount() { return static_cast<DWORD>(Wm().host().now()); }
DWORD GetCurrentTime() { return GetTickCount(); }

// ---- classes and windows ----------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) { return wc ? Wm().registerClass(*wc) : 0; }

BOOL UnregisterClass(LPCSTR className, HINSTANCE) { return className && Wm().unregisterClass(className); }

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!className) return 0;
    const layer::user::WindowClass* cls = Wm().findClass(className);
    if (!cls) return 0;
    // The manager works with edges, not sizes. A negative size counts as 0: x 10 with width -5
    // gives left 10 and right 10, an empty rectangle rather than an inverted one.
    Rect r{x, y, x + std::max(0, width), y + std::max(0, height)};
    return Wm().createWindow(exStyle, *cls, windowName, style, r, parent, menu, instance, param);
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) { return Wm().destroyWindow(hwnd); }
BOOL IsWindow(HWND hwnd) { return Wm().find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    return w && Wm().visible(*w);
}

// Looks at the window's own WS_DISABLED bit only; a disabled parent does not change the answer.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Wm().find(hwnd);
    if (!w) return FALSE;
    // Read before the change, because the result is the previous state: TRUE means the window was
    // disabled, not that the call succeeded. An unknown window gives FALSE as well.
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    Wm().enable(*w, enable != 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = Wm().find(hwnd);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) != 0;
    // Any command other than SW_HIDE simply shows the window; there is no separate minimized or
    // maximized state here. The result is the earlier WS_VISIBLE bit, taken before this call.
    Wm().show(*w, cmdShow != SW_HIDE);
    return was;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Wm().find(hwnd);
    if (w) Wm().move(*w, Rect{x, y, x + std::max(0, width), y + std::max(0, height)}, repaint != 0);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    Window* w = Wm().find(hwnd);
    if (!w) return FALSE;
    Rect r = w->rect;
    // Position and size are applied separately, starting from the present rectangle, so SWP_NOMOVE
    // or SWP_NOSIZE leaves that half as it was. From left 10, right 60, a move to x 30 gives 30
    // and 80; a width of 20 then makes the right edge 50.
    if (!(flags & SWP_NOMOVE)) r = r.offset(x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) r = Rect{r.left, r.top, r.left + std::max(0, width), r.top + std::max(0, height)};
    // An unchanged rectangle skips the move altogether, so a call that only shows or hides causes
    // no move.
    if (!(r == w->rect)) Wm().move(*w, r, !(flags & SWP_NOREDRAW));
    // The handle is looked up again because the window may not have survived the move; the old
    // pointer must not be used past this point. If both show and hide flags are set, show wins.
    if ((w = Wm().find(hwnd)) && (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        Wm().show(*w, (flags & SWP_SHOWWINDOW) != 0, !(flags & SWP_NOACTIVATE));
    return TRUE;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Wm().find(hwnd);
    if (rect) *rect = w ? ToRECT(Wm().windowInScreen(*w)) : RECT{};
}

void GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Wm().find(hwnd);
    if (rect) *rect = w ? ToRECT(Wm().clientRect(*w)) : RECT{};
}

// Adds the screen position of the client area's top left corner: with the client area at (100,
// 50), the point (5, 7) becomes (105, 57). For an unknown window the point stays as it was.
// ScreenToClient subtracts the same corner.
void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = Wm().find(hwnd);
    if (!w || !point) return;
    Rect c = Wm().clientInScreen(*w);
    point->x = static_cast<int16_t>(point->x + c.left);
    point->y = static_cast<int16_t>(point->y + c.top);
}

void ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = Wm().find(hwnd);
    if (!w || !point) return;
    Rect c = Wm().clientInScreen(*w);
    point->x = static_cast<int16_t>(point->x - c.left);
    point->y = static_cast<int16_t>(point->y - c.top);
}

HWND WindowFromPoint(POINT point) { return Wm().windowFromPoint(point.x, point.y); }

HWND GetParent(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    if (!w) return 0;
    // A child answers with its parent, any other window with its owner, which is 0 when it has
    // none. GetWindowWord gives this same value for GWW_HWNDPARENT.
    return w->isChild() ? w->parent : w->owner;
}

HWND GetDesktopWindow() { return Wm().desktop(); }

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowManager& wm = Wm();
    Window* w = wm.find(hwnd);
    if (!w) return 0;
    bool child = w->isChild();
    if (relation == GW_OWNER) return child ? 0 : w->owner;
    if (relation == GW_CHILD) {
        // The desktop's children are the top-level windows, which the manager lists separately
        // from the children of ordinary windows.
        std::vector<HWND> children = hwnd == wm.desktop() ? wm.topLevels() : w->children;
        return children.empty() ? 0 : children.front();
    }
    if (hwnd == wm.desktop()) return 0;
    // A copy of the list, so the iterator below stays valid whatever happens to the manager's own.
    // With siblings 5, 8, 9 and hwnd 8, next is 9 and previous is 5; next of 9 and previous of 5
    // are 0.
    std::vector<HWND> siblings = child ? wm.find(w->parent)->children : wm.topLevels();
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end()) return 0;  // not yet or no longer among them
    switch (relation) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return at + 1 == siblings.end() ? 0 : *(at + 1);
        case GW_HWNDPREV: return at == siblings.begin() ? 0 : *(at - 1);
        default: return 0;
    }
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = Wm().find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        default:
            // Tested before the extra bytes, so in a dialog this index means the message result
            // and never reaches the window's extra storage.
            if (w->dialog && index == DWL_MSGRESULT) return static_cast<LONG>(w->dialog->msgResult);
            // All four bytes must lie inside the extra storage: with 8 extra bytes, index 4 is
            // accepted and 5 is refused. The copy goes through memcpy because the index need not
            // be aligned for a LONG.
            if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
                LONG v;
                std::memcpy(&v, w->extra.data() + index, 4);
                return v;
            }
            return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = Wm().find(hwnd);
    if (!w) return 0;
    // Fetched through GetWindowLong so that both calls treat an index alike; an index neither
    // knows returns 0 and stores nothing.
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
        // Only the stored bits change. Nothing is shown, hidden or repainted here, unlike in
        // ShowWindow or SetScrollRange.
        case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
        default:
            if (w->dialog && index == DWL_MSGRESULT) {
                w->dialog->msgResult = value;
            } else if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
                std::memcpy(w->extra.data() + index, &value, 4);
            }
            break;
    }
    return old;
}

// The overload for procedures, kept apart because a LONG has 32 bits and cannot hold a 64-bit
// pointer. It handles GWL_WNDPROC only and leaves the work to SubclassWindow.
FARPROC SetWindowLong(HWND hwnd, int index, FARPROC proc) {
    if (index != GWL_WNDPROC) return nullptr;
    return reinterpret_cast<FARPROC>(SubclassWindow(hwnd, reinterpret_cast<WNDPROC>(proc)));
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Wm().find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWW_HWNDPARENT: return GetParent(hwnd);
        case GWW_HINSTANCE: return w->instance;
        case GWW_ID: return w->id;
        default: return 0;
    }
}

WNDPROC GetWindowProc(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    return w ? w->proc : nullptr;
}

// Returns the procedure it replaces. The caller has to keep it, to pass on messages with
// CallWindowProc and to put it back later. A null proc is refused and the present one stays.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
    Window* w = Wm().find(hwnd);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Text is set and read by message, so a control or a subclassed window can handle its text in its
// own procedure.
void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

int GetWindowText(HWND hwnd, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferMax), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

int GetClassName(HWND hwnd, LPSTR buffer, int bufferMax) {
    Window* w = Wm().find(hwnd);
    if (!w || !buffer || bufferMax <= 0) return 0;
    lstrcpyn(buffer, w->cls->name.c_str(), bufferMax);
    // Measured after the copy, so a shortened name reports what was really stored: "ORLESLIDER"
    // into a buffer of 5 gives "ORLE" and 4.
    return lstrlen(buffer);
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = Wm().find(hwnd);
    if (!w || !w->cls || index != GCW_HCURSOR) return 0;
    return w->cls->cursor;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = Wm().find(hwnd);
    layer::user::WindowClass* cls = w ? Wm().classOf(*w) : nullptr;
    if (!cls || index != GCW_HCURSOR) return 0;
    WORD old = cls->cursor;
    // Stored in the class and not in the window, so it is not a setting of this one window.
    cls->cursor = value;
    return old;
}

// ---- painting --------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    // Handle 0 stands for the whole screen and is served by the desktop window.
    Window* w = Wm().find(hwnd == 0 ? Wm().desktop() : hwnd);
    return w ? Wm().getDC(*w, true) : 0;
}

int ReleaseDC(HWND, HDC hdc) {
    Wm().releaseDC(hdc);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = Wm().find(hwnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    // The update area and the erase flag are saved before the validation below, which marks the
    // window as painted. With nothing pending, the whole client area is reported, so a program
    // that paints by rcPaint still draws everything.
    Rect update = w->update.empty() ? Wm().clientRect(*w) : w->update;
    bool erase = w->erase;
    Wm().validate(*w, nullptr);
    // A child's frame lies in its parent's client area, which the parent may
    // have just painted over: it is drawn again with the child.
    if (w->isChild() && !(Wm().insets(*w) == Rect{})) Wm().paintNonClient(*w);
    HDC hdc = Wm().getDC(*w, true);
    ps->hdc = hdc;
    ps->rcPaint = ToRECT(update);
    ps->fErase = FALSE;
    // The background is erased by message once the DC exists. A handler that returns 0 did not
    // erase, and fErase then tells the program to do it itself.
    if (erase && hdc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) == 0;
    return hdc;
}

void EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps) Wm().releaseDC(ps->hdc);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* w = Wm().find(hwnd);
    if (!w) return;
    if (rect) {
        Rect r = FromRECT(*rect);
        Wm().invalidate(*w, &r, erase != 0);
    } else {
        // A null rectangle goes through as null and means the whole window; ValidateRect follows
        // the same rule.
        Wm().invalidate(*w, nullptr, erase != 0);
    }
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Wm().find(hwnd);
    if (!w) return;
    if (rect) {
        Rect r = FromRECT(*rect);
        Wm().validate(*w, &r);
    } else {
        Wm().validate(*w, nullptr);
    }
}

void UpdateWindow(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    if (w) Wm().updateWindow(*w);
}

// ---- messages ---------------------------------------------------------------------

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // The last argument is what separates this from PeekMessage: true waits for a message, false
    // returns at once. The message is always taken off the queue here, while PeekMessage does so
    // only with PM_REMOVE.
    Wm().getMessage(msg, hwnd, filterMin, filterMax, true, true);
    // FALSE on WM_QUIT is what ends the usual message loop; the message itself is still filled in,
    // so its fields can be read afterwards.
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    return Wm().getMessage(msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false);
}

BOOL TranslateMessage(const MSG* msg) { return msg && Wm().translate(*msg); }
LRESULT DispatchMessage(const MSG* msg) { return msg ? Wm().dispatch(*msg) : 0; }
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Wm().post(hwnd, message, wParam, lParam);
}
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Wm().send(hwnd, message, wParam, lParam);
}
void PostQuitMessage(int exitCode) { Wm().postQuit(exitCode); }
BOOL InSendMessage() { return FALSE; }

// ---- timers and hooks ---------------------------------------------------------------

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) { return Wm().setTimer(hwnd, id, elapse, proc); }
BOOL KillTimer(HWND hwnd, UINT id) { return Wm().killTimer(hwnd, id); }

HHOOK SetWindowsHook(int filterType, HOOKPROC proc) {
    // The message filter is the only hook type served; other types get 0, and UnhookWindowsHook
    // answers FALSE for them.
    if (filterType != WH_MSGFILTER || !proc) return 0;
    return Wm().setMessageFilter(proc);
}

BOOL UnhookWindowsHook(int filterType, HOOKPROC proc) {
    return filterType == WH_MSGFILTER && Wm().removeMessageFilter(proc);
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook) {
    return Wm().callNextFilter(code, wParam, lParam, nextHook);
}

BOOL CallMsgFilter(MSG* msg, int code) { return Wm().callMessageFilter(msg, code); }

// ---- focus, activation, input ----------------------------------------------------------

HWND SetFocus(HWND hwnd) { return Wm().setFocus(hwnd); }
HWND GetFocus() { return Wm().focus(); }
HWND SetActiveWindow(HWND hwnd) { return Wm().activate(hwnd); }
HWND GetActiveWindow() { return Wm().active(); }
HWND SetCapture(HWND hwnd) { return Wm().setCapture(hwnd); }
void ReleaseCapture() { Wm().setCapture(0); }
HWND GetCapture() { return Wm().capture(); }
int16_t GetKeyState(int vk) { return Wm().keyState(vk); }
int16_t GetAsyncKeyState(int vk) { return Wm().keyState(vk); }
void MessageBeep(UINT) {}

// ---- cursor -------------------------------------------------------------------------------

HCURSOR SetCursor(HCURSOR cursor) { return Wm().setCursor(cursor); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // Cursors are found by number only, so a real string name gives 0. A pointer that passes is at
    // most 0xFFFF, and the cast to WORD below loses nothing.
    if (!IS_INTRESOURCE(name)) return 0;
    return Wm().loadCursor(instance, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
}

BOOL DestroyCursor(HCURSOR cursor) { return Wm().destroyCursor(cursor) ? TRUE : FALSE; }

int ShowCursor(BOOL show) { return Wm().showCursor(show != 0); }

void GetCursorPos(POINT* point) {
    if (point) *point = Wm().cursorPos();
}

void SetCursorPos(int x, int y) { Wm().setCursorPos(x, y); }

// ---- scroll positions -----------------------------------------------------------------

namespace {

// The bar number is also the index into the window's scroll values, hence the range check from
// SB_HORZ to SB_CTL. The pointer leads into the Window itself, so use it at once and do not keep
// it.
Window::Scroll* ScrollOf(HWND hwnd, int bar) {
    Window* w = Wm().find(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    return &w->scroll[bar];
}

}  // namespace

int GetScrollPos(HWND hwnd, int bar) {
    Window::Scroll* s = ScrollOf(hwnd, bar);
    return s ? s->position : 0;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    Window::Scroll* s = ScrollOf(hwnd, bar);
    if (!s) return 0;
    int old = s->position;
    // A position outside the range is kept as given: the caller may know better.
    s->position = position;
    if (redraw) layer::user::RedrawScrollBar(hwnd, bar);
    // A result of 0 may be the old position or mean that there is no such window or bar.
    return old;
}

void GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
    Window::Scroll* s = ScrollOf(hwnd, bar);
    if (minimum) *minimum = s ? s->minimum : 0;
    if (maximum) *maximum = s ? s->maximum : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
    Window::Scroll* s = ScrollOf(hwnd, bar);
    if (!s) return;
    // The position is not adjusted to the new range, so it may lie outside until someone sets it
    // again.
    s->minimum = minimum;
    s->maximum = maximum;
    if (bar == SB_CTL) {
        // For SB_CTL the window is itself the control, so it is repainted as a whole and its style
        // bits are left alone.
        if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // A window's own bar shows only while there is something to scroll.
    Window* w = Wm().find(hwnd);
    DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // A range of 0 to 10 sets the bar's style bit; 0 to 0, or a maximum below the minimum, clears
    // it.
    DWORD style = maximum > minimum ? w->style | flag : w->style & ~flag;
    // A bar that appears or goes changes the room left for the client area, so the window is
    // invalidated and its frame redrawn even when redraw is FALSE. If the bar stays as it was,
    // redraw decides.
    if (style != w->style) {
        w->style = style;
        Wm().invalidate(*w, nullptr, TRUE);
        Wm().paintNonClient(*w);
    } else if (redraw) {
        layer::user::RedrawScrollBar(hwnd, bar);
    }
}
