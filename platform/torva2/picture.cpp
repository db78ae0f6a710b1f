// Pictures and palettes: a bitmap file becomes a bitmap object holding the
// decoded pixels (handed over, not copied) and, for a file with a colour
// table, a palette object of that table.
#include <cstddef>
#include <string>

#include "engine/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/bmp_decode.h"
#include "platform/torva2/library.h"
#include "platform/torva2/trace.h"
#include "platform/user/user.h"

namespace {

// No picture the decoder accepts needs more: 32 bits a pixel at the pixel
// limit, with room for the headers, masks and colour table before the bits.
constexpr size_t kMaxPictureFileBytes = static_cast<size_t>(layer::kMaxPicturePixels) * 4 + 65536;

// LOGPALETTE with room for the largest colour table (8 bits a pixel).
struct PictureLogPalette {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};
static_assert(offsetof(PictureLogPalette, palPalEntry) == offsetof(LOGPALETTE, palPalEntry));

HPALETTE CreateTablePalette(const std::vector<uint32_t>& table) {
    if (table.empty() || table.size() > 256) return 0;
    PictureLogPalette log{0x300, static_cast<WORD>(table.size()), {}};
    for (size_t i = 0; i < table.size(); ++i) {
        uint32_t c = table[i];
        log.palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8),
                                          static_cast<BYTE>(c), 0};
    }
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log));
}

// The bitmap, and the palette through the pointer; 0 and nothing made when
// any step fails, with why in *refusal.
HBITMAP LoadPicture(LPCSTR path, HPALETTE* palette, const char** refusal) {
    layer::torva2::Library* library = layer::torva2::Library::Attached();
    layer::dos::FileBuffer unattached;
    layer::dos::FileBuffer& file = library ? library->pictureFile() : unattached;
    if (!path || !layer::dos::ReadWholeFile(path, kMaxPictureFileBytes, file)) {
        *refusal = "cannot read the file";
        return 0;
    }
    std::optional<layer::DecodedPicture> picture = layer::DecodeBmp(file.bytes(), refusal);
    if (!picture) return 0;
    HPALETTE made = 0;
    if (palette && !picture->palette.empty()) {
        made = CreateTablePalette(picture->palette);
        if (!made) {
            *refusal = "no memory for the palette";
            return 0;
        }
    }
    HBITMAP bitmap = layer::gdi::CreateBitmapFromSurface(std::move(picture->pixels));
    if (!bitmap) {
        if (made) DeleteObject(made);
        *refusal = "no memory for the bitmap";
        return 0;
    }
    if (palette) *palette = made;
    return bitmap;
}

}  // namespace

// Every bitmap is 32-bit XRGB, the screen's format, so any is compatible with the DC.
HBITMAP EngineLoadPicture(HDC hdc, LPCSTR path, HPALETTE* palette) {
    if (palette) *palette = 0;
    const char* refusal = nullptr;
    HBITMAP bitmap = LoadPicture(path, palette, &refusal);
    // A refused file's reason stands beside its 0, so that a 1016 notice can be explained.
    layer::torva2::TraceCall("EngineLoadPicture", std::to_string(hdc) + ' ' + layer::torva2::TraceText(path) +
                                                      " -> " + std::to_string(bitmap) +
                                                      (bitmap ? "" : std::string(" (") + refusal + ')') +
                                                      " palette " + std::to_string(palette ? *palette : 0));
    return bitmap;
}

// The palette realised in the window's DC; the DC's own palette is put back
// before the DC goes.
WORD EnginePaletteMessage(HWND hwnd, HPALETTE palette) {
    UINT changed = 0;
    if (IsGDIObject(palette)) {
        if (HDC hdc = GetDC(hwnd)) {
            HPALETTE previous = SelectPalette(hdc, palette, FALSE);
            if (previous) {
                changed = RealizePalette(hdc);
                SelectPalette(hdc, previous, FALSE);
            }
            ReleaseDC(hwnd, hdc);
        }
    }
    layer::torva2::TraceCall("EnginePaletteMessage",
                             std::to_string(hwnd) + ' ' + std::to_string(palette) + " -> " + std::to_string(changed));
    return changed;
}
