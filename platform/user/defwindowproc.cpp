// The default window procedure and the non-client area: frame, caption and
// the system menu box.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/modal_loop.h"
#include "platform/user/system_menu.h"
#include "platform/user/window_manager.h"

using layer::user::Window;
using layer::user::WindowManager;

namespace {

void PaintNonClient(Window& w, bool active) {
    WindowManager& wm = WindowManager::current();
    layer::Rect in = wm.insets(w);
    if (in == layer::Rect{}) return;
    HDC hdc = wm.getDC(w, false);
    if (!hdc) return;
    int width = w.rect.width();
    RECT all = layer::user::RectOf(0, 0, width, w.rect.height());
    layer::user::DrawWindowFrame(hdc, all, in);
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        layer::user::CaptionLook look{active, (w.style & WS_SYSMENU) != 0,
                                      layer::user::SystemCommandEnabled(w, SC_CLOSE), w.systemBoxLit};
        RECT bar = layer::user::RectOf(in.left, in.left, width - in.right, in.top - 1);
        layer::user::DrawCaption(hdc, bar, w.text.c_str(), look);
    }
    layer::user::PaintScrollBars(w, hdc);
    wm.releaseDC(hdc);
}

// Moving a window: it follows the pointer, or the arrow keys, until the
// move is over; Escape puts it back where it was. Other input waits
// meanwhile; painting and timers go on.
class MoveLoop {
public:
    explicit MoveLoop(HWND hwnd) : wm_(WindowManager::current()), hwnd_(hwnd), start_(StartOf(hwnd)), capture_(hwnd) {}
    MoveLoop(const MoveLoop&) = delete;
    MoveLoop& operator=(const MoveLoop&) = delete;

    // The caption drag: the window follows the pointer from where it was
    // pressed until the button comes up.
    void drag(POINT from) {
        run([&](const MSG& msg) {
            // Measured from the start, not from the last place, so skipped mouse moves add no
            // error: a window at 100, pressed at 110, goes to 140 when the pointer is at 150.
            if (msg.message == WM_MOUSEMOVE) moveTo(start_.offset(msg.pt.x - from.x, msg.pt.y - from.y));
            return msg.message == WM_LBUTTONUP;
        });
    }

    // The move chosen from the system menu: each arrow key moves the window a
    // step, and so does the mouse as it goes; Enter or a click keeps it there.
    void byKeyboard() {
        POINT last = wm_.cursorPos();
        run([&](const MSG& msg) {
            Window* w = wm_.find(hwnd_);
            if (!w) return true;
            if (msg.message == WM_MOUSEMOVE) {
                // Measured from the last pointer position, unlike the drag: the arrow keys move
                // the window too, and an offset from the start would undo their steps.
                moveTo(w->rect.offset(msg.pt.x - last.x, msg.pt.y - last.y));
                last = msg.pt;
                return false;
            }
            if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) return true;
            if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
            switch (msg.wParam) {
                case VK_LEFT: moveTo(w->rect.offset(-kKeyStep, 0)); return false;
                case VK_RIGHT: moveTo(w->rect.offset(kKeyStep, 0)); return false;
                case VK_UP: moveTo(w->rect.offset(0, -kKeyStep)); return false;
                case VK_DOWN: moveTo(w->rect.offset(0, kKeyStep)); return false;
                case VK_RETURN: return true;
                default: return false;
            }
        });
    }

private:
    static constexpr int kKeyStep = 8;

    static layer::Rect StartOf(HWND hwnd) {
        Window* w = WindowManager::current().find(hwnd);
        return w ? w->rect : layer::Rect{};
    }

    void moveTo(const layer::Rect& r) {
        if (Window* w = wm_.find(hwnd_); w && w->rect != r) wm_.move(*w, r, false);
    }

    // Takes the messages until done() says the move is over, or Escape puts
    // the window back.
    template <typename Done>
    void run(Done done) {
        layer::user::RunModalLoop([&](MSG& msg) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                moveTo(start_);
                return true;
            }
            if (msg.message == WM_CANCELMODE) return true;
            if (layer::user::IsInputMessage(msg.message)) return done(msg);
            DispatchMessage(&msg);
            return !wm_.find(hwnd_);
        });
    }

    WindowManager& wm_;
    HWND hwnd_;
    layer::Rect start_;
    layer::user::ModalCapture capture_;
};

// Takes the first suitable window from the top, or from the bottom for the previous one: with A,
// B, C in order and A asking, next gives B and previous gives C. Hidden, disabled and owned
// windows are passed over; 0 means there is no other.
HWND NextTopLevel(HWND from, bool previous) {
    WindowManager& wm = WindowManager::current();
    std::vector<HWND> order = wm.topLevels();
    if (previous) std::reverse(order.begin(), order.end());
    for (HWND h : order) {
        Window* w = wm.find(h);
        if (h != from && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->owner) return h;
    }
    return 0;
}

// A key's command goes to the top-level window the key came to.
void TellTopLevel(Window& w, WPARAM command, LPARAM lParam) {
    Window* top = WindowManager::current().topLevelOf(&w);
    SendMessage(top ? top->handle : w.handle, WM_SYSCOMMAND, command, lParam);
}

