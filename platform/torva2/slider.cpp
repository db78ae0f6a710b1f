/*
 * A horizontal slider control, registered as a window class, with the dialog-side calls that set
 * it up and answer its messages. Range and position live in the window's SB_CTL scroll values,
 * from which both painting and hit testing work out the thumb. Keys, presses and drags go through
 * one step that stores the new position and then sends WM_HSCROLL to the parent. A drag is under
 * way for as long as the window holds the mouse capture.
 */
#include "platform/torva2/slider.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/trace.h"
#include "platform/user/style.h"
#include "platform/user/user.h"

namespace layer::torva2 {

namespace {

constexpr int kThumbWidth = 10;
constexpr int kMargin = 2;      // room for the focus rectangle
constexpr int kGrabOffset = 0;  // window extra: where in the thumb the drag holds it

struct Range {
    int low;
    int high;
    int clamp(int position) const { return std::clamp(position, low, high); }
    // A quarter of the range: 25 for 0 to 100. For 0 to 3 the division gives 0, and without the
    // floor of 1 paging would not move.
    int page() const { return std::max(1, (high - low) / 4); }
};

// Puts the ends in order, as std::clamp needs low <= high; a range set as 10 to 0 is used as 0 to
// 10.
Range RangeOf(HWND hwnd) {
    int minimum = 0, maximum = 0;
    GetScrollRange(hwnd, SB_CTL, &minimum, &maximum);
    return {std::min(minimum, maximum), std::max(minimum, maximum)};
}

// How far the thumb's left edge can travel: 100 for a client 114 wide. It is 0 in a narrow window,
// so dividing by it needs a check first.
int TrackSpan(const RECT& client) { return std::max(0, client.right - 2 * kMargin - kThumbWidth); }

RECT ThumbRect(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    Range range = RangeOf(hwnd);
    int offset = 0;
    if (range.high > range.low) {
        // The stored position may lie outside the range, hence the clamp; 64 bits keep the product
        // below from overflowing. Position 20 of 0 to 50 on a span of 100 gives offset 40.
        int64_t steps = range.clamp(GetScrollPos(hwnd, SB_CTL)) - range.low;
        offset = static_cast<int>(steps * TrackSpan(client) / (range.high - range.low));
    }
    int left = kMargin + offset;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(kMargin), static_cast<int16_t>(left + kThumbWidth),
                static_cast<int16_t>(client.bottom - kMargin)};
}

// The position whose thumb starts nearest to thumbLeft.
int PositionAt(HWND hwnd, int thumbLeft) {
    RECT client;
    GetClientRect(hwnd, &client);
    Range range = RangeOf(hwnd);
    int span = TrackSpan(client);
    if (span == 0 || range.high == range.low) return range.low;
    int64_t offset = std::clamp(thumbLeft - kMargin, 0, span);
    // Half the span is added to round to nearest: with span 100 and range 0 to 4, offset 30 gives
    // 170 / 100 = 1 and offset 40 gives 210 / 100 = 2.
    return range.low + static_cast<int>((offset * (range.high - range.low) + span / 2) / span);
}

// The position travels in the low 16 bits of lParam and the window in the high ones, so positions
// must lie in -32768 to 32767 to come back whole.
void Notify(HWND hwnd, WORD code) {
    WORD position = static_cast<WORD>(GetScrollPos(hwnd, SB_CTL));
    SendMessage(GetParent(hwnd), WM_HSCROLL, code, MAKELPARAM(position, hwnd));
}

// An unchanged position sends nothing, so a key at the end of the range is silent. The position is
// stored first, so the parent finds the new one when the message arrives.
void MoveThumb(HWND hwnd, WORD code, int position) {
    if (position == GetScrollPos(hwnd, SB_CTL)) return;
    SetScrollPos(hwnd, SB_CTL, position, TRUE);
    Notify(hwnd, code);
}

// Does nothing unless a drag is under way, so any message may call it. Capture goes before the
// parent is told: a call made again from there stops at the check, and a drag ends with one
// SB_THUMBPOSITION.
void EndDrag(HWND hwnd) {
    if (GetCapture() != hwnd) return;
    ReleaseCapture();
    Notify(hwnd, SB_THUMBPOSITION);
}

void KeyDown(HWND hwnd, WORD vk) {
    Range range = RangeOf(hwnd);
    int from = range.clamp(GetScrollPos(hwnd, SB_CTL));
    switch (vk) {
        case VK_LEFT:
        case VK_UP: MoveThumb(hwnd, SB_LINELEFT, range.clamp(from - 1)); break;
        case VK_RIGHT:
        case VK_DOWN: MoveThumb(hwnd, SB_LINERIGHT, range.clamp(from + 1)); break;
        case VK_PRIOR: MoveThumb(hwnd, SB_PAGELEFT, range.clamp(from - range.page())); break;
        case VK_NEXT: MoveThumb(hwnd, SB_PAGERIGHT, range.clamp(from + range.page())); break;
        case VK_HOME: MoveThumb(hwnd, SB_LEFT, range.low); break;
        case VK_END: MoveThumb(hwnd, SB_RIGHT, range.high); break;
        default: break;
    }
}

void ButtonDown(HWND hwnd, int x) {
    SetFocus(hwnd);
    // Moving the focus runs other windows' handlers, which may destroy this one.
    if (!IsWindow(hwnd)) return;
    RECT thumb = ThumbRect(hwnd);
    if (x >= thumb.left && x < thumb.right) {
        // Keeps the thumb from jumping to the pointer: pressed at 45 with its left edge at 42, it
        // stores 3, and a move to 60 asks for a left edge of 57.
        SetWindowLong(hwnd, kGrabOffset, x - thumb.left);
        SetCapture(hwnd);
        return;
    }
    Range range = RangeOf(hwnd);
    int from = range.clamp(GetScrollPos(hwnd, SB_CTL));
    if (x < thumb.left)
        MoveThumb(hwnd, SB_PAGELEFT, range.clamp(from - range.page()));
    else
        MoveThumb(hwnd, SB_PAGERIGHT, range.clamp(from + range.page()));
}

void Drag(HWND hwnd, int x) { MoveThumb(hwnd, SB_THUMBTRACK, PositionAt(hwnd, x - GetWindowLong(hwnd, kGrabOffset))); }

void Paint(HWND hwnd) {
    user::PaintScope paint(hwnd);
    if (!paint) return;
    HDC hdc = paint.dc();
    const RECT& client = paint.client();
    bool enabled = IsWindowEnabled(hwnd);
    HBRUSH ink = GetStockObject(enabled ? BLACK_BRUSH : GRAY_BRUSH);
    HBRUSH face = GetStockObject(LTGRAY_BRUSH);
    FillRect(hdc, &client, GetStockObject(WHITE_BRUSH));

    int middle = client.bottom / 2;
    // Runs between the thumb's centres at the two ends of its travel.
    RECT groove{static_cast<int16_t>(kMargin + kThumbWidth / 2), static_cast<int16_t>(middle - 2),
                static_cast<int16_t>(client.right - kMargin - kThumbWidth / 2), static_cast<int16_t>(middle + 2)};
    FillRect(hdc, &groove, enabled ? face : GetStockObject(WHITE_BRUSH));
    FrameRect(hdc, &groove, ink);

    RECT thumb = ThumbRect(hwnd);
    FillRect(hdc, &thumb, face);
    FrameRect(hdc, &thumb, ink);
    if (enabled) user::DrawRaisedEdge(hdc, thumb);
    if (GetFocus() == hwnd) user::DrawFocusInside(hdc, client, 0);
}

LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Signed, because under capture the pointer can be left of the window: -5 read as 65531 would
    // throw the thumb to the high end.
    int x = static_cast<int16_t>(LOWORD(lParam));
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_PAINT: Paint(hwnd); return 0;
        case WM_ERASEBKGND: return 1;  // the paint covers everything
        case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_KILLFOCUS:
            EndDrag(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ENABLE:
            // Mouse moves check only the capture, so a drag left running would go on moving a
            // disabled slider.
            if (!wParam) EndDrag(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_CANCELMODE: EndDrag(hwnd); return 0;
        case WM_KEYDOWN:
            if (IsWindowEnabled(hwnd)) KeyDown(hwnd, wParam);
            return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick presses arrives as this message; taken as a
        // press, it pages again.
        case WM_LBUTTONDBLCLK:
            if (IsWindowEnabled(hwnd)) ButtonDown(hwnd, x);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd) Drag(hwnd, x);
            return 0;
        case WM_LBUTTONUP: EndDrag(hwnd); return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterSliderClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SliderProc;
    wc.cbWndExtra = sizeof(LONG);
    wc.lpszClassName = kSliderClass;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
}

void UnregisterSliderClass() { UnregisterClass(kSliderClass, 0); }

bool IsSlider(HWND hwnd) {
    char name[16];
    return GetClassName(hwnd, name, sizeof name) > 0 && lstrcmpi(name, kSliderClass) == 0;
}

}  // namespace layer::torva2

