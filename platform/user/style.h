// How the controls paint: the opening and closing of a paint, and the look
// of the platform's time (white faces, grey bevels, black text) shared by the
// controls and the window frames.
#pragma once

#include "platform/user/user.h"

namespace layer::user {

// A paint of a window: BeginPaint when made, EndPaint when it goes. Paint
// nothing when it holds no device context.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    explicit operator bool() const { return ps_.hdc != 0; }
    HDC dc() const { return ps_.hdc; }
    const RECT& client() const { return client_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    RECT client_{};
};

// A RECT from its four sides.
RECT RectOf(int left, int top, int right, int bottom);
// The colours of the platform's time, shared by the controls.
constexpr COLORREF kFace = RGB(255, 255, 255);          // lists, edits and menus
constexpr COLORREF kText = RGB(0, 0, 0);                // text, and the lines around controls
constexpr COLORREF kGreyText = RGB(128, 128, 128);      // greyed text, arrows and thumbs
constexpr COLORREF kSelection = RGB(0, 0, 128);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kButtonFace = RGB(192, 192, 192);    // buttons and scroll bar tracks

void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color);
// A grey button face, two pixels of bevel raised or pressed.
void DrawBevel(HDC hdc, const RECT& rect, bool pressed);
// One pixel of light above and left, shadow below and right, inside the rectangle's frame.
void DrawRaisedEdge(HDC hdc, const RECT& rect);
// The dotted focus rectangle, inset from rect by inset pixels on every side.
void DrawFocusInside(HDC hdc, const RECT& rect, int inset);
void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled);

}  // namespace layer::user
