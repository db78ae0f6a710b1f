// Picture loading and frame composition: each picture is loaded through the
// engine and composed, centred or clipped on black on each monitor, into a
// screen-sized memory image; the effects copy rectangles from those images.
#include "engine/engine.h"
#include "slideshow/slideshow.h"

HPALETTE PicturePalette;
PictureCopy CurrentPictureCopy;
PictureCopy NextPictureCopy;
MonitorChange Monitors[kMostMonitors];
WORD MonitorCount;

namespace {

// Module state, named as all of the program's is (settings.h): a palette that
// a new picture replaced while the current picture copy's DC still had it
// selected: it goes when that copy goes.
HPALETTE RetiredPalette;

struct LoadedPicture {
    HBITMAP bitmap;
    int16_t width;
    int16_t height;
};

void SelectPictureIntoDC(HDC dc) {
    if (!PicturePalettePresent()) return;
    SelectPalette(dc, PicturePalette, FALSE);
    RealizePalette(dc);
}

int16_t ClientWidth(const RECT& r) { return static_cast<int16_t>(r.right - r.left); }
int16_t ClientHeight(const RECT& r) { return static_cast<int16_t>(r.bottom - r.top); }

BOOL AddMonitor(HMONITOR, HDC, RECT* area, LPARAM) {
    if (MonitorCount == kMostMonitors) return FALSE;
    Monitors[MonitorCount++].area = *area;
    return TRUE;
}

// Steps 2 to 7 of a composition: the image's DC and bitmap, the temporary DC
// with the loaded picture, black, then the picture placed on each monitor. The loaded
// bitmap is deleted on every path. LoadFirstPicture selects the image's
// bitmap only once the temporary DC exists.
WORD Compose(HDC windowDC, const LoadedPicture& picture, const RECT& client, PictureCopy* image, bool selectLate) {
    image->dc = CreateCompatibleDC(windowDC);
    if (!image->dc) {
        DeleteObject(picture.bitmap);
        return kNoticeOutOfGdiMemory;
    }
    SelectPictureIntoDC(image->dc);
    image->bitmap = CreateCompatibleBitmap(windowDC, ClientWidth(client), ClientHeight(client));
    if (!image->bitmap) {
        DeleteObject(picture.bitmap);
        DeleteDC(image->dc);
        image->dc = 0;
        return kNoticeOutOfGdiMemory;
    }
    if (!selectLate) image->original = SelectObject(image->dc, image->bitmap);
    HDC temp = CreateCompatibleDC(windowDC);
    if (!temp) {
        DeleteObject(picture.bitmap);
        if (!selectLate) SelectObject(image->dc, image->original);
        DeleteObject(image->bitmap);
        DeleteDC(image->dc);
        *image = PictureCopy{};
        return kNoticeOutOfGdiMemory;
    }
    if (selectLate) image->original = SelectObject(image->dc, image->bitmap);
    SelectPictureIntoDC(temp);
    HGDIOBJ tempOriginal = SelectObject(temp, picture.bitmap);
    PatBlt(image->dc, 0, 0, ClientWidth(client), ClientHeight(client), BLACKNESS);
    for (WORD m = 0; m < MonitorCount; ++m) {
        Placement place = PlacePicture(picture.width, picture.height, Monitors[m].area);
        BitBlt(image->dc, place.x, place.y, place.width, place.height, temp, 0, 0, SRCCOPY);
    }
    SelectObject(temp, tempOriginal);
    DeleteObject(picture.bitmap);
    DeleteDC(temp);
    return kComposed;
}

bool SizeOf(HBITMAP bitmap, LoadedPicture* picture) {
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof bm, &bm)) return false;
    picture->width = bm.bmWidth;
    picture->height = bm.bmHeight;
    return true;
}

}  // namespace

BOOL PicturePalettePresent() { return PicturePalette != 0 && IsGDIObject(PicturePalette); }

void FindMonitors(HWND hwnd) {
    MonitorCount = 0;
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        EnumDisplayMonitors(hdc, nullptr, AddMonitor, 0);
        ReleaseDC(hwnd, hdc);
    }
    if (MonitorCount == 0) {
        GetClientRect(hwnd, &Monitors[0].area);
        MonitorCount = 1;
    }
}

Placement PlacePicture(int16_t pictureWidth, int16_t pictureHeight, const RECT& area) {
    Placement p{area.left, area.top, ClientWidth(area), ClientHeight(area)};
    if (pictureWidth < p.width) {
        p.x = static_cast<int16_t>(area.left + (p.width - pictureWidth) / 2);
        p.width = pictureWidth;
    }
    if (pictureHeight < p.height) {
        p.y = static_cast<int16_t>(area.top + (p.height - pictureHeight) / 2);
        p.height = pictureHeight;
    }
    return p;
}

WORD LoadFirstPicture(HWND hwnd, const PictureEntry* entry) {
    HDC windowDC = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    LoadedPicture picture{};
    picture.bitmap = EngineLoadPicture(windowDC, entry->path, &PicturePalette);
    if (!picture.bitmap || !SizeOf(picture.bitmap, &picture)) {
        if (picture.bitmap) DeleteObject(picture.bitmap);
        ReleaseDC(hwnd, windowDC);
        return kNoticePictureNotLoaded;
    }
    if (PicturePalettePresent()) SelectPalette(windowDC, PicturePalette, FALSE);
    WORD code = Compose(windowDC, picture, client, &CurrentPictureCopy, true);
    if (code == kComposed) {
        CurrentPictureCopy.entry = static_cast<WORD>(entry - SaverSettings.pictures);
        BitBlt(windowDC, 0, 0, ClientWidth(client), ClientHeight(client), CurrentPictureCopy.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(hwnd, windowDC);
    return code;
}

WORD ComposeNextPicture(HWND hwnd, HDC windowDC, int16_t index) {
    RECT client;
    GetClientRect(hwnd, &client);
    WORD count = SaverSettings.pictureCount;
    int16_t next = (index < 0 || index + 1 >= count) ? 0 : static_cast<int16_t>(index + 1);
    if (PicturePalettePresent() && PicturePalette != GetStockObject(DEFAULT_PALETTE)) {
        // The current picture copy's DC still holds this palette until the
        // change ends; it is deleted when that copy is released.
        ReleaseRetiredPalette();
        RetiredPalette = PicturePalette;
    }
    PicturePalette = 0;
    LoadedPicture picture{};
    picture.bitmap = EngineLoadPicture(windowDC, SaverSettings.pictures[next].path, &PicturePalette);
    WORD code = kNoticePictureNotLoaded;
    if (picture.bitmap && SizeOf(picture.bitmap, &picture)) {
        code = Compose(windowDC, picture, client, &NextPictureCopy, false);
        if (code == kComposed) NextPictureCopy.entry = static_cast<WORD>(next);
    } else if (picture.bitmap) {
        DeleteObject(picture.bitmap);
    }
    if (code != kComposed) PatBlt(windowDC, 0, 0, ClientWidth(client), ClientHeight(client), BLACKNESS);
    return code;
}

void ReleasePictureCopy(PictureCopy* copy) {
    if (copy->dc && copy->original) SelectObject(copy->dc, copy->original);
    if (copy->bitmap) DeleteObject(copy->bitmap);
    if (copy->dc) DeleteDC(copy->dc);
    *copy = PictureCopy{};
}

void ReleaseRetiredPalette() {
    if (RetiredPalette) DeleteObject(RetiredPalette);
    RetiredPalette = 0;
}
