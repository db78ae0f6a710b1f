// AVIF photos, with libavif (and the AV1 decoder under it): the first frame,
// turned and mirrored as the file's own transformations say, 10- and 12-bit
// pictures brought to 8 bits, alpha laid over black (libavif's premultiplied
// output), the ICC profile applied. The AV1 picture is decoded whole, as the
// codec gives it; its colours are converted a band of rows at a time.
#include <avif/avif.h>

#include <vector>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

constexpr uint32_t kBandRows = 16;  // even, for chroma halved down

// A decoder on the file's bytes, freed when it goes.
class Decoder {
public:
    explicit Decoder(const std::vector<uint8_t>& file) : decoder_(avifDecoderCreate()) {
        if (!decoder_) return;
        decoder_->imageSizeLimit = static_cast<uint32_t>(kMaxWholePhotoPixels);
        decoder_->imageDimensionLimit = kMaxPhotoSide;
        // As browsers do: a file that leaves out a box the standard asks for still shows.
        decoder_->strictFlags = AVIF_STRICT_DISABLED;
        ok_ = avifDecoderSetIOMemory(decoder_, file.data(), file.size()) == AVIF_RESULT_OK &&
              avifDecoderParse(decoder_) == AVIF_RESULT_OK;
    }
    ~Decoder() {
        if (decoder_) avifDecoderDestroy(decoder_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The first frame's header once parsed, its planes once decoded; null when it cannot be.
    const avifImage* header() const { return ok_ ? decoder_->image : nullptr; }
    const avifImage* decode() {
        return ok_ && avifDecoderNextImage(decoder_) == AVIF_RESULT_OK ? decoder_->image : nullptr;
    }

private:
    avifDecoder* decoder_;
    bool ok_ = false;
};

// The file's rotation (anticlockwise quarter turns) and then its mirroring,
// as the EXIF orientation that does the same: quarter turns clockwise, then
// left and right exchanged.
int OrientationOf(const avifImage& image) {
    int clockwise = image.transformFlags & AVIF_TRANSFORM_IROT ? (4 - image.irot.angle % 4) % 4 : 0;
    bool mirrored = false;
    if (image.transformFlags & AVIF_TRANSFORM_IMIR) {
        mirrored = true;
        // Top and bottom exchanged is left and right exchanged after half a turn.
        if (image.imir.mode == 0) clockwise = (clockwise + 2) % 4;
    }
    static constexpr int kPlain[] = {1, 6, 3, 8};
    static constexpr int kMirrored[] = {2, 5, 4, 7};
    return mirrored ? kMirrored[clockwise] : kPlain[clockwise];
}

struct Header {
    int width = 0;  // as stored
    int height = 0;
    int orientation = 1;
    std::vector<uint8_t> icc;
    size_t fileSize = 0;
};

class AvifPhoto : public Photo {
public:
    explicit AvifPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override { return Turned({header_.width, header_.height}, header_.orientation); }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        const std::vector<uint8_t> data = ReadWhole(file, header_.fileSize);
        Decoder decoder(data);
        const avifImage* image = decoder.decode();
        const bool ok = image && static_cast<int>(image->width) == header_.width &&
                        static_cast<int>(image->height) == header_.height;
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, Pixels::Rgbx);
        RowSink sink({layout, from, to, stride}, ok ? Size{header_.width, header_.height} : Size{}, header_.orientation,
                     Pixels::Rgbx, colour.get());
        if (!ok) return;
        const size_t rowBytes = size_t{image->width} * 4;
        std::vector<uint8_t> band(rowBytes * kBandRows);
        avifImage* view = avifImageCreateEmpty();
        if (!view) return;
        for (uint32_t y = 0; y < image->height && sink.wants(); y += kBandRows) {
            const avifCropRect rect{0, y, image->width, std::min(kBandRows, image->height - y)};
            if (avifImageSetViewRect(view, image, &rect) != AVIF_RESULT_OK) break;
            avifRGBImage rgb;
            avifRGBImageSetDefaults(&rgb, view);
            rgb.format = AVIF_RGB_FORMAT_RGBA;
            rgb.depth = 8;
            rgb.alphaPremultiplied = AVIF_TRUE;
            rgb.pixels = band.data();
            rgb.rowBytes = static_cast<uint32_t>(rowBytes);
            if (avifImageYUVToRGB(view, &rgb) != AVIF_RESULT_OK) break;
            for (uint32_t row = 0; row < rect.height; ++row) sink.push(band.data() + row * rowBytes);
        }
        avifImageDestroy(view);
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenAvif(Bytes& file, size_t fileSize, const char** refusal) {
    const std::vector<uint8_t> data = ReadWhole(file, fileSize);
    Decoder decoder(data);
    const avifImage* image = decoder.header();
    if (!image) {
        *refusal = "not an AVIF that can be read";
        return nullptr;
    }
    Header header;
    header.fileSize = fileSize;
    header.width = static_cast<int>(image->width);
    header.height = static_cast<int>(image->height);
    if ((*refusal = RefuseSize(header.width, header.height, kMaxWholePhotoPixels))) return nullptr;
    header.orientation = OrientationOf(*image);
    header.icc.assign(image->icc.data, image->icc.data + image->icc.size);
    return std::make_unique<AvifPhoto>(std::move(header));
}

}  // namespace layer::photo
