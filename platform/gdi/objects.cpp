/*
 * Holds GDI objects in one shared table indexed by handle, and implements the calls that make,
 * query and delete them. Stock objects enter while the table is constructed; later ones go through
 * ObjectTable::create, which asks Accounting, reserves a handle and only then runs the caller's
 * lambda to build the object. Lookups return pointers into the table, which owns the objects, so
 * such a pointer is good only until its handle is destroyed. CanvasOf resolves a device context to
 * the surface, origin and clip its drawing uses.
 */
#include "platform/gdi/objects.h"

#include <cstring>
#include <new>

#include "platform/accounting.h"
#include "platform/gdi/gdi_internal.h"

namespace layer::gdi {

namespace {

constexpr size_t kLastHandle = 0xFFFF;
constexpr int kMaxBitmapSide = 16384;
constexpr long kMaxBitmapPixels = 64L * 1024 * 1024;

// The colours of the platform's time: grey faces, navy captions and selection.
constexpr std::array<COLORREF, kSysColorCount> kSysColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// The twenty static colours every palette device reserved.
PaletteObject DefaultPalette() {
    static constexpr BYTE rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    PaletteObject p;
    for (const auto& c : rgb) p.entries.push_back({c[0], c[1], c[2], 0});
    return p;
}

// The area limit matters besides the side limit: 16384 x 4096 is exactly 64M pixels and passes,
// while 16384 x 16384 has legal sides but four times too many pixels. Sides are tested first,
// which also keeps the product small.
bool BitmapSizeAllowed(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

}  // namespace

ObjectTable& ObjectTable::instance() {
    static ObjectTable table;
    return table;
}

ObjectTable::ObjectTable() {
    // Slot 0 exists but stays empty, so looking up handle 0 finds nothing and 0 can mean failure.
    slots_.resize(1);
    stock_[WHITE_BRUSH] = addStock(BrushObject{RGB(255, 255, 255)});
    stock_[LTGRAY_BRUSH] = addStock(BrushObject{RGB(192, 192, 192)});
    stock_[GRAY_BRUSH] = addStock(BrushObject{RGB(128, 128, 128)});
    stock_[DKGRAY_BRUSH] = addStock(BrushObject{RGB(64, 64, 64)});
    stock_[BLACK_BRUSH] = addStock(BrushObject{RGB(0, 0, 0)});
    stock_[NULL_BRUSH] = addStock(BrushObject{0, true});
    stock_[WHITE_PEN] = addStock(PenObject{PS_SOLID, RGB(255, 255, 255)});
    stock_[BLACK_PEN] = addStock(PenObject{PS_SOLID, RGB(0, 0, 0)});
    stock_[NULL_PEN] = addStock(PenObject{PS_NULL, 0});
    stock_[SYSTEM_FONT] = addStock(FontObject{});
    stock_[DEFAULT_PALETTE] = addStock(DefaultPalette());
    stockBitmap_ = addStock(BitmapObject{Surface(1, 1), true});
    for (int i = 0; i < kSysColorCount; ++i) sysBrushes_[i] = addStock(BrushObject{kSysColors[i]});
    // Eleven stock objects, the 1x1 bitmap and 21 system brushes take handles 1 to 33, so dynamic
    // handles begin at 34. This must follow the last addStock, because the search wraps back to
    // this value.
    firstDynamic_ = next_;
}

// Bypasses Accounting, so stock objects are not counted; destroy refuses them by their flag and
// the count stays balanced.
HGDIOBJ ObjectTable::addStock(ObjectData data) {
    HGDIOBJ h = freeHandle();
    slots_[h] = std::make_unique<GdiObject>(GdiObject{std::move(data), true, 0});
    return h;
}

// Searches onward from next_, trying each dynamic handle at most once, and gives 0 when all are
// taken. The slot is not marked as used: the caller has to fill it.
HGDIOBJ ObjectTable::freeHandle() {
    for (size_t tries = firstDynamic_; tries <= kLastHandle; ++tries) {
        size_t h = next_;
        next_ = next_ == kLastHandle ? firstDynamic_ : next_ + 1;
        // next_ never runs more than one past the slots in use, so growing by a single slot is
        // enough to make h a valid index.
        if (h == slots_.size()) slots_.emplace_back();
        if (!slots_[h]) return static_cast<HGDIOBJ>(h);
    }
    return 0;
}

HGDIOBJ ObjectTable::create(const std::function<ObjectData()>& make) {
    if (!Accounting::instance().allow(Resource::GdiObject)) return 0;
    HGDIOBJ h = freeHandle();
    if (h == 0) return 0;
    try {
        // If make or the allocation throws, the assignment never happens: the slot stays empty for
        // a later search, and the creation is not counted.
        slots_[h] = std::make_unique<GdiObject>(GdiObject{make(), false, 0});
    } catch (const std::bad_alloc&) { return 0; }
    Accounting::instance().created(Resource::GdiObject);
    return h;
}

bool ObjectTable::destroy(HGDIOBJ handle) {
    GdiObject* o = find(handle);
    if (!o || o->stock) return false;
    slots_[handle].reset();
    Accounting::instance().destroyed(Resource::GdiObject);
    return true;
}

// Gives null for a handle beyond the slots handed out so far as well as for an emptied slot.
GdiObject* ObjectTable::find(HGDIOBJ handle) { return handle < slots_.size() ? slots_[handle].get() : nullptr; }

HGDIOBJ ObjectTable::stock(int index) const {
    return index >= 0 && index < static_cast<int>(stock_.size()) ? stock_[index] : 0;
}

HBRUSH ObjectTable::sysColorBrush(int index) const {
    return index >= 0 && index < kSysColorCount ? sysBrushes_[index] : 0;
}

// The canvas borrows its surface, so it must not outlive the bitmap or window surface behind it.
// The clip of a surface DC is cut to the surface here and may come out empty.
std::optional<Canvas> CanvasOf(const DeviceContext& dc) {
    if (!dc.memory) {
        if (!dc.surface) return std::nullopt;
        return Canvas{dc.surface, dc.originX, dc.originY, dc.clip.intersect(dc.surface->bounds())};
    }
    BitmapObject* bitmap = ObjectTable::instance().get<BitmapObject>(dc.bitmap);
    if (!bitmap || bitmap->monochrome) return std::nullopt;
    return Canvas{&bitmap->pixels, 0, 0, bitmap->pixels.bounds()};
}

Surface* BitmapSurface(HBITMAP bitmap) {
    BitmapObject* b = ObjectTable::instance().get<BitmapObject>(bitmap);
    return b && !b->monochrome ? &b->pixels : nullptr;
}

HBITMAP CreateBitmapFromSurface(Surface&& pixels) {
    if (!BitmapSizeAllowed(pixels.width(), pixels.height())) return 0;
    // The pixels move only when create runs the lambda, so a refusal by Accounting or a lack of
    // handles leaves them with the caller.
    return ObjectTable::instance().create([&] { return BitmapObject{std::move(pixels)}; });
}

HBRUSH SysColorBrush(int index) { return ObjectTable::instance().sysColorBrush(index); }

}  // namespace layer::gdi

using namespace layer::gdi;

HGDIOBJ GetStockObject(int index) { return ObjectTable::instance().stock(index); }

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = ObjectTable::instance().find(object);
    // Device contexts are refused here; ReleaseSurfaceDC is the way to delete a surface DC.
    if (!o || std::holds_alternative<DeviceContext>(o->data)) return FALSE;
    // Deleting a stock object reports success but leaves it in place; destroy alone would return
    // false.
    if (o->stock) return TRUE;
    // The platform refuses to delete what a DC still holds.
    if (o->selections > 0) return FALSE;
    return ObjectTable::instance().destroy(object) ? TRUE : FALSE;
}

