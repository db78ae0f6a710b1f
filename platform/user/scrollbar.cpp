// Scroll bars: a window's own (WS_VSCROLL, WS_HSCROLL, in its non-client
// area) and the scroll-bar control (class "scrollbar"). Both look and track
// the same: arrows at the ends, a square thumb on a grey track. A click on an
// arrow or the track repeats while the button is held; the thumb drags. The
// owner hears WM_VSCROLL or WM_HSCROLL and moves the position itself.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/modal_loop.h"
#include "platform/user/style.h"

namespace layer::user {

using gdi::ToRECT;

namespace {

// The tracking loop compares the timer id with this value and lets any other WM_TIMER go on to
// DispatchMessage. Setting a timer again with the same window and id replaces it, so a window with
// scroll bars should keep this id free.
constexpr UINT kRepeatTimer = 0xFFF0;  // the tracking loop's own timer
constexpr UINT kFirstRepeat = 400;     // ms before a held arrow repeats
constexpr UINT kRepeat = 100;          // ms between repeats

// The names follow a vertical bar; on a horizontal one LineUp and PageUp are the left side. None
// stands for a point outside the bar and also for a bar that has no thumb.
enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Where the parts of one bar lie, in the coordinates of its rectangle.
struct Layout {
    Rect bar;
    bool vertical = true;
    Rect upArrow, downArrow, track;
    Rect thumb;  // empty when there is nothing to scroll
    // The thumb's extent along the track. It is set even when the thumb is empty, because
    // ThumbOffset needs it before the thumb is placed.
    int thumbSize = 0;

