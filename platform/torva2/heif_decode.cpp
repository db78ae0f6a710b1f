// HEIC photos (HEIF with HEVC), with libheif: the primary image, turned and
// mirrored as the file's own transformations say (which rule over any EXIF
// orientation), 10- and 12-bit pictures brought to 8 bits,
// alpha laid over black, the ICC profile applied. libheif gives the picture
// whole, so the file and the decoded picture are in memory while its rows
// are shrunk.
#include <libheif/heif.h>

#include <vector>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

// A context, a handle on its primary image, and that image once decoded,
// each freed when it goes.
class Heif {
public:
    explicit Heif(const std::vector<uint8_t>& file) {
        // Registers the decoders libheif was built with, once.
        static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
        if (!initialised) return;
        context_ = heif_context_alloc();
        if (!context_) return;
        heif_context_set_maximum_image_size_limit(context_, kMaxPhotoSide);
        if (heif_context_read_from_memory_without_copy(context_, file.data(), file.size(), nullptr).code !=
            heif_error_Ok)
            return;
        heif_context_get_primary_image_handle(context_, &handle_);
    }
    ~Heif() {
        if (image_) heif_image_release(image_);
        if (handle_) heif_image_handle_release(handle_);
        if (context_) heif_context_free(context_);
    }
    Heif(const Heif&) = delete;
    Heif& operator=(const Heif&) = delete;

    heif_image_handle* handle() const { return handle_; }
    // The picture upright, as 8-bit RGB or RGBA rows; null when it cannot be decoded.
    const heif_image* decode(bool alpha) {
        heif_decoding_options* options = heif_decoding_options_alloc();
        if (!options) return nullptr;
        options->convert_hdr_to_8bit = 1;
        heif_decode_image(handle_, &image_, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
        heif_decoding_options_free(options);
        return image_;
    }

private:
    heif_context* context_ = nullptr;
    heif_image_handle* handle_ = nullptr;
    heif_image* image_ = nullptr;
};

struct Header {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<uint8_t> icc;
    size_t fileSize = 0;
};

class HeifPhoto : public Photo {
public:
    explicit HeifPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override { return {header_.width, header_.height}; }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        const std::vector<uint8_t> data = ReadWhole(file, header_.fileSize);
        Heif heif(data);
        const heif_image* image = heif.handle() ? heif.decode(header_.alpha) : nullptr;
        const int width = image ? heif_image_get_width(image, heif_channel_interleaved) : 0;
        const int height = image ? heif_image_get_height(image, heif_channel_interleaved) : 0;
        int planeStride = 0;
        const uint8_t* plane =
            image ? heif_image_get_plane_readonly(image, heif_channel_interleaved, &planeStride) : nullptr;
        const bool ok = plane && width == header_.width && height == header_.height && planeStride > 0;
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, Pixels::Rgbx);
        RowSink sink({layout, from, to, stride}, ok ? Size{width, height} : Size{}, 1, Pixels::Rgbx, colour.get());
        if (!ok) return;
        const int channels = header_.alpha ? 4 : 3;
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        for (int y = 0; y < height && sink.wants(); ++y) {
            const uint8_t* in = plane + static_cast<size_t>(y) * static_cast<size_t>(planeStride);
            for (int x = 0; x < width; ++x, in += channels) {
                const unsigned a = header_.alpha ? in[3] : 255;
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>((in[c] * a + 127) / 255);
            }
            sink.push(row.data());
        }
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenHeif(Bytes& file, size_t fileSize, const char** refusal) {
    const std::vector<uint8_t> data = ReadWhole(file, fileSize);
    Heif heif(data);
    if (!heif.handle()) {
        *refusal = "not a HEIF that can be read";
        return nullptr;
    }
    Header header;
    header.fileSize = fileSize;
    header.width = heif_image_handle_get_width(heif.handle());
    header.height = heif_image_handle_get_height(heif.handle());
    if ((*refusal = RefuseSize(header.width, header.height, kMaxWholePhotoPixels))) return nullptr;
    header.alpha = heif_image_handle_has_alpha_channel(heif.handle()) != 0;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(heif.handle());
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        header.icc.resize(heif_image_handle_get_raw_color_profile_size(heif.handle()));
        if (heif_image_handle_get_raw_color_profile(heif.handle(), header.icc.data()).code != heif_error_Ok)
            header.icc.clear();
    }
    return std::make_unique<HeifPhoto>(std::move(header));
}

}  // namespace layer::photo
