// The system menu's pop-up: a top-level window of its own below the system
// box, white with a black border, one row for each command and a thin one
// for each separator, the row under the mouse or the keyboard in the
// selection colours, greyed commands in grey. While it is open it has the
// mouse and the keyboard: arrows move the selection, Enter chooses, Escape
// or Alt leaves, a command's underlined letter chooses it, and a release
// over a command chooses it. A greyed command is never chosen.
#include "platform/user/system_menu.h"

#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/modal_loop.h"
#include "platform/user/monitor.h"
#include "platform/user/style.h"

namespace layer::user {

namespace {

constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kMargin = 16;  // left and right of the text, and between it and its shortcut
constexpr UINT kRowFormat = DT_SINGLELINE | DT_VCENTER;

struct MenuData : ControlData {
    HWND owner = 0;
    int selected = -1;
};

MenuData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<MenuData>();
    return static_cast<MenuData&>(*w.control);
}

int RowHeight(const MenuItem& item) { return item.id == 0 ? kSeparatorHeight : kRowHeight; }

// The text before the tab, and the shortcut after it.
std::string Label(const MenuItem& item) {
    std::string text = item.text;
    return text.substr(0, text.find('\t'));
}

std::string Shortcut(const MenuItem& item) {
    std::string text = item.text;
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

bool Greyed(const MenuItem& item) { return (item.state & (MF_GRAYED | MF_DISABLED)) != 0; }

// The letter after the '&', upper-cased; 0 for none.
char Mnemonic(const MenuItem& item) {
    for (const char* p = item.text; *p && p[1]; ++p) {
        if (*p != '&') continue;
        if (p[1] != '&') return text::UpperAscii(p[1]);
        ++p;
    }
    return 0;
}

std::vector<MenuItem>* ItemsOf(MenuData& d) {
    Window* owner = FindWindow(d.owner);
    return owner ? &SystemMenuOf(*owner) : nullptr;
}

int TextWidth(HDC hdc, const std::string& text, UINT format) {
    RECT r{0, 0, 0, 0};
    DrawText(hdc, text.c_str(), -1, &r, format | DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// The client size the rows need.
SIZE MeasureMenu(const std::vector<MenuItem>& items) {
    int label = 0;
    int shortcut = 0;
    int height = 0;
    HDC hdc = GetDC(0);
    for (const MenuItem& item : items) {
        height += RowHeight(item);
        if (item.id == 0 || !hdc) continue;
        label = std::max(label, TextWidth(hdc, Label(item), 0));
        shortcut = std::max(shortcut, TextWidth(hdc, Shortcut(item), DT_NOPREFIX));
    }
    if (hdc) ReleaseDC(0, hdc);
    int width = kMargin + label + (shortcut ? kMargin + shortcut : 0) + kMargin;
    return SIZE{static_cast<int16_t>(width), static_cast<int16_t>(height)};
}

// The row at a point of the popup's client area; -1 for none.
int RowAt(const std::vector<MenuItem>& items, int x, int y, int width) {
    if (x < 0 || x >= width || y < 0) return -1;
    int top = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        top += RowHeight(items[i]);
        if (y < top) return static_cast<int>(i);
    }
    return -1;
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    const RECT& client = paint.client();
    FillSolid(hdc, client, kFace);
    MenuData& d = DataOf(w);
    std::vector<MenuItem>* items = ItemsOf(d);
    if (!items) return;
    SetBkMode(hdc, TRANSPARENT);
    int top = 0;
    for (size_t i = 0; i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        int bottom = top + RowHeight(item);
        if (item.id == 0) {
            int mid = (top + bottom) / 2;
            FillSolid(hdc, RectOf(client.left, mid, client.right, mid + 1), kText);
        } else {
            bool selected = static_cast<int>(i) == d.selected;
            if (selected) FillSolid(hdc, RectOf(client.left, top, client.right, bottom), kSelection);
            SetTextColor(hdc, Greyed(item) ? kGreyText : selected ? kSelectedText : kText);
            RECT text = RectOf(client.left + kMargin, top, client.right - kMargin, bottom);
            DrawText(hdc, Label(item).c_str(), -1, &text, DT_LEFT | kRowFormat);
            DrawText(hdc, Shortcut(item).c_str(), -1, &text, DT_RIGHT | DT_NOPREFIX | kRowFormat);
        }
        top = bottom;
    }
}

void Select(HWND popup, int row) {
    Window* w = FindWindow(popup);
    if (!w || DataOf(*w).selected == row) return;
    DataOf(*w).selected = row;
    InvalidateRect(popup, nullptr, FALSE);
}

// The next command up or down from the selection, round the end.
int Step(const std::vector<MenuItem>& items, int from, int direction) {
    int n = static_cast<int>(items.size());
    int at = from < 0 ? (direction > 0 ? -1 : n) : from;
    for (int i = 0; i < n; ++i) {
        at = (at + direction + n) % n;
        if (items[at].id != 0) return at;
    }
    return -1;
}

// The system box of a framed window, on the screen.
Rect SystemBox(Window& w) {
    WindowManager& wm = WindowManager::current();
    Rect ws = wm.windowInScreen(w);
    Rect in = wm.insets(w);
    return Rect{ws.left + in.left, ws.top + in.left, ws.left + in.left + kCaptionHeight, ws.top + in.top};
}

// The window, made the active one, when it has a system menu to go into.
Window* WithMenu(HWND hwnd) {
    WindowManager& wm = WindowManager::current();
    Window* w = wm.find(hwnd);
    if (!w || w->isChild() || (w->style & WS_DISABLED) || !(w->style & WS_SYSMENU) || !wm.visible(*w)) return nullptr;
    // The menu is the active window's.
    if (wm.active() != hwnd) SetActiveWindow(hwnd);
    if (wm.active() != hwnd) return nullptr;
    return wm.find(hwnd);
}

// Whether the menus are to be left: another window or another program took
// the activation, or the window went (a dialog ended under them, by the
// desktop's close).
bool Left(HWND hwnd) {
    WindowManager& wm = WindowManager::current();
    Window* w = wm.find(hwnd);
    return wm.active() != hwnd || !w || !wm.visible(*w) || (w->dialog && w->dialog->ended);
}

void LightSystemBox(HWND hwnd, bool lit) {
    WindowManager& wm = WindowManager::current();
    Window* w = wm.find(hwnd);
    if (!w || w->systemBoxLit == lit) return;
    w->systemBoxLit = lit;
    wm.paintNonClient(*w);
}

}  // namespace

LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE: {
            const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            DataOf(*w).owner = cs ? static_cast<HWND>(reinterpret_cast<uintptr_t>(cs->lpCreateParams)) : 0;
            return 0;
        }
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

namespace {

// Alt pressed anew leaves the menus, and its release is then no way back
// in; the Alt of Alt+Space held on, repeating, does not leave.
bool LeavesByAlt(const MSG& msg) {
    if (msg.lParam & KF_REPEAT_LPARAM) return false;
    WindowManager::current().forgetAltTap();
    return true;
}

// The system menu while it is open: its pop-up, what it offers, and what
// is chosen from it.
class OpenMenu {
public:
    OpenMenu(HWND hwnd, HWND popup, bool byMouse, std::vector<MenuItem> items)
        : hwnd_(hwnd), popup_(popup), byMouse_(byMouse), items_(std::move(items)), opened_(GetTickCount()) {}

    // One message of the menu's loop; true once the menu closes.
    bool handle(MSG& msg) {
        WindowManager& wm = WindowManager::current();
        Window* owner = wm.find(hwnd_);
        Window* menu = wm.find(popup_);
        if (!owner || !menu) return true;
        // The menu may have been changed meanwhile.
        items_ = SystemMenuOf(*owner);
        Rect area = wm.clientInScreen(*menu);
        int row = RowAt(items_, msg.pt.x - area.left, msg.pt.y - area.top, area.width());
        switch (msg.message) {
            case WM_MOUSEMOVE:
                if (row >= 0 || byMouse_) Select(popup_, row >= 0 && items_[row].id != 0 ? row : -1);
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN: press(msg, row, *owner); break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP: choose(row, msg.pt); break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: key(msg, DataOf(*menu).selected); break;
            case WM_CHAR:
            case WM_SYSCHAR: character(msg); break;
            case WM_CANCELMODE: done_ = true; break;
            default:
                if (!IsInputMessage(msg.message)) DispatchMessage(&msg);
                break;
        }
        return done_ || Left(hwnd_);
    }

    // The command chosen, if any, to the window.
    void post() const {
        if (!command_ || !IsWindow(hwnd_)) return;
        LPARAM at = byMouse_ ? MAKELPARAM(static_cast<WORD>(chosenAt_.x), static_cast<WORD>(chosenAt_.y)) : 0;
        PostMessage(hwnd_, WM_SYSCOMMAND, command_, at);
    }

private:
    // A greyed command, or a separator, is never chosen.
    void choose(int row, POINT at) {
        if (row < 0 || items_[row].id == 0 || Greyed(items_[row])) return;
        command_ = items_[row].id;
        chosenAt_ = at;
        done_ = true;
    }

    void press(const MSG& msg, int row, Window& owner) {
        if (row >= 0) {
            Select(popup_, items_[row].id != 0 ? row : -1);
            return;
        }
        // A second press on the box soon after the one that opened the menu
        // is a double click: the close command. Any other press outside
        // leaves the menu.
        if (byMouse_ && msg.message != WM_RBUTTONDOWN && msg.message != WM_MBUTTONDOWN &&
            SystemBox(owner).contains(msg.pt.x, msg.pt.y) && msg.time - opened_ <= kDoubleClickTime) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].id == SC_CLOSE) choose(static_cast<int>(i), msg.pt);
        }
        done_ = true;
    }

