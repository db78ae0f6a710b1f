// The looks of the controls and the window frames, painted in the
// platform's colours.
#include "platform/user/style.h"

#include "platform/gdi/gdi.h"

namespace layer::user {

// Without a device context client_ stays all zero, so a caller tests the scope before using dc()
// or client().
PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd) {
    BeginPaint(hwnd, &ps_);
    if (ps_.hdc) GetClientRect(hwnd, &client_);
}

// Runs on each way out of a paint, early returns included, and also when BeginPaint gave no device
// context.
PaintScope::~PaintScope() { EndPaint(hwnd_, &ps_); }

// The sides are narrowed to 16 bits, so callers can compute in int but the results must lie within
// -32768 to 32767.
RECT RectOf(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

// The brush lives for this one call; if it cannot be made, nothing is painted.
void FillSolid(HDC hdc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    if (!brush) return;
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC hdc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    if (!brush) return;
    FrameRect(hdc, &rect, brush);
    DeleteObject(brush);
}

// Draws two one-pixel rings, the second one pixel further in. For a 10 by 10 face at 0,0 the first
// ring has light on row 0 and column 0 up to pixel 8, and shadow on row 9 and column 9 in full, so
// the shadow owns the lower left and upper right corners. When pressed, only the upper and left
// edges are drawn, in the shadow colour.
void DrawBevel(HDC hdc, const RECT& r, bool pressed) {
    FillSolid(hdc, r, kButtonFace);
    COLORREF light = pressed ? kButtonShadow : kButtonLight;
    COLORREF dark = kButtonShadow;
    for (int i = 0; i < 2; ++i) {
        int16_t l = static_cast<int16_t>(r.left + i);
        int16_t t = static_cast<int16_t>(r.top + i);
        int16_t rr = static_cast<int16_t>(r.right - 1 - i);
        int16_t b = static_cast<int16_t>(r.bottom - 1 - i);
        FillSolid(hdc, RECT{l, t, rr, static_cast<int16_t>(t + 1)}, light);
        FillSolid(hdc, RECT{l, t, static_cast<int16_t>(l + 1), b}, light);
        if (!pressed) {
            FillSolid(hdc, RECT{l, b, static_cast<int16_t>(rr + 1), static_cast<int16_t>(b + 1)}, dark);
            FillSolid(hdc, RECT{rr, t, static_cast<int16_t>(rr + 1), static_cast<int16_t>(b + 1)}, dark);
        }
    }
}

// The order matters: shadow is painted after light and so takes the two corners they share. The
// brushes are stock objects, which need no DeleteObject.
void DrawRaisedEdge(HDC hdc, const RECT& r) {
    int16_t l = static_cast<int16_t>(r.left + 1);
    int16_t t = static_cast<int16_t>(r.top + 1);
    int16_t rr = static_cast<int16_t>(r.right - 1);
    int16_t b = static_cast<int16_t>(r.bottom - 1);
    HBRUSH light = GetStockObject(WHITE_BRUSH);
    HBRUSH shadow = GetStockObject(GRAY_BRUSH);
    RECT edge{l, t, rr, static_cast<int16_t>(t + 1)};
    FillRect(hdc, &edge, light);
    edge = RECT{l, t, static_cast<int16_t>(l + 1), b};
    FillRect(hdc, &edge, light);
    edge = RECT{l, static_cast<int16_t>(b - 1), rr, b};
    FillRect(hdc, &edge, shadow);
    edge = RECT{static_cast<int16_t>(rr - 1), t, rr, b};
    FillRect(hdc, &edge, shadow);
}

void DrawFocusInside(HDC hdc, const RECT& r, int inset) {
    RECT focus{static_cast<int16_t>(r.left + inset), static_cast<int16_t>(r.top + inset),
               static_cast<int16_t>(r.right - inset), static_cast<int16_t>(r.bottom - inset)};
    DrawFocusRect(hdc, &focus);
}

// The background mode and text colour stay set in the device context afterwards. Transparent mode
// keeps the face already painted behind the letters.
void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled) {
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, enabled ? kText : kGreyText);
    DrawText(hdc, text, -1, rect, format);
}

