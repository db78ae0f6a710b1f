// Block transfers and rectangle fills. Everything is clipped to the DC's
// target and clip, and marks what it wrote dirty on the target surface.
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

namespace layer::gdi {

namespace {

// Whether the n pixels are all the value: the first is, and each is the
// same as the next, which the C library's memcmp() finds at its vector speed.
bool RowHolds(const uint32_t* p, int n, uint32_t value) {
    return p[0] == value && std::memcmp(p, p + 1, static_cast<size_t>(n - 1) * sizeof(uint32_t)) == 0;
}

// Draws r through draw() but for the rows that already hold what it would
// write, and marks dirty only what it drew: an effect that draws a growing
// band over what it drew a tick before has only the new rows shown again.
template <typename Unchanged, typename Draw>
void DrawChangedRows(Surface& target, const Rect& r, Unchanged unchanged, Draw draw) {
    int top = r.top;
    for (int y = r.top; y <= r.bottom; ++y) {
        if (y < r.bottom && !unchanged(y)) continue;
        if (top < y) {
            const Rect run{r.left, top, r.right, y};
            draw(run);
            target.markDirty(run);
        }
        top = y + 1;
    }
}

// A fill of a logical rectangle through the brush; a hollow brush paints nothing.
bool PatternFill(const Canvas& canvas, HBRUSH brush, const Rect& logical, uint8_t code) {
    uint32_t pattern = 0;
    if (RopUsesPattern(code)) {
        BrushObject* b = ObjectTable::instance().get<BrushObject>(brush);
        if (!b) return false;
        if (b->hollow) return true;
        pattern = ToPixel(b->color);
    }
    Rect r = canvas.toSurface(logical);
    if (r.empty()) return true;
    Surface& target = *canvas.surface;
    // A fill of one value over made pixels skips what holds it already; a
    // whole surface is filled when next used, and pixels not made yet are
    // not read to be compared.
    if (!RopUsesSource(code) && !RopUsesDest(code) && !target.pending() && r != target.bounds()) {
        const uint32_t value = Rop3(code, pattern, 0, 0);
        DrawChangedRows(
            target, r, [&](int y) { return RowHolds(target.row(y) + r.left, r.width(), value); },
            [&](const Rect& run) { Raster(target, run, nullptr, 0, 0, pattern, code); });
        return true;
    }
    Raster(target, r, nullptr, 0, 0, pattern, code);
    target.markDirty(r);
    return true;
}

// Gives nothing both for an unknown handle and for a DC that has no canvas to draw on, so callers
// need only one test.
std::optional<Canvas> CanvasOfDC(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    return dc ? CanvasOf(*dc) : std::nullopt;
}

}  // namespace

// Without a mask the image replaces what is there. With one, a true entry XORs the image's pixel
// onto the target and a false entry copies it. The mask has one entry for each pixel, row by row.
bool DrawImage(HDC hdc, int x, int y, const Surface& image, const std::vector<bool>* mask) {
    std::optional<Canvas> canvas = CanvasOfDC(hdc);
    if (!canvas) return false;
    const size_t width = static_cast<size_t>(image.width());
    // The mask is indexed without further checks below, so its size has to match the image
    // exactly.
    if (mask && mask->size() != width * static_cast<size_t>(image.height())) return false;
    Rect r = canvas->toSurface(LogicalRect(x, y, image.width(), image.height()));
    if (r.empty()) return true;
    // Where the image's top left pixel falls on the surface, even if that is clipped away. With
    // the image at -3 and r.left at 0, dx is -3 and each row is read from column 0 - (-3) = 3.
    const int dx = ClampCoord(x) + canvas->originX;
    const int dy = ClampCoord(y) + canvas->originY;
    for (int row = r.top; row < r.bottom; ++row) {
        uint32_t* d = canvas->surface->row(row);
        const uint32_t* s = image.row(row - dy) + (r.left - dx);
        if (!mask) {
            std::memcpy(d + r.left, s, static_cast<size_t>(r.width()) * sizeof(uint32_t));
            continue;
        }
        const size_t maskStart = static_cast<size_t>(row - dy) * width + static_cast<size_t>(r.left - dx);
        for (int i = 0; i < r.width(); ++i) {
            uint32_t& p = d[r.left + i];
            // Under a true entry an image pixel of 0 leaves the target as it was, and set bits
            // invert it.
            p = (*mask)[maskStart + static_cast<size_t>(i)] ? p ^ s[i] : s[i];
        }
    }
    canvas->surface->markDirty(r);
    return true;
}

}  // namespace layer::gdi

