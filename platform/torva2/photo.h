// Photos (JPEG, PNG, WebP, HEIC and AVIF), as the engine hands them to the
// program: upright by the file's own orientation, in sRGB, at the size they
// are shown. Each format has a decoder of its own behind one interface; the
// decoders and the libraries they stand on live in a module of their own
// (petal-photos.so), loaded when the first photo is shown, so that a show
// of bitmaps never pays for them.
//
// A photo is read twice: once for its header (its size, orientation and
// colour profile), when it is loaded; then for its pixels, when it is
// drawn, straight to where they go, never whole at full size: JPEG is
// decoded at the smallest DCT scale that covers the shown size, WebP is
// scaled while it decodes, PNG rows are shrunk as they come. HEIC and AVIF,
// and interlaced PNG, are decoded whole first (their codecs give no rows),
// and progressive JPEG keeps its whole picture's coefficients: these have a
// tighter pixel limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gdi/surface.h"
#include "platform/torva2/bmp_decode.h"

namespace layer::photo {

// The bytes of a photo's file, read a piece at a time.
using Bytes = BmpBytes;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A header that promises more than this is refused before anything is
// allocated: no screen needs more of a photo to show it whole, and a file of
// a few bytes can promise any size.
constexpr int kMaxPhotoSide = 65535;
constexpr int64_t kMaxPhotoPixels = int64_t{1} << 28;
// Photos decoded whole before they are shrunk: a quarter of that.
constexpr int64_t kMaxWholePhotoPixels = int64_t{1} << 26;

// How a photo is shown: the photo upright at `scaled` size, of which the
// rectangle `shown` (inside it) is what the program gets.
struct Layout {
    Size scaled;
    Rect shown;
};

// How photos meet the screen.
enum class Fit {
    Inside,  // shrunk to fit inside the screen, keeping their aspect; a smaller one at 1:1
    Cover,   // shrunk to cover the screen, keeping their aspect, the overflow cropped, centred
    Actual,  // at 1:1, as bitmaps are: the program clips what is larger than the screen
};

// The layout of a photo of the upright size on a screen.
Layout FitPhoto(Size photo, Size screen, Fit fit);

// A photo whose header is read and checked.
class Photo {
public:
    virtual ~Photo() = default;
    // The photo's size, upright.
    virtual Size size() const = 0;
    // Writes every pixel of `from` (inside layout.shown, whose top-left is
    // 0, 0 here) to `to`, where from's top-left pixel goes, with rows
    // `stride` pixels apart: what the file holds, black where it is cut
    // short or damaged. Nothing in the pixels can make it fail.
    virtual void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const = 0;
};

// What the photo module offers.
struct Codecs {
    // The photo in the file of fileSize bytes, its header read; nothing, with
    // why in *refusal, when the file is not a photo that can be shown.
    std::unique_ptr<Photo> (*open)(Bytes& file, size_t fileSize, const char** refusal);
};

// The formats, told by their files' first bytes (at least 32 of them, where
// the file has them).
enum class Format { None, Jpeg, Png, Webp, Heif, Avif };
inline Format FormatOf(std::span<const uint8_t> head) {
    auto is = [&](size_t at, std::string_view bytes) {
        return head.size() >= at + bytes.size() &&
               std::string_view(reinterpret_cast<const char*>(head.data()) + at, bytes.size()) == bytes;
    };
    if (is(0, "\xFF\xD8\xFF")) return Format::Jpeg;
    if (is(0, "\x89PNG\r\n\x1A\n")) return Format::Png;
    if (is(0, "RIFF") && is(8, "WEBP")) return Format::Webp;
    // An ISO media file whose file type box names its codec's brand: the
    // major brand, else the first compatible one that is a codec's; a plain
    // HEIF ("mif1") that names none is HEVC's.
    if (!is(4, "ftyp")) return Format::None;
    const size_t box =
        std::min<size_t>(head.size(), (size_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3]);
    bool plainHeif = false;
    for (size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) {
        for (std::string_view brand : {"avif", "avis"})
            if (is(at, brand)) return Format::Avif;
        for (std::string_view brand : {"heic", "heix", "hevc", "hevx", "heim", "heis"})
            if (is(at, brand)) return Format::Heif;
        plainHeif = plainHeif || is(at, "mif1") || is(at, "msf1");
    }
    return plainHeif ? Format::Heif : Format::None;
}

// The decoders themselves, for the module, the tests and the fuzzers.
std::unique_ptr<Photo> OpenPhoto(Bytes& file, size_t fileSize, const char** refusal);

}  // namespace layer::photo

// The module's one entry point, looked up by name once it is loaded.
extern "C" const layer::photo::Codecs* PetalPhotoCodecs();

namespace layer::torva2 {

// The photo module, loaded on first use: null, with why in *refusal, when
// it cannot be.
const photo::Codecs* PhotoCodecs(const char** refusal);
// How photos meet the screen, as the settings chose.
photo::Fit PhotoFit();

}  // namespace layer::torva2
