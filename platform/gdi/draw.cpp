// Lines, rectangles and single pixels, drawn with the DC's one-pixel pen and
// its binary raster mode. A dotted pen draws every other pixel; in OPAQUE
// mode the gaps take the background colour.
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

namespace layer::gdi {

namespace {

struct PenDraw {
    Canvas canvas;
    uint8_t code;
    uint32_t on;
    uint32_t off;
    bool dotted;
    bool gaps;  // dotted and opaque: the gaps are drawn too

    void plot(int x, int y, bool dot) const {
        if (dotted && !dot && !gaps) return;
        const int sx = x + canvas.originX, sy = y + canvas.originY;
        if (!canvas.clip.contains(sx, sy)) return;
        uint32_t& d = canvas.surface->row(sy)[sx];
        d = Rop3(code, dotted && !dot ? off : on, 0, d);
    }
};

std::optional<PenDraw> PenOf(const DeviceContext& dc) {
    std::optional<Canvas> canvas = CanvasOf(dc);
    PenObject* pen = ObjectTable::instance().get<PenObject>(dc.pen);
    if (!canvas || !pen || pen->style == PS_NULL) return std::nullopt;
    return PenDraw{*canvas,
                   Rop3OfMode(dc.rop2),
                   ToPixel(pen->color),
                   ToPixel(dc.bkColor),
                   pen->style == PS_DOT,
                   dc.bkMode == OPAQUE};
}

// From (x0, y0) to (x1, y1), the last point left out so that lines join
// without drawing a pixel twice.
void DrawLine(const PenDraw& pen, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (int i = 0; x0 != x1 || y0 != y1; ++i) {
        pen.plot(x0, y0, (i & 1) == 0);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

}  // namespace

}  // namespace layer::gdi

using namespace layer::gdi;
using layer::Rect;

DWORD MoveTo(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    const DWORD previous = static_cast<DWORD>(MAKELONG(static_cast<WORD>(dc->posX), static_cast<WORD>(dc->posY)));
    dc->posX = ClampCoord(x);
    dc->posY = ClampCoord(y);
    return previous;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    const int x0 = dc->posX, y0 = dc->posY;
    dc->posX = ClampCoord(x);
    dc->posY = ClampCoord(y);
    if (!CanvasOf(*dc)) return FALSE;
    std::optional<PenDraw> pen = PenOf(*dc);
    if (!pen) return TRUE;
    DrawLine(*pen, x0, y0, dc->posX, dc->posY);
    const Rect box{std::min(x0, dc->posX), std::min(y0, dc->posY), std::max(x0, dc->posX) + 1,
                   std::max(y0, dc->posY) + 1};
    pen->canvas.surface->markDirty(pen->canvas.toSurface(box));
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    std::optional<Canvas> canvas = CanvasOf(*dc);
    if (!canvas) return FALSE;
    Rect r{ClampCoord(std::min(left, right)), ClampCoord(std::min(top, bottom)), ClampCoord(std::max(left, right)),
           ClampCoord(std::max(top, bottom))};
    if (r.empty()) return TRUE;
    std::optional<PenDraw> pen = PenOf(*dc);
    // The pen frames the rectangle and the brush fills the inside; without a
    // pen the fill stops one pixel short on the right and bottom, as the platform.
    Rect inside =
        pen ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : Rect{r.left, r.top, r.right - 1, r.bottom - 1};
    BrushObject* brush = ObjectTable::instance().get<BrushObject>(dc->brush);
    inside = canvas->toSurface(inside);
    if (brush && !brush->hollow && !inside.empty()) {
        Raster(*canvas->surface, inside, nullptr, 0, 0, ToPixel(brush->color), Rop3OfMode(dc->rop2));
    }
    if (pen) ForEachFramePixel(r, [&](int x, int y) { pen->plot(x, y, ((x + y) & 1) == 0); });
    canvas->surface->markDirty(canvas->toSurface(r));
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = FindDC(hdc);
    std::optional<Canvas> canvas = dc ? CanvasOf(*dc) : std::nullopt;
    if (!canvas) return CLR_INVALID;
    const int sx = ClampCoord(x) + canvas->originX, sy = ClampCoord(y) + canvas->originY;
    if (!canvas->clip.contains(sx, sy)) return CLR_INVALID;
    canvas->surface->row(sy)[sx] = ToPixel(color);
    canvas->surface->markDirty({sx, sy, sx + 1, sy + 1});
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDC(hdc);
    std::optional<Canvas> canvas = dc ? CanvasOf(*dc) : std::nullopt;
    if (!canvas) return CLR_INVALID;
    const int sx = ClampCoord(x) + canvas->originX, sy = ClampCoord(y) + canvas->originY;
    if (!canvas->clip.contains(sx, sy)) return CLR_INVALID;
    return ToColorRef(canvas->surface->pixel(sx, sy));
}
