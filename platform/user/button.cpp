// The button control: push buttons, check boxes, radio buttons, group boxes.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

namespace {

// Runs a button window from its messages: ButtonProc looks the window up by handle and passes
// painting, mouse and state messages to helpers that share the window's ButtonData. Mouse and
// Space both set the pressed flag first and end in Click, which updates the check of the automatic
// kinds and then sends BN_CLICKED to the parent. The kind is read from the style bits for each
// message, so a style change takes effect at once. Parent handlers and focus changes run inside
// these calls and may destroy the window, so handles are copied beforehand and notifying comes
// last.
struct ButtonData : ControlData {
    UINT check = 0;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the mouse is down on it
    bool focused = false;
};

// The data is made on first use, so no creation message is needed. The cast is unchecked: pass
// only windows whose control data is a ButtonData.
ButtonData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ButtonData>();
    return static_cast<ButtonData&>(*w.control);
}

DWORD Kind(const Window& w) { return w.style & 0x0F; }

bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void Notify(Window& w, WORD code) {
    HWND parent = w.parent;
    SendMessage(parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    ButtonData& d = DataOf(w);
    ButtonLook look{!(w.style & WS_DISABLED), d.focused, d.pressed};
    DWORD kind = Kind(w);
    if (IsPush(kind))
        DrawPushButton(hdc, paint.client(), w.text.c_str(), kind == BS_DEFPUSHBUTTON, look);
    else if (kind == BS_GROUPBOX)
        DrawGroupBox(hdc, paint.client(), w.text.c_str(), look.enabled);
    else
        DrawCheckButton(hdc, paint.client(), w.text.c_str(), IsRadio(kind), d.check != 0, look);
}

void Redraw(Window& w) { InvalidateRect(w.handle, nullptr, FALSE); }

// An unchanged value causes no repaint, and the parent is not told; only Click notifies.
void SetCheck(Window& w, UINT check) {
    ButtonData& d = DataOf(w);
    if (d.check == check) return;
    d.check = check;
    Redraw(w);
}

// An automatic radio button checks itself and clears the others of its group.
void CheckRadioInGroup(Window& w) {
    HWND dialog = w.parent;
    HWND start = w.handle;
    HWND c = start;
    do {
        Window* o = FindWindow(c);
        if (o && o != &w && Kind(*o) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
        c = GetNextDlgGroupItem(dialog, c, FALSE);
    } while (c && c != start);
    SetCheck(w, 1);
}

void Click(Window& w) {
    DWORD kind = Kind(w);
    if (kind == BS_AUTOCHECKBOX) SetCheck(w, DataOf(w).check ? 0 : 1);
    // Cycles 0, 1, 2 and back: (2 + 1) % 3 is 0.
    if (kind == BS_AUTO3STATE) SetCheck(w, (DataOf(w).check + 1) % 3);
    if (kind == BS_AUTORADIOBUTTON) CheckRadioInGroup(w);
    // Sent after the check has changed, so a parent that asks for it while handling BN_CLICKED
    // gets the new value. The non-automatic kinds arrive here unchanged and leave the check to the
    // program.
    Notify(w, BN_CLICKED);
}

void SetPressed(Window& w, bool pressed) {
    ButtonData& d = DataOf(w);
    if (d.pressed == pressed) return;
    d.pressed = pressed;
    Redraw(w);
}

// The mouse pressed on a button holds it: the button shows pushed in while
// the mouse is over it, and is clicked when let go there.
void MouseMessage(Window& w, UINT message, LPARAM lParam) {
    HWND hwnd = w.handle;
    ButtonData& d = DataOf(w);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Kind(w) == BS_GROUPBOX) return;
            SetFocus(hwnd);
            // SetFocus runs other handlers before it returns, and one may destroy this window; w
            // must not be touched until the handle is found again.
            if (!FindWindow(hwnd)) return;
            DataOf(w).tracking = true;
            SetCapture(hwnd);
            SetPressed(w, true);
            return;
        case WM_MOUSEMOVE: {
            if (!d.tracking) return;
            RECT r;
            GetClientRect(hwnd, &r);
            // Capture also delivers positions outside the window, so the halves are read as
            // signed: 0xFFFB is -5, left of the client area.
            int16_t x = static_cast<int16_t>(LOWORD(lParam));
            int16_t y = static_cast<int16_t>(HIWORD(lParam));
            // Right and bottom are exclusive: in a client area 80 wide, x = 79 is inside and x =
            // 80 is not.
            SetPressed(w, x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            return;
        }
        case WM_LBUTTONUP: {
            if (!d.tracking) return;
            d.tracking = false;
            ReleaseCapture();
            // Whether this counts as a click comes from the pressed state, not from this message's
            // position, so it must be read before SetPressed clears it.
            bool inside = d.pressed;
            SetPressed(w, false);
            if (inside) Click(w);
            return;
        }
        default: return;
    }
}

// What the program reads and sets of a button: its check, its state, its kind.
LRESULT StateMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonData& d = DataOf(w);
    switch (message) {
        case BM_GETCHECK: return d.check;
        case BM_SETCHECK:
            if (IsCheck(Kind(w)) || IsRadio(Kind(w))) SetCheck(w, wParam);
            return 0;
        // Packs the state into bits: a checked button with the focus that is not pressed gives 1 |
        // 8 = 9.
        case BM_GETSTATE: return d.check | (d.pressed ? 4 : 0) | (d.focused ? 8 : 0);
        case BM_SETSTATE: SetPressed(w, wParam != 0); return 0;
        case BM_SETSTYLE:
            // Only the low byte, which holds the kind, is replaced; flags such as WS_DISABLED
            // stay.
            w.style = (w.style & ~0xFFu) | (wParam & 0xFF);
            if (LOWORD(lParam)) Redraw(w);
            return 0;
        default: return 0;
    }
}

}  // namespace

// Clicks without any mouse or key state. True means the click was made, not that the window still
// exists afterwards.
bool ClickButtonControl(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || w->cls->proc != ButtonProc || Kind(*w) == BS_GROUPBOX) return false;
    Click(*w);
    return true;
}

bool IsGroupBox(const Window& w) { return w.cls && w.cls->proc == ButtonProc && Kind(w) == BS_GROUPBOX; }

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    DWORD kind = Kind(*w);
    switch (message) {
        case WM_GETDLGCODE:
            if (kind == BS_GROUPBOX) return DLGC_STATIC;
            if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
            DataOf(*w).focused = true;
            Redraw(*w);
            return 0;
        case WM_KILLFOCUS: {
            ButtonData& d = DataOf(*w);
            d.focused = false;
            // Losing the focus cancels a held press without a click: with tracking and pressed
            // cleared, a later button or Space release does nothing.
            if (d.tracking) {
                d.tracking = false;
                ReleaseCapture();
            }
            d.pressed = false;
            Redraw(*w);
            return 0;
        }
        case WM_ENABLE: Redraw(*w); return 0;
        case WM_SETTEXT:
            DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: MouseMessage(*w, message, lParam); return 0;
        case WM_KEYDOWN:
            // Key repeat is harmless, since SetPressed ignores a state already set; the click
            // waits for the release.
            if (wParam == VK_SPACE && kind != BS_GROUPBOX) SetPressed(*w, true);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && DataOf(*w).pressed) {
                SetPressed(*w, false);
                Click(*w);
            }
            return 0;
        case WM_CHAR: return 0;
        case BM_GETCHECK:
        case BM_SETCHECK:
        case BM_GETSTATE:
        case BM_SETSTATE:
        case BM_SETSTYLE: return StateMessage(*w, message, wParam, lParam);
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
