// Feeds arbitrary bytes to the bitmap decoder; a picture that comes out must
// keep the decoder's promises, and be the same on the vector path in force
// as on the portable one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/torva2/bmp_decode.h"
#include "platform/vector_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<layer::DecodedPicture> picture = layer::DecodeBmp({data, size});
    if (!picture) return 0;
    const layer::Surface& s = picture->pixels;
    if (s.width() <= 0 || s.height() <= 0 || s.width() > layer::kMaxPictureDimension ||
        s.height() > layer::kMaxPictureDimension || int64_t{s.width()} * s.height() > layer::kMaxPicturePixels ||
        picture->palette.size() > 256) {
        std::abort();
    }
    uint32_t bits = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) bits |= s.pixel(x, y);
    }
    for (uint32_t colour : picture->palette) bits |= colour;
    if (bits > 0xFFFFFF) std::abort();  // XRGB only

    const layer::VectorPath path = layer::ActiveVectorPath();
    if (path == layer::VectorPath::portable) return 0;
    layer::SetVectorPath(layer::VectorPath::portable);
    const std::optional<layer::DecodedPicture> plain = layer::DecodeBmp({data, size});
    layer::SetVectorPath(path);
    const size_t pixels = static_cast<size_t>(s.width()) * static_cast<size_t>(s.height());
    if (!plain || !std::equal(s.data(), s.data() + pixels, plain->pixels.data())) std::abort();
    return 0;
}
