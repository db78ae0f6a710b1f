// What the other parts of the layer use of GDI: device contexts on window
// surfaces (USER), bitmaps made from decoded pictures (the engine), images
// with masks (icons), the system colour brushes and the state of the font.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace layer::gdi {

// A device context drawing into target, whose client (0, 0) lies at
// (originX, originY) of the target, clipped to clip (target coordinates).
// Fresh attributes, as from GetDC. Counted like every GDI object; 0 when refused.
HDC CreateSurfaceDC(Surface* target, int originX, int originY, Rect clip);
// Moves a surface DC: another target (null: it draws nothing), origin or clip.
// Call it before a target surface is replaced or freed while the DC lives.
bool SetSurfaceDCTarget(HDC hdc, Surface* target, int originX, int originY, Rect clip);
// Deletes a surface DC; the objects selected into it are released.
bool ReleaseSurfaceDC(HDC hdc);

// The pixels of a bitmap; null for anything else and for the stock 1x1 bitmap.
Surface* BitmapSurface(HBITMAP bitmap);
// A bitmap that takes over pixels without a copy. 0 when refused (the pixels
// stay with the caller), when empty, or larger than a bitmap may be.
HBITMAP CreateBitmapFromSurface(Surface&& pixels);

// Draws image with its top-left corner at (x, y). Without a mask the pixels
// are copied; with one (a bit per pixel, rows top-down) a set bit keeps the
// destination and XORs the pixel onto it, so black is transparent and white
// inverts, as an icon's AND and XOR masks combine. False for a bad DC or mask.
bool DrawImage(HDC hdc, int x, int y, const Surface& image, const std::vector<bool>* mask);

// A solid brush of a system colour (COLOR_...); a stock object, never deleted.
HBRUSH SysColorBrush(int index);

// The screen's size for GetDeviceCaps; the window manager sets it.
void SetScreenSize(int width, int height);

// False when the font file could not be read: text then draws as boxes.
bool SystemFontAvailable();

// COLORREF (0x00BBGGRR) and surface pixels (0x00RRGGBB).
constexpr uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ToColorRef(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

}  // namespace layer::gdi
