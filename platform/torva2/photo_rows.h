// The way a photo's decoded rows take to the screen: shrunk by area
// averaging, converted to sRGB, turned upright and written where they are
// shown. Rows go through one at a time; only a few rows of the shown width
// are ever held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/torva2/photo.h"

namespace layer::photo {

// Shrinks rows of 4-byte pixels (each byte a channel) from one size to one
// no larger on either side, each output pixel the mean of the source area it
// covers, parts of pixels at its edges weighed by how much of them it covers.
// Rows are summed down first, a plain loop along the row, and each output
// row is shrunk across once: the costly step runs once an output row, not
// once a source row.
class Shrink {
public:
    Shrink(Size from, Size to);
    // Takes the next source row (from.width pixels); gives the output row it
    // completes (to.width pixels, valid until the next call), or null.
    const uint8_t* push(const uint8_t* row);

private:
    void across();

    Size from_;
    Size to_;
    int taps_ = 0;                // source pixels an output pixel reads across
    std::vector<int> first_;      // the first of them for each output column
    std::vector<float> weights_;  // taps_ weights for each output column
    std::vector<float> down_;     // the source rows of the output row being made, summed down
    std::vector<uint8_t> out_;
    int64_t sourceRow_ = 0;  // rows taken
    int64_t outputRow_ = 0;  // rows given
};

// What a decoder's pixels are.
enum class Pixels {
    Rgbx,          // red, green, blue, and a byte that is ignored
    Cmyk,          // cyan, magenta, yellow, black
    InvertedCmyk,  // as Adobe's programs write CMYK JPEG: 255 is no ink
};

// An embedded ICC profile's conversion to sRGB; null when the profile
// cannot be used for the pixels (unreadable, or of another colour space).
class ColourConversion {
public:
    static std::unique_ptr<ColourConversion> FromProfile(std::span<const uint8_t> icc, Pixels pixels);
    virtual ~ColourConversion() = default;
    // n pixels of the decoder's kind to Rgbx.
    virtual void convert(const uint8_t* in, uint8_t* out, int n) const = 0;
};

// EXIF orientation: 1 as stored, 2 mirrored left to right, 3 turned half
// round, 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to
// be turned a quarter clockwise, 7 mirrored along the other diagonal, 8 to be
// turned a quarter anticlockwise.
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
// A size as stored made upright, or an upright one as stored: the same swap.
constexpr Size Turned(Size size, int orientation) {
    return SwapsSides(orientation) ? Size{size.height, size.width} : size;
}

// Where a photo's rows go: fed the decoded rows of a photo of `decoded`
// size (as stored, before orientation), it writes the pixels of the shown
// rectangle that fall in `from`. The constructor paints `from` black, so
// whatever the decoder never gives is black.
class RowSink {
public:
    struct Target {
        const Layout& layout;
        const Rect& from;
        uint32_t* to;
        size_t stride;
    };
    RowSink(const Target& target, Size decoded, int orientation, Pixels pixels, const ColourConversion* colour);

    // The size the rows are shrunk to, as stored: a decoder that scales as
    // it decodes produces this size and the sink then only copies.
    Size stored() const { return stored_; }
    // The next decoded row.
    void push(const uint8_t* row);
    // False once every row that can reach `from` has been written.
    bool wants() const { return next_ < lastUseful_; }

private:
    bool reaching(int y, int* x0, int* x1) const;
    void write(const uint8_t* row, int y);

    Layout layout_;
    Rect from_;
    uint32_t* to_;
    size_t stride_;
    int orientation_;
    Pixels pixels_;
    const ColourConversion* colour_;
    Size stored_;
    std::unique_ptr<Shrink> shrink_;  // null when the rows are already at size
    std::vector<uint8_t> converted_;
    int next_ = 0;        // the next shrunk row to write
    int lastUseful_ = 0;  // rows from here on reach nothing
};

// The EXIF orientation in a TIFF structure (an EXIF block, with or without
// its "Exif\0\0" prefix); 1 when there is none or it makes no sense.
int ExifOrientation(std::span<const uint8_t> exif);

// The whole file, for the libraries that want it in memory; what could be
// read when it ends early.
std::vector<uint8_t> ReadWhole(Bytes& file, size_t fileSize);

// The decoders, each for the files of its format.
std::unique_ptr<Photo> OpenJpeg(Bytes& file, size_t fileSize, const char** refusal);
std::unique_ptr<Photo> OpenPng(Bytes& file, size_t fileSize, const char** refusal);
std::unique_ptr<Photo> OpenWebp(Bytes& file, size_t fileSize, const char** refusal);
std::unique_ptr<Photo> OpenHeif(Bytes& file, size_t fileSize, const char** refusal);
std::unique_ptr<Photo> OpenAvif(Bytes& file, size_t fileSize, const char** refusal);

// The size check every decoder makes of its header.
const char* RefuseSize(int64_t width, int64_t height, int64_t limit);

}  // namespace layer::photo