using namespace layer::gdi;
using layer::Rect;
using layer::Surface;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    const uint8_t code = RopCode(rop);
    DeviceContext* dc = FindDC(hdc);
    // There is no source DC here, so a code that needs one is refused.
    if (!dc || RopUsesSource(code)) return FALSE;
    std::optional<Canvas> canvas = CanvasOf(*dc);
    if (!canvas) return FALSE;
    return PatternFill(*canvas, dc->brush, LogicalRect(x, y, width, height), code) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    const uint8_t code = RopCode(rop);
    if (!RopUsesSource(code)) return PatBlt(dst, x, y, width, height, rop);
    DeviceContext* dc = FindDC(dst);
    DeviceContext* srcDc = FindDC(src);
    if (!dc || !srcDc) return FALSE;
    std::optional<Canvas> to = CanvasOf(*dc);
    std::optional<Canvas> from = CanvasOf(*srcDc);
    if (!to || !from) return FALSE;
    uint32_t pattern = 0;
    if (RopUsesPattern(code)) {
        BrushObject* b = ObjectTable::instance().get<BrushObject>(dc->brush);
        if (!b) return FALSE;
        if (b->hollow) return TRUE;
        pattern = ToPixel(b->color);
    }
    // Source surface coordinates are destination surface coordinates plus (dx, dy);
    // only what lies inside both clips is drawn.
    const int dx = (ClampCoord(srcX) + from->originX) - (ClampCoord(x) + to->originX);
    const int dy = (ClampCoord(srcY) + from->originY) - (ClampCoord(y) + to->originY);
    Rect r = to->toSurface(LogicalRect(x, y, width, height)).offset(dx, dy).intersect(from->clip).offset(-dx, -dy);
    if (r.empty()) return TRUE;
    Surface& target = *to->surface;
    const Surface& source = *from->surface;
    // A copy between made pixels skips the rows that hold the source's already.
    if (code == kSrcCopy && &source != &target && !target.pending() && !source.pending()) {
        const size_t bytes = static_cast<size_t>(r.width()) * sizeof(uint32_t);
        DrawChangedRows(
            target, r,
            [&](int row) {
                return std::memcmp(target.row(row) + r.left, source.row(row + dy) + r.left + dx, bytes) == 0;
            },
            [&](const Rect& run) { Raster(target, run, &source, run.left + dx, run.top + dy, pattern, code); });
        return TRUE;
    }
    Raster(target, r, &source, r.left + dx, r.top + dy, pattern, code);
    target.markDirty(r);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    std::optional<Canvas> canvas = CanvasOfDC(hdc);
    if (!canvas || !rect) return FALSE;
    return PatternFill(*canvas, brush, FromRECT(*rect), kPatCopy) ? TRUE : FALSE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    std::optional<Canvas> canvas = CanvasOfDC(hdc);
    // The brush is checked here because the results of the four fills are not.
    if (!canvas || !rect || !ObjectTable::instance().get<BrushObject>(brush)) return FALSE;
    const Rect r = FromRECT(*rect);
    if (r.empty()) return TRUE;
    // The edges share their corner pixels. kPatCopy writes the same value both times, which an
    // inverting code would not.
    for (const Rect& edge : {Rect{r.left, r.top, r.right, r.top + 1}, Rect{r.left, r.bottom - 1, r.right, r.bottom},
                             Rect{r.left, r.top, r.left + 1, r.bottom}, Rect{r.right - 1, r.top, r.right, r.bottom}}) {
        PatternFill(*canvas, brush, edge, kPatCopy);
    }
    return TRUE;
}

void InvertRect(HDC hdc, const RECT* rect) {
    std::optional<Canvas> canvas = CanvasOfDC(hdc);
    // DSTINVERT works on the target alone, so no brush is needed.
    if (canvas && rect) PatternFill(*canvas, 0, FromRECT(*rect), RopCode(DSTINVERT));
}

void DrawFocusRect(HDC hdc, const RECT* rect) {
    std::optional<Canvas> canvas = CanvasOfDC(hdc);
    if (!canvas || !rect) return;
    const Rect r = FromRECT(*rect);
    if (r.empty()) return;
    // Every other pixel of the frame, inverted: drawing it twice removes it.
    ForEachFramePixel(r, [&](int x, int y) {
        const int sx = x + canvas->originX, sy = y + canvas->originY;
        // The dots follow logical coordinates, so the same rectangle hits the same pixels each
        // time even if the DC's origin has moved with its window. The XOR leaves the top byte
        // alone.
        if (((x + y) & 1) == 0 && canvas->clip.contains(sx, sy)) canvas->surface->row(sy)[sx] ^= 0x00FFFFFF;
    });
    canvas->surface->markDirty(canvas->toSurface(r));
}
