// PNG photos, with libpng: rows as they decode, shrunk as they come; every
// kind of PNG (grey, palette, 16 bits a channel, transparency) to 8-bit
// RGBA, alpha laid over black; the eXIf orientation and the iCCP profile
// applied. An interlaced PNG gives its rows pass by pass, so it is decoded
// whole first.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

// Metadata is small: a chunk that would take more memory than this is refused.
constexpr size_t kChunkLimit = 16 * 1024 * 1024;

struct Reader {
    Bytes* file;
    size_t offset = 0;
    // Whether the file reads as if zeros followed its end. libpng reads a
    // chunk's data in pieces of up to 8 KiB before it inflates them, so a
    // file cut short in its pixels would lose the rows of its last piece:
    // with zeros after them those rows decode, and the zeros end the stream
    // as broken data. Only one piece's worth: a chunk that claims more than
    // the file holds must not be read to its claimed end.
    bool zerosAfter = false;
    size_t zerosLeft = 8192;
};

// libpng asks for exactly `length` bytes; a file that has fewer ends there,
// as an error.
void Read(png_structp png, png_bytep to, size_t length) {
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    while (length > 0) {
        const std::span<const uint8_t> piece = r->file->read(r->offset, std::min<size_t>(length, 65536));
        if (piece.empty() && r->zerosAfter && length <= r->zerosLeft) {
            std::memset(to, 0, length);
            r->zerosLeft -= length;
            return;
        }
        if (piece.empty()) png_error(png, "cut short");
        const size_t n = std::min(piece.size(), length);
        std::memcpy(to, piece.data(), n);
        to += n;
        length -= n;
        r->offset += n;
    }
}

// libpng's own handlers print; an error here ends the reading quietly, back
// at the caller's setjmp, and warnings say nothing.
[[noreturn]] void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warning(png_structp, png_const_charp) {}

// A reader on a file, freed when it goes.
struct Decoder {
    Reader reader;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;

    Decoder(Bytes& file, bool zerosAfter) : reader{&file, 0, zerosAfter} {
        if (!info) return;
        png_set_read_fn(png, &reader, Read);
        png_set_user_limits(png, kMaxPhotoSide, kMaxPhotoSide);
        png_set_chunk_malloc_max(png, kChunkLimit);
    }
    ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    int orientation = 1;
    std::vector<uint8_t> icc;
    bool operator==(const Header& o) const {
        return width == o.width && height == o.height && bitDepth == o.bitDepth && colourType == o.colourType &&
               interlace == o.interlace;
    }
};

// Reads the header and, when asked, the metadata before the pixels. No
// object with a destructor lives in this frame, which libpng's errors jump out of.
bool ReadHeader(Decoder& d, Header* h, bool metadata) {
    if (!d.info || setjmp(png_jmpbuf(d.png))) return false;
    png_read_info(d.png, d.info);
    png_get_IHDR(d.png, d.info, &h->width, &h->height, &h->bitDepth, &h->colourType, &h->interlace, nullptr, nullptr);
    if (!metadata) return true;
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(d.png, d.info, &exifLength, &exif) && exif) h->orientation = ExifOrientation({exif, exifLength});
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(d.png, d.info, &name, &compression, &profile, &profileLength) && profile)
        h->icc.assign(profile, profile + profileLength);
    return true;
}

// Every kind of PNG as 8-bit RGBA (or RGB with a filler byte), rows of
// width * 4 bytes; the number of passes.
int Transform(Decoder& d) {
    if (setjmp(png_jmpbuf(d.png))) return 0;
    png_set_expand(d.png);
    png_set_scale_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    return png_get_rowbytes(d.png, d.info) == png_get_image_width(d.png, d.info) * 4 ? passes : 0;
}

// Alpha laid over black.
void OverBlack(uint8_t* row, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, row += 4)
        for (int c = 0; c < 3; ++c) row[c] = static_cast<uint8_t>((row[c] * row[3] + 127) / 255);
}

// Reads rows into `rows`, each the next row or, for an interlaced file, the
// row of the pass's pixels; stops at the first error. Nothing with a
// destructor is made in this frame.
void ReadRows(Decoder& d, png_bytep* rows, png_uint_32 count, int passes, RowSink* sink, png_bytep one) {
    if (setjmp(png_jmpbuf(d.png))) return;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < count; ++y) {
            if (sink && !sink->wants()) return;
            png_read_row(d.png, rows ? rows[y] : one, nullptr);
            if (sink) {
                OverBlack(one, png_get_image_width(d.png, d.info));
                sink->push(one);
            }
        }
}

class PngPhoto : public Photo {
public:
    explicit PngPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override {
        return Turned({static_cast<int>(header_.width), static_cast<int>(header_.height)}, header_.orientation);
    }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        Decoder d(file, true);
        Header now;
        const bool same = ReadHeader(d, &now, false) && now == header_;
        const int passes = same ? Transform(d) : 0;
        const Size decoded = passes ? Size{static_cast<int>(now.width), static_cast<int>(now.height)} : Size{};
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, Pixels::Rgbx);
        RowSink sink({layout, from, to, stride}, decoded, header_.orientation, Pixels::Rgbx, colour.get());
        if (!passes) return;  // changed since its header was read, or unreadable
        const size_t rowBytes = size_t{now.width} * 4;
        if (passes == 1) {
            std::vector<uint8_t> row(rowBytes);
            ReadRows(d, nullptr, now.height, 1, &sink, row.data());
            return;
        }
        // Each pass adds its pixels to the rows they belong to; what no pass
        // reached stays black.
        std::vector<uint8_t> whole(rowBytes * now.height, 0);
        std::vector<png_bytep> rows(now.height);
        for (png_uint_32 y = 0; y < now.height; ++y) rows[y] = whole.data() + y * rowBytes;
        ReadRows(d, rows.data(), now.height, passes, nullptr, nullptr);
        for (png_uint_32 y = 0; y < now.height && sink.wants(); ++y) {
            OverBlack(rows[y], now.width);
            sink.push(rows[y]);
        }
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenPng(Bytes& file, size_t, const char** refusal) {
    Decoder d(file, false);
    Header header;
    if (!ReadHeader(d, &header, true)) {
        *refusal = "not a PNG that can be read";
        return nullptr;
    }
    const int64_t limit = header.interlace == PNG_INTERLACE_NONE ? kMaxPhotoPixels : kMaxWholePhotoPixels;
    if ((*refusal = RefuseSize(header.width, header.height, limit))) return nullptr;
    return std::make_unique<PngPhoto>(std::move(header));
}

}  // namespace layer::photo
