// The object table: handles, stock objects, counting, fault injection,
// selection rules, GetObject and palettes.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "tests/gdi/gdi_test_support.h"

using layer::Accounting;
using layer::Resource;

namespace {

// Creates, selects and deletes objects through the GDI calls and checks the handles, the returned
// values and the number of live objects. A created object counts from its creation to its
// deletion, stock objects do not count, and an object held by a DC cannot be deleted. That is why
// the tests put the old object back, or delete the DC, before they delete what they made. Two
// pieces of state are shared by the whole process, the Accounting instance and the screen size,
// and tests that change them have to mind what they leave behind.
class ObjectsTest : public GdiTest {};

TEST_F(ObjectsTest, StockObjectsExistAreNotCountedAndSurviveDeletion) {
    std::set<HGDIOBJ> seen;
    for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ h = GetStockObject(index);
        EXPECT_NE(h, 0) << index;
        EXPECT_TRUE(IsGDIObject(h));
        // Deleting a stock object reports success and does nothing, so callers need not tell stock
        // handles from their own.
        EXPECT_TRUE(DeleteObject(h)) << index;
        EXPECT_TRUE(IsGDIObject(h)) << "stock object " << index << " went away";
        seen.insert(h);
    }
    // Eleven indices and eleven different handles: no two stock objects share one.
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(GetStockObject(9), 0);  // no such stock object
    EXPECT_EQ(GetStockObject(-1), 0);
}

// Keeps each creation with the call that undoes it, because the three are not interchangeable:
// DeleteObject refuses DCs, and DeleteDC refuses surface DCs.
struct Kind {
    const char* name;
    std::function<HGDIOBJ()> create;
    std::function<BOOL(HGDIOBJ)> destroy;
};

// One way to make and release each kind of object; screen and lp must outlive the table.
std::vector<Kind> Kinds(layer::Surface& screen, const LOGPALETTE& lp) {
    return {
        {"brush", [] { return CreateSolidBrush(RGB(1, 2, 3)); }, DeleteObject},
        {"pen", [] { return CreatePen(PS_SOLID, 1, 0); }, DeleteObject},
        {"bitmap", [] { return CreateCompatibleBitmap(0, 4, 4); }, DeleteObject},
        {"palette", [&] { return CreatePalette(&lp); }, DeleteObject},
        {"memory DC", [] { return CreateCompatibleDC(0); }, DeleteDC},
        {"surface DC", [&] { return layer::gdi::CreateSurfaceDC(&screen, 0, 0, screen.bounds()); },
         [](HGDIOBJ h) -> BOOL { return layer::gdi::ReleaseSurfaceDC(h); }},
        {"picture", [] { return layer::gdi::CreateBitmapFromSurface(layer::Surface(3, 3)); }, DeleteObject},
    };
}

TEST_F(ObjectsTest, EveryKindOfCreationIsCountedUntilDeleted) {
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    layer::Surface screen(8, 8);
    for (const Kind& kind : Kinds(screen, lp)) {
        const long before = Live();
        HGDIOBJ h = kind.create();
        ASSERT_NE(h, 0) << kind.name;
        EXPECT_TRUE(IsGDIObject(h));
        EXPECT_EQ(Live(), before + 1) << kind.name;
        EXPECT_TRUE(kind.destroy(h));
        EXPECT_EQ(Live(), before) << kind.name;
        EXPECT_FALSE(IsGDIObject(h));
        // The second release must fail rather than take the count down twice or hit an object that
        // came later.
        EXPECT_FALSE(kind.destroy(h)) << kind.name << " deleted twice";
    }
}

TEST_F(ObjectsTest, FaultInjectionFailsTheNthCreationOfAnyKind) {
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    layer::Surface screen(8, 8);
    for (const Kind& kind : Kinds(screen, lp)) {
        // Set anew for each kind, since one failure uses it up: the second creation fails, the
        // third succeeds again, and two live objects remain to be destroyed.
        Accounting::instance().failNth(Resource::GdiObject, 2);
        const long before = Live();
        HGDIOBJ first = kind.create();
        HGDIOBJ second = kind.create();
        HGDIOBJ third = kind.create();
        EXPECT_NE(first, 0) << kind.name;
        EXPECT_EQ(second, 0) << kind.name;
        EXPECT_NE(third, 0) << kind.name;
        EXPECT_EQ(Live(), before + 2) << kind.name;
        kind.destroy(first);
        kind.destroy(third);
    }
    // A refused picture bitmap leaves the pixels with the caller.
    Accounting::instance().failNth(Resource::GdiObject, 1);
    layer::Surface picture(5, 4, 0x123456);
    // std::move only permits the move. On refusal the function must not have taken the surface, so
    // that the caller still holds its pixels and can go on with them.
    EXPECT_EQ(layer::gdi::CreateBitmapFromSurface(std::move(picture)), 0);
    EXPECT_EQ(picture.width(), 5);
    EXPECT_EQ(picture.pixel(4, 3), 0x123456u);
}

