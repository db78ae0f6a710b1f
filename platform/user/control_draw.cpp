// Drawing shared by the controls and the window frames: the look of the
// platform's time, white faces, grey bevelled buttons, black text.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

// The brush lives only for this call; when none can be made, nothing is drawn.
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
    // Two rings, one pixel wide each: for 0,0-20,10 the edges lie at 0,0 and 19,9, then at 1,1 and
    // 18,8.
    for (int i = 0; i < 2; ++i) {
        int16_t l = static_cast<int16_t>(r.left + i);
        int16_t t = static_cast<int16_t>(r.top + i);
        int16_t rr = static_cast<int16_t>(r.right - 1 - i);
        int16_t b = static_cast<int16_t>(r.bottom - 1 - i);
        // The light lines stop short of the far corners, which belong to the dark edges. A pressed
        // button gets only the top and left lines, in dark grey.
        FillSolid(hdc, RECT{l, t, rr, static_cast<int16_t>(t + 1)}, light);
        FillSolid(hdc, RECT{l, t, static_cast<int16_t>(l + 1), b}, light);
        if (!pressed) {
            FillSolid(hdc, RECT{l, b, static_cast<int16_t>(rr + 1), static_cast<int16_t>(b + 1)}, dark);
            FillSolid(hdc, RECT{rr, t, static_cast<int16_t>(rr + 1), static_cast<int16_t>(b + 1)}, dark);
        }
    }
}

void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled) {
    // Transparent, so that the face drawn before stays visible between the letters. The mode and
    // text colour remain set on the device context afterwards.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
    DrawText(hdc, text, -1, rect, format);
}

}  // namespace layer::user
