// How the controls and the window frames paint: the opening and closing of
// a paint, the colours of the platform's time (white faces, grey bevels,
// black text) by name, and each look drawn whole: push buttons, check boxes,
// radio buttons, group boxes, window frames, captions and the system box.
#pragma once

#include "platform/gdi/surface.h"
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

// The colours of the platform's time, one for each part of a look.
constexpr COLORREF kFace = RGB(255, 255, 255);      // dialogs, labels, lists, edits, menus
constexpr COLORREF kText = RGB(0, 0, 0);            // text, and the lines around controls and windows
constexpr COLORREF kGreyText = RGB(128, 128, 128);  // greyed text, arrows and thumbs
constexpr COLORREF kSelection = RGB(0, 0, 128);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kButtonFace = RGB(192, 192, 192);    // buttons and scroll bar tracks
constexpr COLORREF kButtonLight = RGB(255, 255, 255);   // a raised bevel's upper and left edges
constexpr COLORREF kButtonShadow = RGB(128, 128, 128);  // its lower and right edges, and a pressed one's upper
constexpr COLORREF kFrameBand = RGB(192, 192, 192);     // a dialog frame between its lines, the system box
constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
constexpr COLORREF kActiveCaptionText = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaptionText = RGB(0, 0, 0);

void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color);
// A grey button face, two pixels of bevel raised or pressed.
void DrawBevel(HDC hdc, const RECT& rect, bool pressed);
// One pixel of light above and left, shadow below and right, inside the rectangle's frame.
void DrawRaisedEdge(HDC hdc, const RECT& rect);
// The dotted focus rectangle, inset from rect by inset pixels on every side.
void DrawFocusInside(HDC hdc, const RECT& rect, int inset);
void DrawControlText(HDC hdc, const char* text, RECT* rect, UINT format, bool enabled);

// What a button shows of its state.
struct ButtonLook {
    bool enabled = true;
    bool focused = false;
    bool pressed = false;  // pushed in, by the mouse or the space bar
};

// A push button filling rect: a black outline (doubled on the default
// button) round a bevel, its text centred on it.
void DrawPushButton(HDC hdc, const RECT& rect, const char* text, bool isDefault, const ButtonLook& look);
// A group box: a frame with its title in the top line. Only the frame and
// the title are painted, so the controls within stay untouched.
void DrawGroupBox(HDC hdc, const RECT& rect, const char* title, bool enabled);
// A check box (a square, crossed when checked) or a radio button (a ring,
// with a dot when checked) at the left of rect, its text beside it.
void DrawCheckButton(HDC hdc, const RECT& rect, const char* text, bool radio, bool checked, const ButtonLook& look);

// A window's frame in a DC of the whole window: one black line for a border
// (insets of one pixel), or a dialog frame: a black outline, a grey band as
// thick as the insets, a black inner line.
void DrawWindowFrame(HDC hdc, const RECT& window, const Rect& insets);

// What a caption shows.
struct CaptionLook {
    bool active = false;
    bool systemBox = false;     // the window has a system menu
    bool closeEnabled = true;   // its close command can be chosen: the box's bar is black, else grey
    bool systemBoxLit = false;  // the keyboard is in the menus, at the box
};

// The caption bar with a black line below it, the system box at its left,
// the title centred in what is left.
void DrawCaption(HDC hdc, const RECT& bar, const char* title, const CaptionLook& look);

}  // namespace layer::user