TEST_F(ObjectsTest, DeletedHandlesAreNotReusedSoon) {
    HBRUSH stale = CreateSolidBrush(0);
    ASSERT_TRUE(DeleteObject(stale));
    // If handles were given out again at once, a stale one would soon name somebody else's brush.
    // Each new brush is deleted straight away, so the table stays nearly empty and reuse would be
    // easy, yet the old number must not return within 2000 creations.
    for (int i = 0; i < 2000; ++i) {
        HBRUSH b = CreateSolidBrush(0);
        ASSERT_NE(b, 0);
        EXPECT_NE(b, stale);
        DeleteObject(b);
    }
    EXPECT_FALSE(IsGDIObject(stale));
    EXPECT_FALSE(IsGDIObject(0));
    EXPECT_FALSE(DeleteObject(stale));
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(dc, stale), 0);
    DeleteDC(dc);
}

TEST_F(ObjectsTest, HandlesSurviveWrappingAroundTheTable) {
    // More creations than there are 16-bit handles: every live handle stays valid.
    HBRUSH kept = CreateSolidBrush(RGB(9, 9, 9));
    // 70000 is more than the 65536 values a 16-bit handle has, so the numbering has to come round.
    // It must then step over the handle that kept still occupies.
    for (int i = 0; i < 70000; ++i) {
        HBRUSH b = CreateSolidBrush(0);
        ASSERT_NE(b, 0);
        ASSERT_NE(b, kept);
        DeleteObject(b);
    }
    EXPECT_TRUE(IsGDIObject(kept));
    EXPECT_TRUE(DeleteObject(kept));
}