    void key(MSG& msg, int selected) {
        switch (msg.wParam) {
            case VK_UP:
            case VK_DOWN: Select(popup_, Step(items_, selected, msg.wParam == VK_DOWN ? 1 : -1)); break;
            case VK_HOME: Select(popup_, Step(items_, -1, 1)); break;
            case VK_END: Select(popup_, Step(items_, -1, -1)); break;
            case VK_RETURN:
                choose(selected, POINT{0, 0});
                if (!done_) MessageBeep(0);
                break;
            case VK_ESCAPE: done_ = true; break;
            case VK_MENU:
                if (LeavesByAlt(msg)) done_ = true;
                break;
            default:
                // Letters come back as characters, for the mnemonics.
                TranslateMessage(&msg);
                break;
        }
    }

    // A command's underlined letter chooses it.
    void character(const MSG& msg) {
        char key = text::UpperAscii(static_cast<char>(msg.wParam));
        if (static_cast<BYTE>(key) <= ' ') return;
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const MenuItem& i) { return i.id != 0 && Mnemonic(i) == key; });
        if (it == items_.end()) {
            MessageBeep(0);
            return;
        }
        int at = static_cast<int>(it - items_.begin());
        Select(popup_, at);
        choose(at, POINT{0, 0});
        if (!done_) MessageBeep(0);
    }

    HWND hwnd_;
    HWND popup_;
    bool byMouse_;
    std::vector<MenuItem> items_;
    DWORD opened_;
    UINT command_ = 0;
    POINT chosenAt_{0, 0};
    bool done_ = false;
};

