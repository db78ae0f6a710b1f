// PNG photos, with libspng: rows as they decode, shrunk as they come; every
// kind of PNG (grey, palette, 16 bits a channel, transparency) to 8-bit
// RGBA, alpha laid over black; the eXIf orientation and the iCCP profile
// applied. An interlaced PNG gives its rows pass by pass, so it is decoded
// whole first.
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

// Metadata is small: a chunk larger than this is refused, and a file whose
// chunks add up to more is refused.
constexpr size_t kChunkLimit = 16 * 1024 * 1024;
constexpr size_t kCacheLimit = 32 * 1024 * 1024;

struct Stream {
    Bytes* file;
    size_t offset = 0;
    // Whether the file reads as if zeros followed its end. libspng reads a
    // chunk's data whole before it inflates it, so a file cut short in its
    // pixels would give none of the rows it holds: with zeros after them
    // those rows decode, and the zeros end the stream as broken data.
    bool zerosAfter = false;
};

// libspng asks for exactly `length` bytes; fewer is the end of the file.
int Read(spng_ctx*, void* user, void* to, size_t length) {
    Stream* s = static_cast<Stream*>(user);
    uint8_t* out = static_cast<uint8_t*>(to);
    while (length > 0) {
        const std::span<const uint8_t> piece = s->file->read(s->offset, std::min<size_t>(length, 65536));
        if (piece.empty() && s->zerosAfter) {
            std::memset(out, 0, length);
            return 0;
        }
        if (piece.empty()) return SPNG_IO_EOF;
        const size_t n = std::min(piece.size(), length);
        std::memcpy(out, piece.data(), n);
        out += n;
        length -= n;
        s->offset += n;
    }
    return 0;
}

// A decoder on a file, freed when it goes.
struct Decoder {
    Stream stream;
    spng_ctx* ctx = spng_ctx_new(0);

    Decoder(Bytes& file, bool zerosAfter) : stream{&file, 0, zerosAfter} {
        if (!ctx) return;
        spng_set_image_limits(ctx, kMaxPhotoSide, kMaxPhotoSide);
        spng_set_chunk_limits(ctx, kChunkLimit, kCacheLimit);
        spng_set_png_stream(ctx, Read, &stream);
    }
    ~Decoder() { spng_ctx_free(ctx); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool header(spng_ihdr* ihdr) { return ctx && spng_get_ihdr(ctx, ihdr) == 0; }
};

struct Header {
    spng_ihdr ihdr{};
    int orientation = 1;
    std::vector<uint8_t> icc;
};

bool Same(const spng_ihdr& a, const spng_ihdr& b) {
    return a.width == b.width && a.height == b.height && a.bit_depth == b.bit_depth && a.color_type == b.color_type &&
           a.interlace_method == b.interlace_method;
}

// Alpha laid over black.
void OverBlack(uint8_t* row, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, row += 4) {
        const unsigned a = row[3];
        for (int c = 0; c < 3; ++c) row[c] = static_cast<uint8_t>((row[c] * a + 127) / 255);
    }
}

class PngPhoto : public Photo {
public:
    explicit PngPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override {
        const int w = static_cast<int>(header_.ihdr.width);
        const int h = static_cast<int>(header_.ihdr.height);
        return SwapsSides(header_.orientation) ? Size{h, w} : Size{w, h};
    }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        Decoder d(file, true);
        spng_ihdr ihdr{};
        const bool same = d.header(&ihdr) && Same(ihdr, header_.ihdr);
        const Size decoded = same ? Size{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height)} : Size{};
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, Pixels::Rgbx);
        RowSink sink({layout, from, to, stride}, decoded, header_.orientation, Pixels::Rgbx, colour.get());
        if (!same) return;  // changed since its header was read
        if (spng_decode_image(d.ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
            return;
        const size_t width = ihdr.width;
        const size_t rowBytes = width * 4;
        if (ihdr.interlace_method == SPNG_INTERLACE_NONE) {
            std::vector<uint8_t> row(rowBytes);
            // Rows until the last, or until one cannot be decoded: the rest stays black.
            // The last row comes with SPNG_EOI.
            int result = 0;
            while (result == 0 && sink.wants()) {
                result = spng_decode_row(d.ctx, row.data(), rowBytes);
                if (result != 0 && result != SPNG_EOI) break;
                OverBlack(row.data(), width);
                sink.push(row.data());
            }
            return;
        }
        // Each pass writes its pixels into the rows they belong to; what no
        // pass reached stays black.
        std::vector<uint8_t> whole(rowBytes * ihdr.height, 0);
        for (;;) {
            spng_row_info info{};
            if (spng_get_row_info(d.ctx, &info) != 0 || info.row_num >= ihdr.height) break;
            if (spng_decode_row(d.ctx, whole.data() + info.row_num * rowBytes, rowBytes) != 0) break;
        }
        for (size_t y = 0; y < ihdr.height && sink.wants(); ++y) {
            uint8_t* row = whole.data() + y * rowBytes;
            OverBlack(row, width);
            sink.push(row);
        }
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenPng(Bytes& file, size_t, const char** refusal) {
    Decoder d(file, false);
    Header header;
    if (!d.header(&header.ihdr)) {
        *refusal = "not a PNG that can be read";
        return nullptr;
    }
    const int64_t limit = header.ihdr.interlace_method == SPNG_INTERLACE_NONE ? kMaxPhotoPixels : kMaxWholePhotoPixels;
    if ((*refusal = RefuseSize(header.ihdr.width, header.ihdr.height, limit))) return nullptr;
    spng_exif exif{};
    if (spng_get_exif(d.ctx, &exif) == 0)
        header.orientation = ExifOrientation({reinterpret_cast<const uint8_t*>(exif.data), exif.length});
    spng_iccp iccp{};
    if (spng_get_iccp(d.ctx, &iccp) == 0)
        header.icc.assign(reinterpret_cast<const uint8_t*>(iccp.profile),
                          reinterpret_cast<const uint8_t*>(iccp.profile) + iccp.profile_len);
    return std::make_unique<PngPhoto>(std::move(header));
}

}  // namespace layer::photo