TEST_F(ObjectsTest, SelectedObjectsCannotBeDeletedAndABitmapIsInOneDCAtATime) {
    HDC a = CreateCompatibleDC(0);
    HDC b = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));

    HGDIOBJ originalBitmap = SelectObject(a, bitmap);
    EXPECT_NE(originalBitmap, 0);
    EXPECT_EQ(SelectObject(b, bitmap), 0) << "a bitmap went into a second DC";
    // Selecting a bitmap again into the DC that already holds it is allowed and returns the bitmap
    // itself as the previous one.
    EXPECT_EQ(SelectObject(a, bitmap), bitmap);
    // SelectObject returns what was selected before, which shows the defaults of a new DC: white
    // brush, black pen and the system font.
    EXPECT_EQ(SelectObject(a, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(a, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(b, brush), GetStockObject(WHITE_BRUSH)) << "brushes go into any number of DCs";
    EXPECT_EQ(SelectObject(a, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(a, GetStockObject(DEFAULT_PALETTE)), 0) << "palettes go through SelectPalette";
    // A DC is an object with a handle too, but it cannot be selected.
    EXPECT_EQ(SelectObject(a, b), 0);

    for (HGDIOBJ h : {static_cast<HGDIOBJ>(bitmap), brush, pen}) EXPECT_FALSE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(a)) << "DCs are deleted with DeleteDC";

    // The original bitmap back: the picture's bitmap is free again.
    EXPECT_EQ(SelectObject(a, originalBitmap), bitmap);
    // Takes the brush out of a only. It is selected in b as well, so it can be deleted only once b
    // has let go of it too.
    EXPECT_EQ(SelectObject(a, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(brush)) << "still in b";
    // Deleting a DC lets go of what it holds.
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(ObjectsTest, AFreshMemoryDCHoldsTheMonochromeStockBitmap) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
    // The stock bitmap is reached through the first SelectObject on a new DC, which hands it back
    // as the previous one.
    HGDIOBJ stockBitmap = SelectObject(dc, bitmap);
    BITMAP bm{};
    ASSERT_EQ(GetObject(stockBitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // It has no surface, so code that asks for the surface of a selected bitmap has to expect
    // null.
    EXPECT_EQ(layer::gdi::BitmapSurface(stockBitmap), nullptr);
    // Other new DCs hold the same stock bitmap, and it is never deleted.
    HDC other = CreateCompatibleDC(dc);
    // A stock bitmap is exempt from the rule of one DC at a time: dc has given it up here, but
    // other was created holding it.
    EXPECT_EQ(SelectObject(other, stockBitmap), stockBitmap);
    EXPECT_TRUE(DeleteObject(stockBitmap));
    EXPECT_TRUE(IsGDIObject(stockBitmap));
    SelectObject(dc, stockBitmap);
    DeleteObject(bitmap);
    DeleteDC(other);
    DeleteDC(dc);
    EXPECT_EQ(CreateCompatibleDC(0x7777), 0) << "from a DC that does not exist";
}

TEST_F(ObjectsTest, GetObjectOfABitmap) {
    HBITMAP bitmap = CreateCompatibleBitmap(0, 320, 200);
    BITMAP bm{};
    EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, 320);
    EXPECT_EQ(bm.bmHeight, 200);
    // 320 pixels of 4 bytes each make 1280.
    EXPECT_EQ(bm.bmWidthBytes, 1280);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), static_cast<int>(sizeof bm)) << "a null buffer asks the size";
    // A short buffer gets the leading fields and nothing past its end.
    unsigned char buffer[8];
    // The filler shows where writing stops. Four bytes hold bmType and bmWidth, so the width is
    // read from offset 2, and buffer[4] must still be 0xEE.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(GetObject(bitmap, 4, buffer), 4);
    int16_t width;
    std::memcpy(&width, buffer + 2, 2);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(buffer[4], 0xEE);
    // For an object that is not a bitmap or does not exist, the result is 0 bytes, so the return
    // value has to be checked before bm is used.
    EXPECT_EQ(GetObject(GetStockObject(WHITE_BRUSH), sizeof bm, &bm), 0);
    EXPECT_EQ(GetObject(0x7777, sizeof bm, &bm), 0);
    DeleteObject(bitmap);
}

TEST_F(ObjectsTest, BitmapSizes) {
    const long before = Live();
    EXPECT_EQ(CreateCompatibleBitmap(0, 16385, 1), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0, 1, 16385), 0);
    // Each side is within its limit of 16384, but 16384 * 4097 = 67,125,248 pixels is just over 64
    // Mi, which is 67,108,864. The area is limited apart from the sides.
    EXPECT_EQ(CreateCompatibleBitmap(0, 16384, 4097), 0) << "over 64 Mi pixels";
    EXPECT_EQ(CreateCompatibleBitmap(0, -5, 10), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0x7777, 10, 10), 0) << "for a DC that does not exist";
    EXPECT_EQ(layer::gdi::CreateBitmapFromSurface(layer::Surface()), 0);
    // An empty size gives the stock 1x1 monochrome bitmap, as the platform.
    HBITMAP empty = CreateCompatibleBitmap(0, 0, 50);
    BITMAP bm{};
    ASSERT_NE(empty, 0);
    GetObject(empty, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Neither the refused sizes nor the stock bitmap handed out for the empty size may count as
    // created.
    EXPECT_EQ(Live(), before);
    // A new bitmap is black.
    HBITMAP bitmap = CreateCompatibleBitmap(0, 16384, 2);
    ASSERT_NE(bitmap, 0);
    layer::Surface* s = layer::gdi::BitmapSurface(bitmap);
    EXPECT_EQ(s->pixel(16383, 1), 0u);
    DeleteObject(bitmap);
}

// A picture copy the size of the screen is made at every change: the last
// one's memory, faulted in already, is taken for the next, which still
// reads as a new bitmap does. (The sanitizer's builds keep such blocks in
// the heap, where it guards them.)
TEST_F(ObjectsTest, AScreenSizedBitmapsMemoryGoesToTheNextOfItsSize) {
    HBITMAP first = CreateCompatibleBitmap(0, 1920, 1080);
    ASSERT_NE(first, 0);
    layer::Surface* pixels = layer::gdi::BitmapSurface(first);
    // Leaves a mark in the old memory. If the block were handed on without being cleared, it would
    // show at the same place in the next bitmap.
    pixels->row(5)[7] = 0x123456;
    // Kept only to compare addresses; the memory must not be read through it once the bitmap is
    // deleted. In sanitizer builds that comparison is left out, which would leave the variable
    // unused.
    [[maybe_unused]] const uint32_t* memory = pixels->data();
    DeleteObject(first);
    HBITMAP next = CreateCompatibleBitmap(0, 1920, 1080);
    ASSERT_NE(next, 0);
    pixels = layer::gdi::BitmapSurface(next);
    EXPECT_EQ(pixels->pixel(7, 5), 0u);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(pixels->data(), memory);
#endif
    DeleteObject(next);
}

