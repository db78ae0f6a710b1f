// JPEG photos, with libjpeg-turbo's libjpeg interface: rows as they decode,
// straight from the DCT at 1/2, 1/4 or 1/8 scale where the photo is larger
// than it is shown, the EXIF orientation and the ICC profile applied.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h wants FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

constexpr size_t kPieceBytes = 65536;
// What libjpeg may allocate for one photo: a progressive JPEG keeps the
// coefficients of its whole picture while it decodes.
constexpr long kMemoryLimit = 512L * 1024 * 1024;

// libjpeg's own error handling ends the process: here an error ends the
// decoding, and its warnings (damaged data, which it decodes past) say nothing.
struct Errors : jpeg_error_mgr {
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info) { std::longjmp(static_cast<Errors*>(info->err)->jump, 1); }
void Silent(j_common_ptr, int) {}
void NoMessage(j_common_ptr) {}

// The file, a piece at a time; where it ends, an end-of-image marker, so
// that a photo cut short shows what it holds.
struct Source : jpeg_source_mgr {
    Bytes* file = nullptr;
    size_t offset = 0;
    bool ended = false;  // the file ended before the picture did
};

const JOCTET kEnd[] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    Source* s = static_cast<Source*>(info->src);
    const std::span<const uint8_t> piece = s->file->read(s->offset, kPieceBytes);
    if (piece.empty()) {
        s->ended = true;
        s->next_input_byte = kEnd;
        s->bytes_in_buffer = sizeof kEnd;
        return TRUE;
    }
    s->next_input_byte = piece.data();
    s->bytes_in_buffer = piece.size();
    s->offset += piece.size();
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    Source* s = static_cast<Source*>(info->src);
    if (count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    if (n <= s->bytes_in_buffer) {
        s->next_input_byte += n;
        s->bytes_in_buffer -= n;
        return;
    }
    s->offset += n - s->bytes_in_buffer;
    s->bytes_in_buffer = 0;
}

// One decompressor, set up on a file and torn down when it goes.
struct Decompressor {
    jpeg_decompress_struct info{};
    Errors errors{};
    Source source{};

    explicit Decompressor(Bytes& file) {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ErrorExit;
        errors.emit_message = Silent;
        errors.output_message = NoMessage;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMemoryLimit;
        source.file = &file;
        source.init_source = InitSource;
        source.fill_input_buffer = FillInput;
        source.skip_input_data = SkipInput;
        source.resync_to_restart = jpeg_resync_to_restart;
        source.term_source = TermSource;
        info.src = &source;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

struct Header {
    int width = 0;
    int height = 0;
    int orientation = 1;
    Pixels pixels = Pixels::Rgbx;
    std::vector<uint8_t> icc;
};

// Reads the header; false when libjpeg refuses it. No object with a
// destructor lives in this frame, which libjpeg's errors jump out of.
bool ReadHeader(Decompressor& d, bool metadata) {
    if (setjmp(d.errors.jump)) return false;
    if (metadata) {
        jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    }
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

Pixels PixelsOf(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space != JCS_CMYK && info.jpeg_color_space != JCS_YCCK) return Pixels::Rgbx;
    return info.saw_Adobe_marker ? Pixels::InvertedCmyk : Pixels::Cmyk;
}

bool ReadIcc(Decompressor& d, std::vector<uint8_t>* icc) {
    if (setjmp(d.errors.jump)) return false;
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&d.info, &data, &length)) {
        icc->assign(data, data + length);
        std::free(data);
    }
    return true;
}

// Decodes rows into the sink until the end or the first error; what was
// decoded stays. Past the end of a sequential file's data libjpeg gives grey
// rows, which are left black instead; a progressive file cut short shows
// the scans it holds, over the whole picture. Nothing with a destructor is
// made in this frame.
void DecodeRows(Decompressor& d, int scale, Pixels pixels, RowSink& sink, uint8_t* buffer, size_t bufferBytes) {
    if (setjmp(d.errors.jump)) return;
    d.info.scale_num = static_cast<unsigned>(scale);
    d.info.scale_denom = 8;
    d.info.out_color_space = pixels == Pixels::Rgbx ? JCS_EXT_RGBX : JCS_CMYK;
    jpeg_start_decompress(&d.info);
    const size_t rowBytes = static_cast<size_t>(d.info.output_width) * 4;
    if (d.info.output_components != 4 || rowBytes > bufferBytes) return;
    JSAMPROW row = buffer;
    while (d.info.output_scanline < d.info.output_height && sink.wants()) {
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return;
        if (d.source.ended && !d.info.progressive_mode) return;
        sink.push(buffer);
    }
}

class JpegPhoto : public Photo {
public:
    explicit JpegPhoto(Header header) : header_(std::move(header)) {}
    Size size() const override { return Turned({header_.width, header_.height}, header_.orientation); }

    void draw(Bytes& file, const Layout& layout, const Rect& from, uint32_t* to, size_t stride) const override {
        Decompressor d(file);
        const bool header = ReadHeader(d, false);
        const Size wanted = Turned(layout.scaled, header_.orientation);
        // The smallest of the DCT's scales (8/8 down to 1/8) whose picture
        // still covers the size it is shown at.
        int scale = 8;
        if (header) {
            auto covers = [&](int m) {
                const int64_t w = (int64_t{d.info.image_width} * m + 7) / 8;
                const int64_t h = (int64_t{d.info.image_height} * m + 7) / 8;
                return w >= wanted.width && h >= wanted.height;
            };
            while (scale > 1 && covers(scale / 2)) scale /= 2;
        }
        const Size decoded = header ? Size{static_cast<int>((int64_t{d.info.image_width} * scale + 7) / 8),
                                           static_cast<int>((int64_t{d.info.image_height} * scale + 7) / 8)}
                                    : Size{};
        const std::unique_ptr<ColourConversion> colour = ColourConversion::FromProfile(header_.icc, header_.pixels);
        RowSink sink({layout, from, to, stride}, decoded, header_.orientation, header_.pixels, colour.get());
        // A file changed since its header was read is shown only as it was then.
        if (!header || static_cast<int>(d.info.image_width) != header_.width ||
            static_cast<int>(d.info.image_height) != header_.height || PixelsOf(d.info) != header_.pixels)
            return;
        std::vector<uint8_t> buffer(static_cast<size_t>(decoded.width) * 4);
        DecodeRows(d, scale, header_.pixels, sink, buffer.data(), buffer.size());
    }

private:
    Header header_;
};

}  // namespace

std::unique_ptr<Photo> OpenJpeg(Bytes& file, size_t, const char** refusal) {
    Decompressor d(file);
    if (!ReadHeader(d, true)) {
        *refusal = "not a JPEG that can be read";
        return nullptr;
    }
    Header header;
    header.width = static_cast<int>(d.info.image_width);
    header.height = static_cast<int>(d.info.image_height);
    // A progressive JPEG is held whole, as its coefficients, while it decodes.
    const int64_t limit = d.info.progressive_mode ? kMaxWholePhotoPixels : kMaxPhotoPixels;
    if ((*refusal = RefuseSize(header.width, header.height, limit))) return nullptr;
    header.pixels = PixelsOf(d.info);
    for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && header.orientation == 1)
            header.orientation = ExifOrientation({m->data, m->data_length});
    }
    if (!ReadIcc(d, &header.icc)) header.icc.clear();
    return std::make_unique<JpegPhoto>(std::move(header));
}

}  // namespace layer::photo