void DrawPushButton(HDC hdc, const RECT& rect, const char* text, bool isDefault, const ButtonLook& look) {
    RECT face = rect;
    FrameSolid(hdc, face, kText);
    // Each outline drawn takes one pixel off every side: a 60 by 20 button leaves a face from 1,1
    // to 59,19, or from 2,2 to 58,18 when it is the default.
    face.left++, face.top++, face.right--, face.bottom--;
    if (isDefault) {
        // The default button has a bold frame.
        FrameSolid(hdc, face, kText);
        face.left++, face.top++, face.right--, face.bottom--;
    }
    DrawBevel(hdc, face, look.pressed);
    RECT label = face;
    // Only the left and top move, so the centred text shifts by half of that, one pixel right and
    // down.
    if (look.pressed) label.left += 2, label.top += 2;
    DrawControlText(hdc, text, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, look.enabled);
    if (look.focused) DrawFocusInside(hdc, face, 3);
}

void DrawGroupBox(HDC hdc, const RECT& r, const char* title, bool enabled) {
    RECT place{static_cast<int16_t>(r.left + 6), r.top, r.right, r.bottom};
    // DT_CALCRECT overwrites the rectangle with the text's size and draws nothing, so it works on
    // a copy and place stays whole for the drawing.
    RECT measure = place;
    DrawText(hdc, title, -1, &measure, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    // The frame's top line runs through the middle of the title: with r.top at 10 and text 16
    // high, it lies at 18.
    int16_t line = static_cast<int16_t>(r.top + (measure.bottom - measure.top) / 2);
    // Clears only the strip the title stands in, which removes a former title without touching the
    // controls below.
    FillSolid(hdc, RECT{r.left, r.top, r.right, measure.bottom}, kFace);
    FrameSolid(hdc, RECT{r.left, line, r.right, r.bottom}, kText);
    if (!*title) return;
    // Breaks the frame line behind the title, with two pixels to spare on either side; an empty
    // title returned above and keeps its line unbroken.
    FillSolid(hdc,
              RECT{static_cast<int16_t>(measure.left - 2), measure.top, static_cast<int16_t>(measure.right + 2),
                   measure.bottom},
              kFace);
    DrawControlText(hdc, title, &place, DT_LEFT | DT_SINGLELINE, enabled);
}

namespace {

constexpr int16_t kCheckBoxSize = 12;

// A ring, with a dot inside when checked.
void DrawRadioMark(HDC hdc, const RECT& b, bool checked) {
    for (int y = 0; y < kCheckBoxSize; ++y)
        for (int x = 0; x < kCheckBoxSize; ++x) {
            // Distances run from the pixel's centre to the box's centre and stay squared, which
            // saves a root. Pixel 0,5 gives 30.25 + 0.25 = 30.5 and is on the ring; pixel 0,0
            // gives 60.5 and is outside.
            double dx = x + 0.5 - kCheckBoxSize / 2.0;
            double dy = y + 0.5 - kCheckBoxSize / 2.0;
            double dist = dx * dx + dy * dy;
            bool ring = dist <= 36.0 && dist >= 20.0;
            bool dot = checked && dist <= 6.5;
            if (ring || dot) SetPixel(hdc, b.left + x, b.top + y, kText);
        }
}

// A square, crossed when checked.
void DrawCheckMark(HDC hdc, const RECT& b, bool checked) {
    FrameSolid(hdc, b, kText);
    if (!checked) return;
    HPEN pen = CreatePen(PS_SOLID, 1, kText);
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveTo(hdc, b.left, b.top);
    // LineTo leaves out its end point, so both diagonals aim one pixel past the box: in a box from
    // 0 to 12 they end on 11,11 and 0,11.
    LineTo(hdc, b.right, b.bottom);
    MoveTo(hdc, static_cast<int16_t>(b.right - 1), b.top);
    LineTo(hdc, static_cast<int16_t>(b.left - 1), b.bottom);
    // The old pen goes back first, as a pen must not be deleted while it is selected.
    SelectObject(hdc, old);
    DeleteObject(pen);
}

}  // namespace

void DrawCheckButton(HDC hdc, const RECT& r, const char* text, bool radio, bool checked, const ButtonLook& look) {
    FillSolid(hdc, r, kFace);
    // Centres the mark in the height: in a row 20 high it starts 4 pixels down and ends at 16.
    int16_t top = static_cast<int16_t>(r.top + (r.bottom - r.top - kCheckBoxSize) / 2);
    RECT b{r.left, top, static_cast<int16_t>(r.left + kCheckBoxSize), static_cast<int16_t>(top + kCheckBoxSize)};
    if (radio)
        DrawRadioMark(hdc, b, checked);
    else
        DrawCheckMark(hdc, b, checked);
    if (look.pressed) FrameSolid(hdc, RectOf(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1), kText);
    RECT label{static_cast<int16_t>(b.right + 4), r.top, r.right, r.bottom};
    RECT measure = label;
    DrawText(hdc, text, -1, &measure, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    DrawControlText(hdc, text, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, look.enabled);
    if (!look.focused) return;
    int16_t h = static_cast<int16_t>(measure.bottom - measure.top);
    int16_t t = static_cast<int16_t>(r.top + (r.bottom - r.top - h) / 2);
    // The focus rectangle hugs the measured text, not the whole label area, with one spare pixel
    // left and right.
    RECT focus{static_cast<int16_t>(label.left - 1), t, static_cast<int16_t>(measure.right + 1),
               static_cast<int16_t>(t + h)};
    DrawFocusInside(hdc, focus, 0);
}

void DrawWindowFrame(HDC hdc, const RECT& all, const Rect& in) {
    // The left inset alone picks the frame: 1 is a plain border, 0 or less none, and more a dialog
    // frame.
    if (in.left == 1) {
        FrameSolid(hdc, all, kText);
        return;
    }
    if (in.left <= 1) return;
    // The right and bottom sides serve as width and height, so the rectangle must start at 0,0.
    int width = all.right;
    int height = all.bottom;
    // The upper band is as thick as the left one. in.top is not used for it, since that inset also
    // spans the caption, as SystemBox in the system menu's code reckons it.
    FillSolid(hdc, RectOf(0, 0, width, in.left), kFrameBand);
    FillSolid(hdc, RectOf(0, height - in.bottom, width, height), kFrameBand);
    FillSolid(hdc, RectOf(0, 0, in.left, height), kFrameBand);
    FillSolid(hdc, RectOf(width - in.right, 0, width, height), kFrameBand);
    FrameSolid(hdc, all, kText);
    // The inner line lies on the innermost pixel of the bands: with side insets of 4 and a width
    // of 100, on columns 3 and 96.
    FrameSolid(hdc, RectOf(in.left - 1, in.left - 1, width - in.right + 1, height - in.bottom + 1), kText);
}

namespace {

// The system menu box: a grey square with its bar, a black line at its right.
void DrawSystemBox(HDC hdc, RECT box, const CaptionLook& look) {
    int size = box.bottom - box.top;
    FillSolid(hdc, box, kFrameBand);
    FillSolid(hdc, RectOf(box.right, box.top, box.right + 1, box.bottom), kText);
    int mid = box.top + size / 2;
    // The bar is three pixels high, so its frame leaves a single white row inside: in a box 20
    // high it covers rows 9 to 11.
    RECT bar = RectOf(box.left + 4, mid - 1, box.right - 4, mid + 2);
    FillSolid(hdc, bar, kFace);
    FrameSolid(hdc, bar, look.closeEnabled ? kText : kGreyText);
    // Comes last so that the bar is inverted along with the grey; the black line at the right lies
    // outside the box and stays black.
    if (look.systemBoxLit) InvertRect(hdc, &box);
}

}  // namespace

void DrawCaption(HDC hdc, const RECT& caption, const char* title, const CaptionLook& look) {
    RECT bar = caption;
    FillSolid(hdc, bar, look.active ? kActiveCaption : kInactiveCaption);
    // This line lies one row below the given rectangle, so the caller has to leave room for it.
    FillSolid(hdc, RECT{bar.left, bar.bottom, bar.right, static_cast<int16_t>(bar.bottom + 1)}, kText);
    if (look.systemBox) {
        int16_t size = static_cast<int16_t>(bar.bottom - bar.top);
        DrawSystemBox(hdc, RECT{bar.left, bar.top, static_cast<int16_t>(bar.left + size), bar.bottom}, look);
        // Steps past the box and its black line, so the title is centred in what remains and not
        // in the whole bar.
        bar.left = static_cast<int16_t>(bar.left + size + 1);
    }
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, look.active ? kActiveCaptionText : kInactiveCaptionText);
    RECT text = bar;
    text.top = static_cast<int16_t>(text.top + 1);
    // DT_NOPREFIX shows an '&' in a title as it is, where a control's label would turn it into an
    // underline.
    DrawText(hdc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace layer::user