TEST_F(ObjectsTest, APictureBitmapTakesThePixelsWithoutACopy) {
    layer::Surface picture(7, 5, 0xABCDEF);
    const uint32_t* bits = picture.data();
    HBITMAP bitmap = layer::gdi::CreateBitmapFromSurface(std::move(picture));
    ASSERT_NE(bitmap, 0);
    layer::Surface* s = layer::gdi::BitmapSurface(bitmap);
    // The same address before and after proves that the pixels were handed over and not copied.
    EXPECT_EQ(s->data(), bits);
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(layer::gdi::CreateBitmapFromSurface(layer::Surface(16385, 1)), 0);
    DeleteObject(bitmap);
}

TEST_F(ObjectsTest, PalettesSelectRealizeAndRefuseDeletionWhileSelected) {
    // LOGPALETTE has room for one entry only, so the other two follow it in the struct and are
    // read as a continuation of its array. The count of 3 in the header covers all three.
    struct {
        LOGPALETTE header;
        PALETTEENTRY more[2];
    } lp{{0x300, 3, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}, {70, 80, 90, 1}}};
    HPALETTE palette = CreatePalette(&lp.header);
    ASSERT_NE(palette, 0);
    WORD count = 0;
    // For a palette GetObject gives just the number of entries, a two-byte WORD, hence the result
    // 2.
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);
    PALETTEENTRY entries[4] = {};
    // Starting at index 1, four are asked for but only indices 1 and 2 exist. The entries land
    // from the front of the buffer, so entries[0] is the palette's second colour.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u) << "only what the palette holds";
    EXPECT_EQ(entries[0].peRed, 40);
    EXPECT_EQ(entries[1].peBlue, 90);
    EXPECT_EQ(entries[1].peFlags, 1);
    // Without a buffer the call returns the number of entries the palette holds. A start just past
    // the end gives 0.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, entries), 0u);
    EXPECT_EQ(GetPaletteEntries(GetStockObject(DEFAULT_PALETTE), 0, 0, nullptr), 20u);

    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_EQ(SelectPalette(dc, GetStockObject(WHITE_BRUSH), FALSE), 0);
    // Selecting the default palette hands back the one it replaces, and only from then on can that
    // one be deleted.
    EXPECT_EQ(SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), TRUE), palette);
    EXPECT_TRUE(DeleteObject(palette));
    DeleteDC(dc);

    // A version other than 0x300 is refused, as are a palette without entries and a null pointer.
    LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&bad), 0);
    LOGPALETTE none{0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&none), 0);
    EXPECT_EQ(CreatePalette(nullptr), 0);
}

TEST_F(ObjectsTest, DeviceContextAttributesAndCaps) {
    layer::gdi::SetScreenSize(1920, 1080);
    HDC dc = CreateCompatibleDC(0);
    // Each setter returns the value it replaces, so the first call shows the default and the next
    // one shows that the first took effect.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode gives 0, which is neither TRANSPARENT nor OPAQUE, so it can be told from a
    // previous mode.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1080);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    // The device reports 32 bits in one plane and no palette, so the palette size is 0 and the
    // number of colours negative, the sign for more than the field can tell.
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 0);
    EXPECT_LT(GetDeviceCaps(dc, NUMCOLORS), 0);
    EXPECT_EQ(SetTextColor(0x7777, 0), CLR_INVALID);
    DeleteDC(dc);
    // The size belongs to the process and not to the DC, so without this later tests would see
    // 1920x1080.
    layer::gdi::SetScreenSize(640, 480);
}

TEST_F(ObjectsTest, SystemColoursAndTheirBrushes) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    // An unknown index gives 0, which is also the value of black, so this result alone does not
    // show an error.
    EXPECT_EQ(GetSysColor(99), 0u);

    MemoryImage image(4, 4);
    HBRUSH face = layer::gdi::SysColorBrush(COLOR_BTNFACE);
    RECT r{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(image.dc, &r, face));
    EXPECT_EQ(image.at(3, 3), 0xC0C0C0u);
    // The brush can be passed to DeleteObject like one the caller made: the call succeeds and the
    // brush stays, which also keeps the leak check even.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_TRUE(IsGDIObject(face)) << "a system colour brush is a stock object";
    EXPECT_EQ(layer::gdi::SysColorBrush(21), 0);
}

}  // namespace
