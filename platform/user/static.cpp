// The static control: text labels and icons.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

namespace {

struct StaticData : ControlData {
    HICON icon = 0;
};

// The data is made on first use. The cast is unchecked, so w.control must hold nothing but a
// StaticData for windows of this class.
StaticData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<StaticData>();
    return static_cast<StaticData&>(*w.control);
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    RECT r = paint.client();
    // The low four bits are one number, not separate flags, hence the comparisons by equality
    // below. Other kinds are drawn as left-aligned text.
    DWORD kind = w.style & 0x0F;
    // The background has to be filled here, because WM_ERASEBKGND is answered with 1 and paints
    // nothing.
    FillSolid(hdc, r, kFace);
    if (kind == SS_ICON) {
        if (DataOf(w).icon) DrawIcon(hdc, 0, 0, DataOf(w).icon);
    } else {
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if (kind == SS_CENTER) format |= DT_CENTER;
        if (kind == SS_RIGHT) format |= DT_RIGHT;
        if (w.style & SS_NOPREFIX) format |= DT_NOPREFIX;
        DrawControlText(hdc, w.text.c_str(), &r, format, !(w.style & WS_DISABLED));
    }
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_SETTEXT:
            // The default procedure takes the new text before the repaint is asked for, since
            // Paint draws from w.text.
            DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case STM_SETICON: {
            // The former icon goes back to the sender; neither it nor the new one is destroyed
            // here.
            HICON old = DataOf(*w).icon;
            DataOf(*w).icon = wParam;
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case STM_GETICON: return DataOf(*w).icon;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
