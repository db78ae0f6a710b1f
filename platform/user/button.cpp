// The button control: push buttons, check boxes, radio buttons, group boxes.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

namespace {

// State of one button, kept in the window's control slot. Two flags follow a mouse press: tracking
// stays set from button down to button up, while pressed goes on and off as the pointer enters and
// leaves the button. A press by the space bar sets pressed alone.
struct ButtonData : ControlData {
    // Zero paints as unmarked and other values as marked; a third state, 2, looks the same as 1.
    UINT check = 0;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the mouse is down on it
    bool focused = false;
};

// Makes the state on first use. The cast isn't checked, so call this only for a window that the
// button procedure serves.
ButtonData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<ButtonData>();
    return static_cast<ButtonData&>(*w.control);
}

// The kind is a number in the low four bits, not a set of flags, so compare it with ==.
// BS_AUTORADIOBUTTON is 9 and shares a bit with BS_DEFPUSHBUTTON, which is 1.
DWORD Kind(const Window& w) { return w.style & 0x0F; }

bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// The parent handles this before the call returns and may destroy the button meanwhile, so callers
// make it their last use of w.
void Notify(Window& w, WORD code) {
    HWND parent = w.parent;
    SendMessage(parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    ButtonData& d = DataOf(w);
    RECT r = paint.client();
    bool enabled = !(w.style & WS_DISABLED);
    DWORD kind = Kind(w);
    if (IsPush(kind)) {
        RECT face = r;
        // Each frame takes one pixel and the face shrinks by one to match: a client 80 wide leaves
        // a face from 1 to 79, or from 2 to 78 for the default button.
        FrameSolid(hdc, face, RGB(0, 0, 0));
        face.left++, face.top++, face.right--, face.bottom--;
        if (kind == BS_DEFPUSHBUTTON) {
            // The default button has a bold frame.
            FrameSolid(hdc, face, RGB(0, 0, 0));
            face.left++, face.top++, face.right--, face.bottom--;
        }
        DrawBevel(hdc, face, d.pressed);
        RECT text = face;
        // Only the left and top move. As the text is centred, a shift of 2 in one edge moves it by
        // 1 pixel.
        if (d.pressed) text.left += 2, text.top += 2;
        DrawControlText(hdc, w.text.c_str(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
        if (d.focused) DrawFocusInside(hdc, face, 3);
    } else if (kind == BS_GROUPBOX) {
        // A frame with its title in the top line; the inside is left as it is,
        // so the controls within stay untouched.
        RECT title{static_cast<int16_t>(r.left + 6), r.top, r.right, r.bottom};
        // DT_CALCRECT overwrites the rectangle it is given, so a copy is measured and title keeps
        // its full width for drawing.
        RECT measure = title;
        DrawText(hdc, w.text.c_str(), -1, &measure, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        // The frame's top edge runs through the middle of the title: with a title 16 high and
        // r.top at 0, it lies at 8.
        int16_t line = static_cast<int16_t>(r.top + (measure.bottom - measure.top) / 2);
        FillSolid(hdc, RECT{r.left, r.top, r.right, measure.bottom}, RGB(255, 255, 255));
        FrameSolid(hdc, RECT{r.left, line, r.right, r.bottom}, RGB(0, 0, 0));
        if (!w.text.empty()) {
            // Cuts a gap in the frame, 2 pixels wider than the title on both sides, so it must
            // come after the frame and before the text.
            FillSolid(hdc, RECT{static_cast<int16_t>(measure.left - 2), measure.top,
                                static_cast<int16_t>(measure.right + 2), measure.bottom},
                      RGB(255, 255, 255));
            DrawControlText(hdc, w.text.c_str(), &title, DT_LEFT | DT_SINGLELINE, enabled);
        }
    } else {
        FillSolid(hdc, r, RGB(255, 255, 255));
        int16_t box = 12;
        int16_t top = static_cast<int16_t>(r.top + (r.bottom - r.top - box) / 2);
        RECT b{r.left, top, static_cast<int16_t>(r.left + box), static_cast<int16_t>(top + box)};
        if (IsRadio(kind)) {
            // A ring, with a dot inside when checked.
            for (int y = 0; y < box; ++y)
                for (int x = 0; x < box; ++x) {
                    // Measured from pixel centres, so dx runs from -5.5 to 5.5. In row 6, x = 0
                    // and 1 give 30.5 and 20.5, the ring; x = 2 gives 12.5 and stays white; x = 3
                    // gives exactly 6.5 and is the first pixel of the dot.
                    double dx = x + 0.5 - box / 2.0;
                    double dy = y + 0.5 - box / 2.0;
                    double dist = dx * dx + dy * dy;
                    bool ring = dist <= 36.0 && dist >= 20.0;
                    bool dot = d.check && dist <= 6.5;
                    if (ring || dot) SetPixel(hdc, b.left + x, b.top + y, RGB(0, 0, 0));
                }
        } else {
            FrameSolid(hdc, b, RGB(0, 0, 0));
            if (d.check) {
                HPEN pen = CreatePen(0, 1, RGB(0, 0, 0));
                HGDIOBJ old = SelectObject(hdc, pen);
                // LineTo leaves out its end point, so both diagonals aim one pixel past the corner
                // they should reach.
                MoveTo(hdc, b.left, b.top);
                LineTo(hdc, b.right, b.bottom);
                MoveTo(hdc, static_cast<int16_t>(b.right - 1), b.top);
                LineTo(hdc, static_cast<int16_t>(b.left - 1), b.bottom);
                // The pen must be out of the device context before it is deleted.
                SelectObject(hdc, old);
                DeleteObject(pen);
            }
        }
        // A second frame just inside the first makes the border of a box look thicker while it is
        // held down.
        if (d.pressed) FrameSolid(hdc, RECT{static_cast<int16_t>(b.left + 1), static_cast<int16_t>(b.top + 1),
                                            static_cast<int16_t>(b.right - 1), static_cast<int16_t>(b.bottom - 1)},
                                  RGB(0, 0, 0));
        RECT text{static_cast<int16_t>(b.right + 4), r.top, r.right, r.bottom};
        RECT measure = text;
        DrawText(hdc, w.text.c_str(), -1, &measure, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
        DrawControlText(hdc, w.text.c_str(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
        if (d.focused) {
            // The focus rectangle hugs the text: its width comes from the measured text and its
            // height is centred anew. Text 16 high in a client 20 high starts at 2.
            int16_t h = static_cast<int16_t>(measure.bottom - measure.top);
            int16_t t = static_cast<int16_t>(r.top + (r.bottom - r.top - h) / 2);
            RECT focus{static_cast<int16_t>(text.left - 1), t, static_cast<int16_t>(measure.right + 1),
                       static_cast<int16_t>(t + h)};
            DrawFocusInside(hdc, focus, 0);
        }
    }
}

void Redraw(Window& w) { InvalidateRect(w.handle, nullptr, FALSE); }

// Changes the mark without telling the parent; an unchanged value costs no repaint.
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
    // The group is walked as a ring, from this button until the walk returns to it or finds
    // nothing. The others are cleared by message, so their own window procedure does it, and this
    // button is marked last.
    do {
        Window* o = FindWindow(c);
        if (o && o != &w && Kind(*o) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
        c = GetNextDlgGroupItem(dialog, c, FALSE);
    } while (c && c != start);
    SetCheck(w, 1);
}

// The mark changes before the parent is told, so a BM_GETCHECK sent from its BN_CLICKED handler
// reads the new value. Kinds that aren't automatic only notify and leave the mark to the parent.
void Click(Window& w) {
    DWORD kind = Kind(w);
    if (kind == BS_AUTOCHECKBOX) SetCheck(w, DataOf(w).check ? 0 : 1);
    // Runs 0, 1, 2 and back to 0.
    if (kind == BS_AUTO3STATE) SetCheck(w, (DataOf(w).check + 1) % 3);
    if (kind == BS_AUTORADIOBUTTON) CheckRadioInGroup(w);
    Notify(w, BN_CLICKED);
}

void SetPressed(Window& w, bool pressed) {
    ButtonData& d = DataOf(w);
    // Mouse moves call this repeatedly; only a real change repaints.
    if (d.pressed == pressed) return;
    d.pressed = pressed;
    Redraw(w);
}

}  // namespace

// Clicks from code, with neither focus nor pressed look. False means nothing was done: the window
// is gone, isn't a button or is a group box. Comparing the procedure first ensures that the
// control data is a ButtonData.
bool ClickButtonControl(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || w->cls->proc != ButtonProc || Kind(*w) == BS_GROUPBOX) return false;
    Click(*w);
    return true;
}

// The class is tested too, because the low style bits mean other things in other classes.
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
        case WM_PAINT:
            Paint(*w);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased; Paint fills what it needs itself.
            return 1;
        case WM_SETFOCUS:
            DataOf(*w).focused = true;
            Redraw(*w);
            return 0;
        case WM_KILLFOCUS: {
            ButtonData& d = DataOf(*w);
            d.focused = false;
            // Losing the focus cancels a press without a click: the later button up finds tracking
            // off, and the later key up finds pressed off.
            if (d.tracking) {
                d.tracking = false;
                ReleaseCapture();
            }
            d.pressed = false;
            Redraw(*w);
            return 0;
        }
        case WM_ENABLE:
            Redraw(*w);
            return 0;
        case WM_SETTEXT:
            DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (kind == BS_GROUPBOX) return 0;
            // Moving the focus runs other handlers, which may destroy this button, hence the new
            // lookup before w is used again. A double click counts as a further press.
            SetFocus(hwnd);
            if (!FindWindow(hwnd)) return 0;
            DataOf(*w).tracking = true;
            SetCapture(hwnd);
            SetPressed(*w, true);
            return 0;
        case WM_MOUSEMOVE: {
            ButtonData& d = DataOf(*w);
            if (!d.tracking) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            // With the mouse captured, the pointer can be left of or above the button. The signed
            // cast keeps such positions negative: 0xFFFB becomes -5, not 65531.
            int16_t x = static_cast<int16_t>(LOWORD(lParam));
            int16_t y = static_cast<int16_t>(HIWORD(lParam));
            SetPressed(*w, x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            return 0;
        }
        case WM_LBUTTONUP: {
            ButtonData& d = DataOf(*w);
            if (!d.tracking) return 0;
            d.tracking = false;
            ReleaseCapture();
            // Read before SetPressed clears it: releasing outside the button gives no click. Click
            // comes last, with tracking and capture already ended, because the parent's handler
            // may do anything, even destroy the button.
            bool inside = d.pressed;
            SetPressed(*w, false);
            if (inside) Click(*w);
            return 0;
        }
        case WM_KEYDOWN:
            // Key repeat is harmless, as SetPressed ignores an unchanged state. The click waits
            // for the key to come up.
            if (wParam == VK_SPACE && kind != BS_GROUPBOX) SetPressed(*w, true);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && DataOf(*w).pressed) {
                SetPressed(*w, false);
                Click(*w);
            }
            return 0;
        case WM_CHAR:
            return 0;
        case BM_GETCHECK:
            return DataOf(*w).check;
        case BM_SETCHECK:
            if (IsCheck(kind) || IsRadio(kind)) SetCheck(*w, wParam);
            return 0;
        case BM_GETSTATE: {
            // The mark sits in the low bits, with 4 for pressed and 8 for focused: a marked button
            // with the focus gives 9.
            ButtonData& d = DataOf(*w);
            return d.check | (d.pressed ? 4 : 0) | (d.focused ? 8 : 0);
        }
        case BM_SETSTATE:
            SetPressed(*w, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Replaces the low eight bits and keeps the window styles above them. The local kind
            // was read earlier, so the new kind counts from the next message on.
            w->style = (w->style & ~0xFFu) | (wParam & 0xFF);
            if (LOWORD(lParam)) Redraw(*w);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
