// Pictures and palettes: a bitmap file becomes a bitmap object whose pixels
// are decoded from the file when they are first drawn, straight to where they
// are drawn, and, for a file with a colour table, a palette object of that
// table. A photo becomes a bitmap of the size it is shown at, drawn the same
// way, without a palette.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/bmp_decode.h"
#include "platform/torva2/photo.h"
#include "platform/torva2/trace.h"
#include "platform/user/user.h"

namespace {

// No picture the decoder accepts needs more: 32 bits a pixel at the pixel
// limit, with room for the headers, masks and colour table before the bits.
constexpr size_t kMaxPictureFileBytes = static_cast<size_t>(layer::kMaxPicturePixels) * 4 + 65536;

// A picture file read a piece at a time into one piece of memory, so that
// a picture's pixels never need the whole file in memory as well.
class PictureFileBytes : public layer::BmpBytes {
public:
    // More than the decoder asks for at once; small enough to stay in the cache.
    static constexpr size_t kPieceBytes = 256 * 1024;

    explicit PictureFileBytes(layer::host::UniqueFd fd) : fd_(std::move(fd)) {}
    // Whether the memory for a piece could be had.
    bool ready() const { return piece_ != nullptr; }
    // Whether a read failed: what the file holds from there on is not known.
    bool failed() const { return failed_; }
    // Every read from now on reads the file as it is then.
    void forget() { held_ = 0; }

    std::span<const uint8_t> read(size_t offset, size_t wanted) override {
        if (offset < start_ || offset - start_ > held_ || held_ - (offset - start_) < wanted) {
            // A read error ends the file where it happened.
            const std::optional<size_t> read = layer::host::ReadInto(fd_.get(), piece_.get(), kPieceBytes, offset);
            failed_ = failed_ || !read;
            start_ = offset;
            held_ = read.value_or(0);
        }
        return {piece_.get() + (offset - start_), held_ - (offset - start_)};
    }

private:
    layer::host::UniqueFd fd_;
    std::unique_ptr<uint8_t[]> piece_{new (std::nothrow) uint8_t[kPieceBytes]};
    size_t start_ = 0;  // the piece's offset in the file
    size_t held_ = 0;   // and its length
    bool failed_ = false;
};

// The pixels of a bitmap, in their file until they are drawn.
class PictureInFile : public layer::PixelSource {
public:
    PictureInFile(layer::BmpPicture picture, std::unique_ptr<PictureFileBytes> file)
        : picture_(std::move(picture)), file_(std::move(file)) {}
    // Each drawing reads the file as it is then: one cut short meanwhile
    // shows as a file cut short does.
    void draw(const layer::Rect& from, uint32_t* to, size_t stride) const override {
        file_->forget();
        picture_.decode(*file_, from, to, stride);
    }

private:
    layer::BmpPicture picture_;
    std::unique_ptr<PictureFileBytes> file_;
};

// The pixels of a photo, in their file until they are drawn, at the size
// and in the part of it that the layout shows.
class PhotoInFile : public layer::PixelSource {
public:
    PhotoInFile(std::unique_ptr<layer::photo::Photo> photo, const layer::photo::Layout& layout,
                std::unique_ptr<PictureFileBytes> file)
        : photo_(std::move(photo)), layout_(layout), file_(std::move(file)) {}
    void draw(const layer::Rect& from, uint32_t* to, size_t stride) const override {
        file_->forget();
        photo_->draw(*file_, layout_, from, to, stride);
    }

private:
    std::unique_ptr<layer::photo::Photo> photo_;
    layer::photo::Layout layout_;
    std::unique_ptr<PictureFileBytes> file_;
};

BOOL KeepLargest(HMONITOR, HDC, RECT* area, LPARAM data) {
    auto* largest = reinterpret_cast<layer::photo::Size*>(data);
    const layer::photo::Size size{area->right - area->left, area->bottom - area->top};
    if (int64_t{size.width} * size.height > int64_t{largest->width} * largest->height) *largest = size;
    return TRUE;
}

// The size photos are fitted to: the largest monitor the DC draws on. The
// program places the one picture on every monitor, so on a smaller one a
// photo is clipped as a large bitmap is.
layer::photo::Size ScreenOf(HDC hdc) {
    HDC screen = hdc ? hdc : GetDC(0);
    layer::photo::Size largest;
    EnumDisplayMonitors(screen, nullptr, KeepLargest, reinterpret_cast<LPARAM>(&largest));
    if (largest.width < 1) largest = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    if (!hdc && screen) ReleaseDC(0, screen);
    return largest;
}

// A photo's bitmap, fitted to the screen as the settings say; no palette.
HBITMAP LoadPhoto(HDC hdc, std::unique_ptr<PictureFileBytes> file, size_t size, const char** refusal) {
    const layer::photo::Codecs* codecs = layer::torva2::PhotoCodecs(refusal);
    if (!codecs) return 0;
    std::unique_ptr<layer::photo::Photo> photo = codecs->open(*file, size, refusal);
    if (!photo) return 0;
    const layer::photo::Layout layout = layer::photo::FitPhoto(photo->size(), ScreenOf(hdc), layer::torva2::PhotoFit());
    const int width = layout.shown.width();
    const int height = layout.shown.height();
    HBITMAP bitmap = layer::gdi::CreateBitmapFromSurface(
        layer::Surface::Later(width, height, std::make_shared<PhotoInFile>(std::move(photo), layout, std::move(file))));
    if (!bitmap) *refusal = "no memory for the bitmap";
    return bitmap;
}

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
        log.palPalEntry[i] =
            PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
    }
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log));
}

