// Device contexts: memory DCs over bitmaps and surface DCs over windows,
// what is selected into them and their drawing attributes.
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

namespace layer::gdi {

namespace {

struct ScreenSize {
    int width = 640;
    int height = 480;
};

// One size for all DCs, 640 by 480 until SetScreenSize changes it. It changes only what
// GetDeviceCaps reports.
ScreenSize& Screen() {
    static ScreenSize screen;
    return screen;
}

// selections counts the DC slots that hold an object; SelectObject reads it to keep a bitmap out
// of a second DC. A handle that finds no object is passed over. Each Hold needs its Let, or the
// bitmap could not be selected again.
void Hold(HGDIOBJ handle) {
    if (GdiObject* o = ObjectTable::instance().find(handle)) ++o->selections;
}

void Let(HGDIOBJ handle) {
    if (GdiObject* o = ObjectTable::instance().find(handle)) --o->selections;
}

HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ object) {
    HGDIOBJ previous = slot;
    // The new object is held before the old one is let go, so selecting the same object again
    // never takes its count through zero.
    Hold(object);
    Let(previous);
    slot = object;
    return previous;
}

HDC CreateDC(DeviceContext dc) {
    ObjectTable& table = ObjectTable::instance();
    dc.brush = table.stock(WHITE_BRUSH);
    dc.pen = table.stock(BLACK_PEN);
    dc.font = table.stock(SYSTEM_FONT);
    dc.palette = table.stock(DEFAULT_PALETTE);
    // Only a memory DC starts with the stock bitmap; a surface DC draws on the surface it was
    // given.
    if (dc.memory) dc.bitmap = table.stockBitmap();
    HDC hdc = table.create([&] { return dc; });
    // The objects are counted only once the DC exists, since a failed creation has no DestroyDC to
    // let them go.
    if (hdc) {
        for (HGDIOBJ h : {dc.brush, dc.pen, dc.font, dc.palette, dc.bitmap}) Hold(h);
    }
    return hdc;
}

bool DestroyDC(HDC hdc, bool memory) {
    DeviceContext* dc = FindDC(hdc);
    // The kind has to match, so DeleteDC cannot destroy a window's DC and ReleaseSurfaceDC cannot
    // destroy a memory DC.
    if (!dc || dc->memory != memory) return false;
    // The handles are read from the DC, so this has to come before destroy() removes it.
    for (HGDIOBJ h : {dc->brush, dc->pen, dc->font, dc->palette, dc->bitmap}) Let(h);
    return ObjectTable::instance().destroy(hdc);
}

}  // namespace

HDC CreateSurfaceDC(Surface* target, int originX, int originY, Rect clip) {
    DeviceContext dc;
    dc.memory = false;
    dc.surface = target;
    dc.originX = originX;
    dc.originY = originY;
    dc.clip = clip;
    return CreateDC(dc);
}

// Points an existing DC at another surface, origin and clip; the selected objects and drawing
// attributes stay.
bool SetSurfaceDCTarget(HDC hdc, Surface* target, int originX, int originY, Rect clip) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || dc->memory) return false;
    dc->surface = target;
    dc->originX = originX;
    dc->originY = originY;
    dc->clip = clip;
    return true;
}

bool ReleaseSurfaceDC(HDC hdc) { return DestroyDC(hdc, false); }

void SetScreenSize(int width, int height) { Screen() = {width, height}; }

}  // namespace layer::gdi

using namespace layer::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    // The given DC is only checked, and nothing is taken over from it: the new DC has the stock
    // objects. 0 is allowed.
    if (hdc != 0 && !FindDC(hdc)) return 0;
    return CreateDC(DeviceContext{});
}

BOOL DeleteDC(HDC hdc) { return DestroyDC(hdc, true) ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDC(hdc);
    GdiObject* o = ObjectTable::instance().find(object);
    if (!dc || !o) return 0;
    if (std::holds_alternative<BitmapObject>(o->data)) {
        if (!dc->memory) return 0;
        // Has to come before the test below: the bitmap already in this DC has a count above 0 and
        // would be refused.
        if (object == dc->bitmap) return object;
        // A bitmap is in one DC at a time; the stock bitmap is in every new one.
        if (!o->stock && o->selections > 0) return 0;
        return Swap(dc->bitmap, object);
    }
    if (std::holds_alternative<BrushObject>(o->data)) return Swap(dc->brush, object);
    if (std::holds_alternative<PenObject>(o->data)) return Swap(dc->pen, object);
    if (std::holds_alternative<FontObject>(o->data)) return Swap(dc->font, object);
    return 0;  // palettes go through SelectPalette; DCs cannot be selected
}

// The last argument is ignored. Like the other selections this returns the previous handle, with
// which the caller can restore it.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !ObjectTable::instance().get<PaletteObject>(palette)) return 0;
    return Swap(dc->palette, palette);
}

// Every colour is shown exactly on a true-colour screen: nothing to map.
UINT RealizePalette(HDC) { return 0; }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->textColor, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bkColor, color);
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = FindDC(hdc);
    // The valid modes are not 0, so 0 can stand for a failure; the DC then keeps its mode.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}

int SetROP2(HDC hdc, int mode) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(dc->rop2, mode);
}

int GetDeviceCaps(HDC hdc, int index) {
    // Any valid DC will do, memory DCs included: the answers describe the screen and not what is
    // selected into the DC.
    if (!FindDC(hdc)) return 0;
    switch (index) {
        case HORZRES: return Screen().width;
        case VERTRES: return Screen().height;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;  // more than a palette holds
        case RASTERCAPS: return RC_BITBLT | RC_BITMAP64;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE: return 0;
        default: return 0;
    }
}