// The pop-up below the box, or above the window's top when the window's
// monitor ends first; 0 when it cannot be made.
HWND OpenPopup(Window& w, const std::vector<MenuItem>& items) {
    SIZE size = MeasureMenu(items);
    Rect box = SystemBox(w);
    int width = size.cx + 2;
    int height = size.cy + 2;
    int top = box.bottom;
    const Rect monitor = MonitorArea(w.handle);
    if (top + height > monitor.bottom && box.top - height >= monitor.top) top = box.top - height;
    return CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP | WS_BORDER, box.left, top, width, height, w.handle,
                          0, w.instance, reinterpret_cast<void*>(static_cast<uintptr_t>(w.handle)));
}

// The lit system box's loop: true once it is over, with open set when the
// keyboard goes on into the system menu.
bool MenuModeMessage(MSG& msg, bool* open) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
                case VK_RETURN:
                case VK_DOWN:
                case VK_SPACE: *open = true; return true;
                case VK_ESCAPE: return true;
                case VK_MENU: return LeavesByAlt(msg);
                case VK_UP:
                case VK_LEFT:
                case VK_RIGHT: return false;  // the box is all there is to go to
                default:
                    // Letters come back as characters: no command here has one.
                    TranslateMessage(&msg);
                    return false;
            }
        case WM_CHAR:
        case WM_SYSCHAR:
            if (static_cast<BYTE>(msg.wParam) > ' ') MessageBeep(0);
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_CANCELMODE: return true;
        default:
            if (!IsInputMessage(msg.message)) DispatchMessage(&msg);
            return false;
    }
}

}  // namespace

void TrackSystemMenu(HWND hwnd, bool byMouse) {
    Window* w = WithMenu(hwnd);
    if (!w) return;
    std::vector<MenuItem> items = SystemMenuOf(*w);
    HWND popup = OpenPopup(*w, items);
    if (!popup) return;
    // From the keyboard the first command is selected; the mouse selects what it is over.
    if (!byMouse) Select(popup, Step(items, -1, 1));
    SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    OpenMenu menu(hwnd, popup, byMouse, std::move(items));
    {
        ModalCapture capture(popup);
        RunModalLoop([&](MSG& msg) { return menu.handle(msg); });
    }
    if (IsWindow(popup)) DestroyWindow(popup);
    menu.post();
}

void TrackMenuMode(HWND hwnd) {
    if (!WithMenu(hwnd)) return;
    LightSystemBox(hwnd, true);
    bool open = false;
    {
        // The mouse too: a click anywhere leaves, and so does another
        // program taking the keyboard (it cancels what holds the mouse).
        ModalCapture capture(hwnd);
        RunModalLoop([&](MSG& msg) { return !IsWindow(hwnd) || MenuModeMessage(msg, &open) || Left(hwnd); });
    }
    LightSystemBox(hwnd, false);
    if (open && IsWindow(hwnd)) TrackSystemMenu(hwnd, false);
}

}  // namespace layer::user
