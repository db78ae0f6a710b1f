// The GDI object table: 16-bit handles naming bitmaps, brushes, pens, the
// font, palettes and device contexts. Internal to platform/gdi.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace layer::gdi {

struct BitmapObject {
    Surface pixels;
    bool monochrome = false;  // only the stock 1x1 bitmap: nothing can be drawn on it or from it
};

struct BrushObject {
    COLORREF color = 0;
    bool hollow = false;
};

struct PenObject {
    int style = PS_SOLID;
    COLORREF color = 0;
};

struct FontObject {};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

struct DeviceContext {
    // A memory DC draws into its bitmap; a surface DC into a window's surface.
    bool memory = true;
    HBITMAP bitmap = 0;
    Surface* surface = nullptr;
    int originX = 0;
    int originY = 0;
    Rect clip;  // surface coordinates

    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int posX = 0;
    int posY = 0;
};

using ObjectData = std::variant<BitmapObject, BrushObject, PenObject, FontObject, PaletteObject, DeviceContext>;

struct GdiObject {
    ObjectData data;
    bool stock = false;
    int selections = 0;  // device contexts holding it
};

constexpr int kSysColorCount = 21;

class ObjectTable {
public:
    static ObjectTable& instance();

    // Counts and fault-injects the creation; make may throw std::bad_alloc.
    // 0 when refused, out of memory or out of handles.
    HGDIOBJ create(const std::function<ObjectData()>& make);
    // Stock objects are never destroyed; 'false' for them and for bad handles.
    bool destroy(HGDIOBJ handle);

    GdiObject* find(HGDIOBJ handle);
    template <typename T>
    T* get(HGDIOBJ handle) {
        GdiObject* o = find(handle);
        return o ? std::get_if<T>(&o->data) : nullptr;
    }

    HGDIOBJ stock(int index) const;
    HBITMAP stockBitmap() const { return stockBitmap_; }
    HBRUSH sysColorBrush(int index) const;

private:
    ObjectTable();
    HGDIOBJ addStock(ObjectData data);
    HGDIOBJ freeHandle();

    // Indexed by handle; slot 0 is never used. Handles are handed out in a
    // cycle through the whole 16-bit range, so a deleted handle stays invalid
    // for as long as possible.
    std::vector<std::unique_ptr<GdiObject>> slots_;
    size_t next_ = 1;
    size_t firstDynamic_ = 1;
    std::array<HGDIOBJ, DEFAULT_PALETTE + 1> stock_{};
    HBITMAP stockBitmap_ = 0;
    std::array<HBRUSH, kSysColorCount> sysBrushes_{};
};

inline DeviceContext* FindDC(HDC hdc) { return ObjectTable::instance().get<DeviceContext>(hdc); }

// Where a DC's drawing lands: a surface, the DC's origin in it and the clip.
struct Canvas {
    Surface* surface = nullptr;
    int originX = 0;
    int originY = 0;
    Rect clip;  // surface coordinates, inside the surface

    // A rectangle in the DC's coordinates, moved to the surface and clipped.
    Rect toSurface(const Rect& logical) const { return logical.offset(originX, originY).intersect(clip); }
};

// Nothing when the DC has nowhere to draw (no surface, the stock bitmap).
std::optional<Canvas> CanvasOf(const DeviceContext& dc);

// Coordinates from the program are 16-bit values; anything wider is held
// to a range where sums of a few of them cannot overflow.
constexpr int ClampCoord(long v) { return static_cast<int>(std::clamp(v, -(1L << 20), 1L << 20)); }
inline Rect LogicalRect(int x, int y, int width, int height) {
    int l = ClampCoord(x), t = ClampCoord(y);
    return {l, t, l + ClampCoord(width), t + ClampCoord(height)};
}

inline Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT ToRECT(const Rect& r) {
    return {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
            static_cast<int16_t>(r.bottom)};
}

// Calls fn(x, y) once for each pixel of the rectangle's one-pixel frame.
template <typename F>
void ForEachFramePixel(const Rect& r, F fn) {
    if (r.empty()) return;
    for (int x = r.left; x < r.right; ++x) fn(x, r.top);
    if (r.height() > 1) {
        for (int x = r.left; x < r.right; ++x) fn(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        fn(r.left, y);
        if (r.width() > 1) fn(r.right - 1, y);
    }
}

}  // namespace layer::gdi