LRESULT SystemCommand(Window& w, WPARAM command, LPARAM lParam) {
    HWND hwnd = w.handle;
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            if (layer::user::SystemCommandEnabled(w, SC_CLOSE)) SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOVE:
            // From the caption with the button down, a drag; otherwise by keyboard.
            if ((command & 0x000F) == HTCAPTION) {
                POINT from{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
                if (GetKeyState(VK_LBUTTON) < 0) MoveLoop(hwnd).drag(from);
            } else {
                MoveLoop(hwnd).byKeyboard();
            }
            return 0;
        case SC_MOUSEMENU: layer::user::TrackSystemMenu(hwnd, true); return 0;
        case SC_KEYMENU:
            // Alt+Space: the system menu; Alt alone: the menus, at the
            // system box. There is no menu bar for other letters.
            if (LOWORD(lParam) == ' ')
                layer::user::TrackSystemMenu(hwnd, false);
            else if (LOWORD(lParam) == 0)
                layer::user::TrackMenuMode(hwnd);
            return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW: {
            HWND next = NextTopLevel(hwnd, (command & 0xFFF0) == SC_PREVWINDOW);
            if (next) SetActiveWindow(next);
            return 0;
        }
        default: return 0;  // no task list, no screen saver of the system's own, no menus
    }
}

// The keys the system takes: Alt+F4 closes, Alt+Tab and Alt+Esc go to the
// next window, Alt alone or Alt+Space go into the menus, Ctrl+Esc asks for
// the task list.
void SystemKey(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSKEYDOWN:
            if (!(lParam & KF_ALTDOWN_LPARAM)) return;
            if (wParam == VK_F4)
                TellTopLevel(w, SC_CLOSE, 0);
            else if (wParam == VK_TAB || wParam == VK_ESCAPE)
                TellTopLevel(w, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
            return;
        case WM_SYSKEYUP:
            // Alt pressed and let go alone: the keyboard goes into the menus.
            if (wParam == VK_MENU && WindowManager::current().takeAltTap()) TellTopLevel(w, SC_KEYMENU, 0);
            return;
        case WM_SYSCHAR:
            if (wParam == ' ') TellTopLevel(w, SC_KEYMENU, ' ');
            return;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE && GetKeyState(VK_CONTROL) < 0) TellTopLevel(w, SC_TASKLIST, 0);
            return;
        default: return;
    }
}

// Which cursor shows: a child's parent may choose; in the client area the
// class cursor of the window under the pointer, the arrow elsewhere.
LRESULT SetCursorFor(Window& w, WPARAM under, LPARAM lParam) {
    if (w.isChild() && SendMessage(w.parent, WM_SETCURSOR, under, lParam)) return TRUE;
    if (LOWORD(lParam) != HTCLIENT) {
        SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
        return FALSE;
    }
    // The cursor of the window under the pointer, whichever of its parents was asked.
    Window* window = WindowManager::current().find(static_cast<HWND>(under));
    const layer::user::WindowClass* cls = window ? window->cls : w.cls;
    if (!cls || !cls->cursor) return FALSE;
    SetCursor(cls->cursor);
    return TRUE;
}

// The frame, the caption and the window's own scroll bars.
LRESULT NonClientMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = WindowManager::current();
    switch (message) {
        case WM_NCPAINT:
            if (!w.isChild() || (w.style & (WS_BORDER | WS_VSCROLL | WS_HSCROLL)))
                PaintNonClient(w, !w.isChild() && wm.active() == w.handle);
            return 0;
        case WM_NCACTIVATE:
            if (!w.isChild()) PaintNonClient(w, wParam != 0);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
                layer::Rect ws = wm.windowInScreen(w);
                layer::user::TrackScrollBar(w.handle, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                                            static_cast<int16_t>(LOWORD(lParam)) - ws.left,
                                            static_cast<int16_t>(HIWORD(lParam)) - ws.top);
            }
            return 0;
        default: return 0;
    }
}

// The window's text and font.
LRESULT TextMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            WindowManager::current().setText(w, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) return 0;
            char* buffer = reinterpret_cast<char*>(lParam);
            size_t n = std::min<size_t>(w.text.size(), static_cast<size_t>(wParam) - 1);
            w.text.copy(buffer, n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w.text.size());
        case WM_SETFONT: w.font = wParam; return 0;
        case WM_GETFONT: return w.font;
        default: return 0;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowManager::current().find(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls ? w->cls->background : 0;
            if (!brush) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(static_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
            return 0;
        case WM_SETCURSOR: return SetCursorFor(*w, wParam, lParam);
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_NCLBUTTONDOWN: return NonClientMessage(*w, message, wParam, lParam);
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_KEYDOWN: SystemKey(*w, message, wParam, lParam); return 0;
        case WM_SYSCOMMAND: return SystemCommand(*w, wParam, lParam);
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case WM_SETFONT:
        case WM_GETFONT: return TextMessage(*w, message, wParam, lParam);
        case WM_CTLCOLOR:
            SetBkColor(static_cast<HDC>(wParam), layer::user::kFace);
            SetTextColor(static_cast<HDC>(wParam), layer::user::kText);
            return GetStockObject(WHITE_BRUSH);
        default: return 0;
    }
}