    // Picks the coordinate that runs along the bar, so hit testing and dragging share one piece of
    // arithmetic for both directions.
    int along(int x, int y) const { return vertical ? y : x; }
    int trackStart() const { return vertical ? track.top : track.left; }
    int trackLength() const { return vertical ? track.height() : track.width(); }
};

// Equal limits count as nothing to scroll, which also keeps ThumbOffset from dividing by zero.
bool Scrollable(const Window::Scroll& s) { return s.maximum > s.minimum; }

// Offsets count from the start of the track, not of the bar. Nothing is clamped here, so the
// caller must pass an offset between 0 and the track length less the thumb.
Rect ThumbAt(const Layout& l, int offset) {
    int start = l.trackStart() + offset;
    return l.vertical ? Rect{l.bar.left, start, l.bar.right, start + l.thumbSize}
                      : Rect{start, l.bar.top, start + l.thumbSize, l.bar.bottom};
}

// The thumb's offset along the track for a position.
int ThumbOffset(const Layout& l, const Window::Scroll& s, int position) {
    // The room is how far the thumb can travel. With a track of 70 and a thumb of 16 it is 54, so
    // position 3 in a range of 0 to 10 gives 3 * 54 / 10 = 16, rounded down.
    int room = l.trackLength() - l.thumbSize;
    if (room <= 0 || !Scrollable(s)) return 0;
    int p = std::clamp(position, s.minimum, s.maximum) - s.minimum;
    // The product is formed in 64 bits, as a wide range times the room can exceed an int; the
    // quotient is at most the room and fits again.
    return static_cast<int>(static_cast<int64_t>(p) * room / (s.maximum - s.minimum));
}

// The position nearest to a thumb offset.
int PositionAt(const Layout& l, const Window::Scroll& s, int offset) {
    int room = l.trackLength() - l.thumbSize;
    if (room <= 0) return s.minimum;
    // Half the room is added before dividing so that the result rounds to the nearest position.
    // This undoes the rounding down in ThumbOffset: offset 16 with room 54 and range 0 to 10 gives
    // (160 + 27) / 54 = 3, where plain division would give 2.
    offset = std::clamp(offset, 0, room);
    int64_t span = s.maximum - s.minimum;
    return s.minimum + static_cast<int>((offset * span + room / 2) / room);
}

// A thumbOffset of 0 or more places the thumb there whatever the position says, so a dragged thumb
// follows the mouse even if its owner has not moved the position. With -1 the thumb stands where
// s.position puts it.
Layout MakeLayout(const Rect& bar, bool vertical, const Window::Scroll& s, bool enabled, int thumbOffset) {
    Layout l;
    l.bar = bar;
    l.vertical = vertical;
    int length = vertical ? bar.height() : bar.width();
    int thickness = vertical ? bar.width() : bar.height();
    // Arrows are square, sharing their outline with the track; a short bar
    // halves them.
    int arrow = std::min(thickness, length / 2);
    // The track reaches one pixel into both arrows so that their frames fall on the same line. A
    // vertical bar from 0 to 100, 16 wide, has arrows at 0 to 16 and 84 to 100 and a track from 15
    // to 85, which is 70 long.
    if (vertical) {
        l.upArrow = {bar.left, bar.top, bar.right, bar.top + arrow};
        l.downArrow = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        l.track = {bar.left, l.upArrow.bottom - 1, bar.right, l.downArrow.top + 1};
    } else {
        l.upArrow = {bar.left, bar.top, bar.left + arrow, bar.bottom};
        l.downArrow = {bar.right - arrow, bar.top, bar.right, bar.bottom};
        l.track = {l.upArrow.right - 1, bar.top, l.downArrow.left + 1, bar.bottom};
    }
    l.thumbSize = thickness;
    // A disabled bar, an empty range or a track too short for the thumb leaves the thumb empty.
    // HitPart then finds no part to press, and DrawLayout greys the arrows.
    if (enabled && Scrollable(s) && l.trackLength() >= l.thumbSize + 2)
        l.thumb = ThumbAt(l, thumbOffset >= 0 ? thumbOffset : ThumbOffset(l, s, s.position));
    return l;
}

// The arrows are tested before the thumb because a thumb at either end of the track overlaps the
// arrow there by one pixel, and that line belongs to the arrow. Whatever is left is track, split
// at the thumb.
Part HitPart(const Layout& l, int x, int y) {
    if (!l.bar.contains(x, y) || l.thumb.empty()) return Part::None;
    if (l.upArrow.contains(x, y)) return Part::LineUp;
    if (l.downArrow.contains(x, y)) return Part::LineDown;
    if (l.thumb.contains(x, y)) return Part::Thumb;
    int at = l.along(x, y);
    return at < (l.vertical ? l.thumb.top : l.thumb.left) ? Part::PageUp : Part::PageDown;
}

Rect Inset(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// A black triangle pointing away from the bar's middle: up, down, left or right.
void DrawArrow(HDC hdc, const Rect& box, bool vertical, bool towardsStart, COLORREF color) {
    constexpr int kDepth = 4;
    int cx = box.left + box.width() / 2;
    int cy = box.top + box.height() / 2;
    for (int i = 0; i < kDepth; ++i) {
        int half = towardsStart ? i : kDepth - 1 - i;
        int line = (vertical ? cy : cx) - kDepth / 2 + i;
        Rect r =
            vertical ? Rect{cx - half, line, cx + half + 1, line + 1} : Rect{line, cy - half, line + 1, cy + half + 1};
        FillSolid(hdc, ToRECT(r), color);
    }
}

void DrawLayout(HDC hdc, const Layout& l, bool enabled, Part pressed) {
    FillSolid(hdc, ToRECT(l.bar), kButtonFace);
    FrameSolid(hdc, ToRECT(l.bar), kText);
    if (pressed == Part::PageUp || pressed == Part::PageDown) {
        // The held page area is the track inside its outline, cut off at the thumb: from the start
        // to the thumb for PageUp, from the thumb to the end for PageDown.
        Rect t = Inset(l.track, 1);
        if (l.vertical)
            (pressed == Part::PageUp ? t.bottom : t.top) = pressed == Part::PageUp ? l.thumb.top : l.thumb.bottom;
        else
            (pressed == Part::PageUp ? t.right : t.left) = pressed == Part::PageUp ? l.thumb.left : l.thumb.right;
        FillSolid(hdc, ToRECT(t), kGreyText);
    }
    bool arrows = enabled && !l.thumb.empty();
    for (bool start : {true, false}) {
        const Rect& a = start ? l.upArrow : l.downArrow;
        // A bar less than two pixels long halves to arrows of no size.
        if (a.empty()) continue;
        FrameSolid(hdc, ToRECT(a), kText);
        bool down = pressed == (start ? Part::LineUp : Part::LineDown);
        DrawBevel(hdc, ToRECT(Inset(a, 1)), down);
        // The triangle moves one pixel right and down with the pressed bevel.
        Rect inner = down ? Inset(a, 1).offset(1, 1) : Inset(a, 1);
        DrawArrow(hdc, inner, l.vertical, start, arrows ? kText : kGreyText);
    }
    if (!l.thumb.empty()) {
        FrameSolid(hdc, ToRECT(l.thumb), kText);
        DrawBevel(hdc, ToRECT(Inset(l.thumb, 1)), false);
    }
}

// What a tracking loop is doing; one at a time, as the mouse is one.
struct Tracking {
    HWND hwnd = 0;
    int bar = SB_VERT;
    Part part = Part::None;
    bool over = false;     // the mouse is over the part it pressed
    int thumbOffset = -1;  // while the thumb drags
    int grab = 0;          // where on the thumb it was taken
    int position = 0;      // the position the dragged thumb shows
} g_tracking;

// The rectangle of a bar in the window's own coordinates (its DC with the
// non-client area), and whether the bar is drawn over the window's border.
Rect BarRect(Window& w, int bar) {
    WindowManager& wm = WindowManager::current();
    // The control's whole client area is the bar; the insets shift it from client to window
    // coordinates.
    if (bar == SB_CTL) {
        Rect c = wm.clientRect(w);
        Rect in = wm.insets(w);
        return c.offset(in.left, in.top);
    }
    DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // An empty rectangle stands for a bar the window does not have, which lets drawing and hit
    // testing run without looking at the style themselves.
    if (!(w.style & flag)) return {};
    Rect in = wm.insets(w);
    Rect client = wm.clientRect(w).offset(in.left, in.top);
    int width = w.rect.width();
    int height = w.rect.height();
    // The border, when there is one, is the bar's outline.
    int grow = client.left > 0 ? 1 : 0;
    if (bar == SB_VERT)
        return Rect{client.right, client.top - grow, std::min(width, client.right + kScrollBarSize + grow),
                    std::min(height, client.bottom + grow)};
    return Rect{client.left - grow, client.bottom, std::min(width, client.right + grow),
                std::min(height, client.bottom + kScrollBarSize + grow)};
}

bool BarEnabled(Window& w) { return WindowManager::current().enabledChain(w); }

// Drawing, hit testing and tracking take their layout from here, so what is seen and what is hit
// agree. The drag offset applies just to the bar being tracked; another bar, even of the same
// window, is placed by its position.
Layout LayoutOf(Window& w, int bar) {
    bool vertical = bar == SB_CTL ? (w.style & SBS_VERT) != 0 : bar == SB_VERT;
    int thumb = g_tracking.hwnd == w.handle && g_tracking.bar == bar ? g_tracking.thumbOffset : -1;
    return MakeLayout(BarRect(w, bar), vertical, w.scroll[bar], BarEnabled(w), thumb);
}

void DrawBar(Window& w, int bar, HDC hdc) {
    Layout l = LayoutOf(w, bar);
    if (l.bar.empty()) return;
    bool mine = g_tracking.hwnd == w.handle && g_tracking.bar == bar;
    // The part looks pressed only while the mouse is over it, though tracking goes on when the
    // mouse leaves.
    Part pressed = mine && g_tracking.over ? g_tracking.part : Part::None;
    if (pressed == Part::Thumb) pressed = Part::None;
    DrawLayout(hdc, l, BarEnabled(w), pressed);
}

// Draws at once through a window DC instead of waiting for a paint message. The window is looked
// up by handle because a message sent to the owner may have destroyed it.
void RedrawBar(HWND hwnd, int bar) {
    Window* w = FindWindow(hwnd);
    if (!w) return;
    WindowManager& wm = WindowManager::current();
    if (!wm.visible(*w)) return;
    HDC hdc = wm.getDC(*w, false);
    if (!hdc) return;
    DrawBar(*w, bar, hdc);
    wm.releaseDC(hdc);
}

// Tells the owner of the bar: the window itself for its own bars, the
// parent for a control, with the control in the high word.
void Tell(HWND hwnd, int bar, WORD code, int position) {
    // Only the low 16 bits of the position travel in the message. The owner's handler runs inside
    // this call and may change the range or destroy the window, so pointers and layouts taken
    // before it must be fetched again.
    Window* w = FindWindow(hwnd);
    if (!w) return;
    bool vertical = bar == SB_CTL ? (w->style & SBS_VERT) != 0 : bar == SB_VERT;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    if (bar == SB_CTL)
        SendMessage(w->parent, message, code, MAKELPARAM(static_cast<WORD>(position), hwnd));
    else
        SendMessage(hwnd, message, code, MAKELPARAM(static_cast<WORD>(position), 0));
}

// Meant for the arrows and the track only: the default is PageDown, and TrackScrollBar sends the
// thumb's codes itself.
WORD CodeOf(Part part) {
    switch (part) {
        case Part::LineUp: return SB_LINEUP;
        case Part::LineDown: return SB_LINEDOWN;
        case Part::PageUp: return SB_PAGEUP;
        default: return SB_PAGEDOWN;
    }
}

// A point of a tracking message, in the bar's window coordinates.
void BarPoint(Window& w, LPARAM lParam, int* x, int* y) {
    // The words are read as signed because a captured mouse can be left of or above the client
    // area: -5 arrives as 0xFFFB and would otherwise read as 65531.
    Rect in = WindowManager::current().insets(w);
    *x = static_cast<int16_t>(LOWORD(lParam)) + in.left;
    *y = static_cast<int16_t>(HIWORD(lParam)) + in.top;
}

// The dragged thumb follows the mouse, or the pressed part shows pressed
// while the mouse is over it.
void TrackMouse(Window& w, int bar, LPARAM lParam) {
    HWND hwnd = w.handle;
    int x = 0;
    int y = 0;
    BarPoint(w, lParam, &x, &y);
    Layout now = LayoutOf(w, bar);
    if (g_tracking.part == Part::Thumb) {
        int offset = std::clamp(now.along(x, y) - now.trackStart() - g_tracking.grab, 0,
                                std::max(0, now.trackLength() - now.thumbSize));
        int position = PositionAt(now, w.scroll[bar], offset);
        g_tracking.thumbOffset = offset;
        RedrawScrollBar(hwnd, bar);
        if (position != g_tracking.position) {
            g_tracking.position = position;
            Tell(hwnd, bar, SB_THUMBTRACK, position);
        }
        return;
    }
    bool over = HitPart(now, x, y) == g_tracking.part;
    if (over != g_tracking.over) {
        g_tracking.over = over;
        RedrawScrollBar(hwnd, bar);
    }
}

// A held arrow or track repeats its step.
void Repeat(Window& w, int bar) {
    HWND hwnd = w.handle;
    SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
    POINT p;
    GetCursorPos(&p);
    Rect ws = WindowManager::current().windowInScreen(w);
    Layout now = LayoutOf(w, bar);
    // Paging stops once the thumb has come to the cursor.
    if (HitPart(now, p.x - ws.left, p.y - ws.top) == g_tracking.part) Tell(hwnd, bar, CodeOf(g_tracking.part), 0);
    RedrawScrollBar(hwnd, bar);
}

// One message of the tracking loop; true once the button is up, or the bar
// has gone or lost the mouse.
bool TrackMessage(HWND hwnd, int bar, MSG& msg) {
    Window* w = FindWindow(hwnd);
    if (!w || GetCapture() != hwnd || msg.message == WM_LBUTTONUP) return true;
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
        TrackMouse(*w, bar, msg.lParam);
        return false;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer) {
        Repeat(*w, bar);
        return false;
    }
    // Keys wait; everything else (painting, other timers) goes on.
    if (IsInputMessage(msg.message)) return false;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return false;
}

}  // namespace

void PaintScrollBars(Window& w, HDC windowDC) {
    DrawBar(w, SB_VERT, windowDC);
    DrawBar(w, SB_HORZ, windowDC);
    if ((w.style & WS_VSCROLL) && (w.style & WS_HSCROLL)) {
        // The corner where the bars meet.
        Rect v = BarRect(w, SB_VERT);
        Rect h = BarRect(w, SB_HORZ);
        // The fill starts one pixel in, leaving the outlines of both bars in place.
        FillSolid(windowDC, ToRECT(Rect{v.left + 1, h.top + 1, v.right, h.bottom}), kButtonFace);
    }
}

// A control is invalidated and painted by its own WM_PAINT; a window's own bar is drawn directly.
void RedrawScrollBar(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    else
        RedrawBar(hwnd, bar);
}

// Returns 0 when the point is on neither bar, and mouseEvent then keeps the hit code it had worked
// out.
WORD ScrollBarHitTest(Window& w, int screenX, int screenY) {
    Rect ws = WindowManager::current().windowInScreen(w);
    int x = screenX - ws.left;
    int y = screenY - ws.top;
    if (BarRect(w, SB_VERT).contains(x, y)) return HTVSCROLL;
    if (BarRect(w, SB_HORZ).contains(x, y)) return HTHSCROLL;
    return 0;
}

void TrackScrollBar(HWND hwnd, int bar, int x, int y) {
    Window* w = FindWindow(hwnd);
    if (!w || g_tracking.hwnd) return;
    Layout l = LayoutOf(*w, bar);
    Part part = HitPart(l, x, y);
    if (part == Part::None) return;
    g_tracking = Tracking{hwnd, bar, part, true, -1, 0, w->scroll[bar].position};
    if (part == Part::Thumb) {
        int thumbStart = l.vertical ? l.thumb.top : l.thumb.left;
        g_tracking.grab = l.along(x, y) - thumbStart;
        g_tracking.thumbOffset = thumbStart - l.trackStart();
    }
    {
        // A dropped list that tracks its own bar keeps the mouse after it.
        ModalCapture capture(hwnd);
        RedrawScrollBar(hwnd, bar);
        if (part != Part::Thumb) {
            Tell(hwnd, bar, CodeOf(part), 0);
            SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
        }
        RunModalLoop([hwnd, bar](MSG& msg) { return TrackMessage(hwnd, bar, msg); });
        KillTimer(hwnd, kRepeatTimer);
    }
    int final = g_tracking.position;
    g_tracking = Tracking{};
    if (IsWindow(hwnd)) {
        if (part == Part::Thumb) Tell(hwnd, bar, SB_THUMBPOSITION, final);
        Tell(hwnd, bar, SB_ENDSCROLL, 0);
        RedrawScrollBar(hwnd, bar);
    }
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_PAINT: {
            PaintScope paint(hwnd);
            if (!paint) return 0;
            HDC hdc = paint.dc();
            Layout l = LayoutOf(*w, SB_CTL);
            Rect in = WindowManager::current().insets(*w);
            l = MakeLayout(l.bar.offset(-in.left, -in.top), l.vertical, w->scroll[SB_CTL], BarEnabled(*w),
                           g_tracking.hwnd == hwnd ? g_tracking.thumbOffset : -1);
            bool mine = g_tracking.hwnd == hwnd && g_tracking.over && g_tracking.part != Part::Thumb;
            DrawLayout(hdc, l, BarEnabled(*w), mine ? g_tracking.part : Part::None);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int x = 0;
            int y = 0;
            BarPoint(*w, lParam, &x, &y);
            TrackScrollBar(hwnd, SB_CTL, x, y);
            return 0;
        }
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            bool vertical = w->style & SBS_VERT;
            WORD code;
            switch (wParam) {
                case VK_UP: code = vertical ? SB_LINEUP : 0xFFFF; break;
                case VK_DOWN: code = vertical ? SB_LINEDOWN : 0xFFFF; break;
                case VK_LEFT: code = vertical ? 0xFFFF : SB_LINEUP; break;
                case VK_RIGHT: code = vertical ? 0xFFFF : SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: return DefWindowProc(hwnd, message, wParam, lParam);
            }
            if (code != 0xFFFF && BarEnabled(*w) && Scrollable(w->scroll[SB_CTL])) {
                Tell(hwnd, SB_CTL, code, 0);
                Tell(hwnd, SB_CTL, SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int16_t>(wParam), static_cast<BOOL>(lParam));
        case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
