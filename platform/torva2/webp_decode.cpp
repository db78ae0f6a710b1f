// WebP photos, lossy and lossless, with libwebp: scaled by the decoder
// itself to the size they are shown at, alpha laid over black (the decoder's
// premultiplied output), the first frame of an animation; the EXIF
// orientation and the ICC profile found by libwebp's demuxer.
#include <webp/decode.h>
#include <webp/demux.h>

#include <vector>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

struct Header {
    int width = 0;
    int height = 0;
    int orientation = 1;
    std::vector<uint8_t> icc;
    size_t fileSize = 0;
};

// The bitstream of the first frame: the file itself, or an animation's first frame.
struct Frame {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
};

class Demuxed {
public:
    explicit Demuxed(const std::vector<uint8_t>& file) {
        WebPData data{file.data(), file.size()};
        demux_ = WebPDemux(&data);
    }
    ~Demuxed() { WebPDemuxDelete(demux_); }
    Demuxed(const Demuxed&) = delete;
    Demuxed& operator=(const Demuxed&) = delete;

    std::span<const uint8_t> chunk(const char* fourcc) const {
        WebPChunkIterator it;
        if (!demux_ || !WebPDemuxGetChunk(demux_, fourcc, 1, &it)) return {};
        std::span<const uint8_t> found(it.chunk.bytes, it.chunk.size);
        WebPDemuxReleaseChunkIterator(&it);
        return found;
    }

    Frame first() const {
        WebPIterator it;
        if (!demux_ || !WebPDemuxGetFrame(demux_, 1, &it)) return {};
        Frame f{it.fragment.bytes, it.fragment.size, it.width, it.height};
        WebPDemuxReleaseIterator(&it);
        return f;
    }

private:
    WebPDemuxer* demux_ = nullptr;
};

// The frame to decode: a file that the demuxer cannot take whole (one cut
// short) is decoded as it is, for what it holds.
Frame FirstFrame(const std::vector<uint8_t>& file, const Demuxed& demuxed) {
    Frame f = demuxed.first();
    if (f.data) return f;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK || features.has_animation) return {};
    return {file.data(), file.size(), features.width, features.height};
}

class WebpPhoto : public Photo {
public:
    explicit WebpPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override { return Turned({header_.width, header_.height}, header_.orientation); }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        const std::vector<uint8_t> data = ReadWhole(file, header_.fileSize);
        const Demuxed demuxed(data);
        const Frame frame = FirstFrame(data, demuxed);
        const bool same = frame.data && frame.width == header_.width && frame.height == header_.height;
        const Size wanted = Turned(layout.scaled, header_.orientation);
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, Pixels::Rgbx);
        RowSink sink({layout, from, to, stride}, same ? wanted : Size{}, header_.orientation, Pixels::Rgbx,
                     colour.get());
        if (!same) return;
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) return;
        // Scaled while decoding, by the decoder's own area-averaging rescaler.
        if (!(wanted == Size{frame.width, frame.height})) {
            config.options.use_scaling = 1;
            config.options.scaled_width = wanted.width;
            config.options.scaled_height = wanted.height;
        }
        const size_t rowBytes = static_cast<size_t>(wanted.width) * 4;
        std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(wanted.height));
        config.output.colorspace = MODE_rgbA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data();
        config.output.u.RGBA.stride = static_cast<int>(rowBytes);
        config.output.u.RGBA.size = pixels.size();
        // Incremental, so that a file cut short gives the rows it holds.
        WebPIDecoder* decoder = WebPIDecode(frame.data, frame.size, &config);
        if (!decoder) return;
        WebPIUpdate(decoder, frame.data, frame.size);
        int rows = 0;
        WebPIDecGetRGB(decoder, &rows, nullptr, nullptr, nullptr);
        WebPIDelete(decoder);
        for (int y = 0; y < rows && y < wanted.height && sink.wants(); ++y)
            sink.push(pixels.data() + static_cast<size_t>(y) * rowBytes);
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenWebp(Bytes& file, size_t fileSize, const char** refusal) {
    const std::vector<uint8_t> data = ReadWhole(file, fileSize);
    const Demuxed demuxed(data);
    const Frame frame = FirstFrame(data, demuxed);
    if (!frame.data) {
        *refusal = "not a WebP that can be read";
        return nullptr;
    }
    Header header;
    header.fileSize = fileSize;
    header.width = frame.width;
    header.height = frame.height;
    if ((*refusal = RefuseSize(header.width, header.height, kMaxPhotoPixels))) return nullptr;
    header.orientation = ExifOrientation(demuxed.chunk("EXIF"));
    const std::span<const uint8_t> icc = demuxed.chunk("ICCP");
    header.icc.assign(icc.begin(), icc.end());
    return std::make_unique<WebpPhoto>(std::move(header));
}

}  // namespace layer::photo