BOOL IsGDIObject(HGDIOBJ object) { return ObjectTable::instance().find(object) ? TRUE : FALSE; }

// Returns the bytes copied, cut to size, or the full size needed when buffer is null. Bitmaps and
// palettes are the kinds answered, a palette with its entry count as a WORD; other kinds give 0.
int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiObject* o = ObjectTable::instance().find(object);
    if (!o || size < 0) return 0;
    auto give = [&](const auto& value) {
        int n = static_cast<int>(sizeof value);
        if (!buffer) return n;
        n = std::min(n, size);
        std::memcpy(buffer, &value, static_cast<size_t>(n));
        return n;
    };
    if (auto* b = std::get_if<BitmapObject>(&o->data)) {
        BITMAP bm{};
        bm.bmWidth = static_cast<int16_t>(b->pixels.width());
        bm.bmHeight = static_cast<int16_t>(b->pixels.height());
        bm.bmPlanes = 1;
        bm.bmBitsPixel = b->monochrome ? 1 : 32;
        // Rows over 32767 bytes (wider than 8191 pixels) say the most the field holds.
        bm.bmWidthBytes = static_cast<int16_t>(b->monochrome ? 2 : std::min(b->pixels.width() * 4, 0x7FFF));
        return give(bm);
    }
    if (auto* p = std::get_if<PaletteObject>(&o->data)) return give(static_cast<WORD>(p->entries.size()));
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return ObjectTable::instance().create([&] { return BrushObject{color}; });
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Lines are drawn one pixel wide; the styles the program draws with.
    if ((style != PS_SOLID && style != PS_DOT && style != PS_NULL) || width < 0) return 0;
    return ObjectTable::instance().create([&] { return PenObject{style, color}; });
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // A zero hdc is accepted; a nonzero one must name a live device context.
    if (hdc != 0 && !FindDC(hdc)) return 0;
    // As the platform: an empty size gives the 1x1 monochrome bitmap.
    if (width == 0 || height == 0) return width < 0 || height < 0 ? 0 : ObjectTable::instance().stockBitmap();
    if (!BitmapSizeAllowed(width, height)) return 0;
    // The zero fill stays pending until the pixels are first used, so a bitmap that is at once
    // covered by a copy is not cleared first.
    return ObjectTable::instance().create([&] { return BitmapObject{layer::Surface::Uniform(width, height, 0)}; });
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return 0;
    return ObjectTable::instance().create([&] {
        // The entries are copied into the object, so the caller may free its LOGPALETTE
        // afterwards.
        const PALETTEENTRY* first = palette->palPalEntry;
        return PaletteObject{{first, first + palette->palNumEntries}};
    });
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    PaletteObject* p = ObjectTable::instance().get<PaletteObject>(palette);
    if (!p) return 0;
    size_t size = p->entries.size();
    // A null buffer asks for the total, whatever start and count say.
    if (!entries) return static_cast<UINT>(size);
    if (start >= size) return 0;
    // Cuts the request to what remains: with 20 entries, start 15 and count 10 copy 5. The test
    // above keeps the subtraction from wrapping.
    size_t n = std::min<size_t>(count, size - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return static_cast<UINT>(n);
}

// An index out of range gives 0, which is also the value of black.
COLORREF GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }
