/*
 * Gives the controls their painting tools: a scope that pairs BeginPaint with EndPaint, solid
 * fills and frames, bevels, edges and text. The fills and frames make a brush for the call and
 * delete it again, while DrawRaisedEdge borrows stock brushes. Rectangles leave out their right
 * and bottom sides, which is why the edge code keeps adding or taking away 1.
 */
#include "platform/user/style.h"

#include "platform/gdi/gdi.h"

namespace layer::user {

PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd) {
    BeginPaint(hwnd, &ps_);
    // Without a device context the client rectangle stays all zero.
    if (ps_.hdc) GetClientRect(hwnd, &client_);
}

PaintScope::~PaintScope() { EndPaint(hwnd_, &ps_); }

RECT RectOf(int left, int top, int right, int bottom) {
    // Each side is cut to 16 bits, so only values from -32768 to 32767 come through unchanged.
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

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

void DrawBevel(HDC hdc, const RECT& r, bool pressed) {
    FillSolid(hdc, r, RGB(192, 192, 192));
    COLORREF light = pressed ? RGB(128, 128, 128) : RGB(255, 255, 255);
    COLORREF dark = pressed ? RGB(192, 192, 192) : RGB(128, 128, 128);
    // Two rings, the second one pixel further in. For a rectangle 0,0,10,10 the first ring has rr
    // and b at 9: light covers 0 to 8 along the top and left, and dark the whole of row 9 and
    // column 9, with the shared corners. When pressed, the bottom and right keep the face colour.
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

void DrawRaisedEdge(HDC hdc, const RECT& r) {
    // One pixel in, so a frame already drawn on the outer pixels survives. With sides 0 and 20 the
    // light column is 1 and the shadow column 18.
    int16_t l = static_cast<int16_t>(r.left + 1);
    int16_t t = static_cast<int16_t>(r.top + 1);
    int16_t rr = static_cast<int16_t>(r.right - 1);
    int16_t b = static_cast<int16_t>(r.bottom - 1);
    // Stock brushes belong to the system and are not deleted here.
    HBRUSH light = GetStockObject(WHITE_BRUSH);
    HBRUSH shadow = GetStockObject(GRAY_BRUSH);
    RECT edge{l, t, rr, static_cast<int16_t>(t + 1)};
    FillRect(hdc, &edge, light);
    edge = RECT{l, t, static_cast<int16_t>(l + 1), b};
    FillRect(hdc, &edge, light);
    // Shadow comes after light and so takes the corners they share.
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

void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled) {
    // Only the letters are drawn, so the caller fills the background first. The mode and the text
    // colour stay set on the device context afterwards.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
    DrawText(hdc, text, -1, rect, format);
}

}  // namespace layer::user