// The bitmap, and the palette through the pointer; 0 and nothing made when
// any step fails, with why in *refusal.
HBITMAP LoadPicture(HDC hdc, LPCSTR path, HPALETTE* palette, const char** refusal) {
    std::optional<layer::host::RegularFile> opened =
        path ? layer::dos::OpenFileToRead(path, kMaxPictureFileBytes) : std::nullopt;
    if (!opened) {
        *refusal = "cannot read the file";
        return 0;
    }
    const size_t size = static_cast<size_t>(opened->st.st_size);
    auto file = std::make_unique<PictureFileBytes>(std::move(opened->fd));
    if (!file->ready()) {
        *refusal = "no memory for the bitmap";
        return 0;
    }
    const std::span<const uint8_t> head = file->read(0, layer::kBmpHeadBytes);
    if (file->failed()) {
        *refusal = "cannot read the file";
        return 0;
    }
    if (layer::photo::FormatOf(head) != layer::photo::Format::None)
        return LoadPhoto(hdc, std::move(file), size, refusal);
    std::optional<layer::BmpPicture> picture = layer::BmpPicture::Read(head, size, refusal);
    if (!picture) return 0;
    HPALETTE made = 0;
    if (palette && !picture->palette().empty()) {
        made = CreateTablePalette(picture->palette());
        if (!made) {
            *refusal = "no memory for the palette";
            return 0;
        }
    }
    const int width = picture->width();
    const int height = picture->height();
    HBITMAP bitmap = layer::gdi::CreateBitmapFromSurface(
        layer::Surface::Later(width, height, std::make_shared<PictureInFile>(std::move(*picture), std::move(file))));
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
    HBITMAP bitmap = LoadPicture(hdc, path, palette, &refusal);
    // A refused file's reason stands beside its 0, so that a 1016 notice can be explained.
    layer::torva2::TraceCall("EngineLoadPicture", std::to_string(hdc) + ' ' + layer::torva2::TraceText(path) + " -> " +
                                                      std::to_string(bitmap) +
                                                      (bitmap ? "" : std::string(" (") + refusal + ')') + " palette " +
                                                      std::to_string(palette ? *palette : 0));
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