using layer::torva2::TraceCall;

void EngineSliderSetup(HWND dialog, int id, int minimum, int maximum, int position) {
    HWND slider = GetDlgItem(dialog, id);
    if (slider) {
        // No redraw yet: setting the position next asks for one with both values in place.
        SetScrollRange(slider, SB_CTL, minimum, maximum, FALSE);
        SetScrollPos(slider, SB_CTL, position, TRUE);
    }
    TraceCall("EngineSliderSetup", std::to_string(dialog) + ' ' + std::to_string(id) + ' ' + std::to_string(minimum) +
                                       ' ' + std::to_string(maximum) + ' ' + std::to_string(position) + " -> " +
                                       std::to_string(slider));
}

// The slider has moved itself already; the position in the message is
// applied again so that a WM_HSCROLL made by anyone else lands too.
void EngineSliderScroll(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND control = HIWORD(lParam);
    int position = static_cast<int16_t>(LOWORD(lParam));
    // Only a slider that is this dialog's own child is changed; for any other control the trace
    // shows 0.
    bool ours = layer::torva2::IsSlider(control) && GetParent(control) == dialog;
    if (ours && GetScrollPos(control, SB_CTL) != position) SetScrollPos(control, SB_CTL, position, TRUE);
    TraceCall("EngineSliderScroll", std::to_string(dialog) + ' ' + std::to_string(wParam) + ' ' +
                                        std::to_string(position) + ' ' + std::to_string(control) + " -> " +
                                        std::to_string(ours ? GetScrollPos(control, SB_CTL) : 0));
}
