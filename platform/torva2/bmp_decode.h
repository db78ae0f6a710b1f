// Decoder for Windows and OS/2 bitmap files (.BMP, .DIB, .RLE), from the
// bytes of the file, all in memory or read a piece at a time, to 32-bit
// pixels: a whole surface, or any part of the picture where it is drawn.
//
// Accepted: the "BM" file header with a core header (12 bytes, OS/2 1.x),
// an OS/2 2.x header (16 or 64 bytes) or an info header (40, 52, 56, 108 or
// 124 bytes); 1, 2, 4, 8 bits per pixel with a colour table, uncompressed or
// RLE8/RLE4; 16 and 32 bits per pixel, uncompressed (5-5-5 and 8-8-8) or with
// bit-field masks; 24 bits per pixel. Alpha is ignored.
//
// Rejected (nullopt): a file whose headers cannot be placed in it (cut short
// before its pixels, or with an impossible layout), an unknown header size,
// planes other than 1, an unknown bit count or a compression that does not
// fit it (JPEG, PNG, Huffman and RLE24 included), a top-down RLE picture,
// masks that are not one run of bits inside the pixel, and pictures over the
// size limits below.
//
// A picture damaged only in its pixels shows, as browsers and the platform's
// own bitmap functions show it: a pixel array or an RLE stream cut short (with
// or without its end-of-bitmap code) gives what it holds and black for the
// rest; RLE runs and moves are cut at the picture's edges; an index past a
// short colour table is black.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/surface.h"

namespace layer {

struct DecodedPicture {
    Surface pixels;                 // XRGB 0x00RRGGBB, top row first
    std::vector<uint32_t> palette;  // the colour table of a 1, 2, 4 or 8 bpp file as XRGB entries; else empty
};

// Size limits, so a picture always fits in memory: at most 16384 pixels a side
// and 64 Mi pixels in all (a 256 MiB surface). An RLE file of a few bytes can
// claim that much, so the limit, not the file length, bounds the allocation.
constexpr int kMaxPictureDimension = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;

// Decodes a whole bitmap file. The colour table is the part of the declared
// table that lies before the pixel data (at most 2^bpp entries); colour tables
// of 16, 24 and 32 bpp files are only a hint for palette displays and are not
// returned. When a file is refused, *refusal (if given) says why in a few words; else it is nullptr.
std::optional<DecodedPicture> DecodeBmp(std::span<const uint8_t> file, const char** refusal = nullptr);

// The bytes of a bitmap file, as the decoder asks for them: a file in memory,
// or one read a piece at a time.
class BmpBytes {
public:
    virtual ~BmpBytes() = default;
    // The bytes from `offset` on: at least `wanted` of them (at most 64 KiB),
    // fewer only where the file ends, and then all it has. They stay valid
    // until the next read.
    virtual std::span<const uint8_t> read(size_t offset, size_t wanted) = 0;
};

// A file all in memory.
class MemoryBytes : public BmpBytes {
public:
    explicit MemoryBytes(std::span<const uint8_t> file) : file_(file) {}
    std::span<const uint8_t> read(size_t offset, size_t) override {
        return file_.subspan(std::min(offset, file_.size()));
    }

private:
    std::span<const uint8_t> file_;
};

// Every header field the decoder needs lies in this many first bytes.
constexpr size_t kBmpHeadBytes = 4096;

// Where the parts of a bitmap file are and what its pixels are.
struct BmpLayout {
    struct Masks {
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        bool operator==(const Masks&) const = default;
    };
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    Masks masks;
    size_t pixelOffset = 0;  // the pixels are the rest of the file, which may be cut short
    size_t stride = 0;       // bytes per row of uncompressed pixels
};

// A bitmap file whose headers are read and checked: its pixels are decoded
// when they are wanted, from the file's bytes, any part of the picture
// straight to where it goes. Nothing in the pixels can make that fail.
class BmpPicture {
public:
    // The headers from the first bytes of a file of fileSize bytes: all of
    // them, or at least the first kBmpHeadBytes. Nothing, with why in
    // *refusal, when the file is refused.
    static std::optional<BmpPicture> Read(std::span<const uint8_t> head, size_t fileSize, const char** refusal);

    int width() const { return layout_.width; }
    int height() const { return layout_.height; }
    // As DecodedPicture::palette.
    const std::vector<uint32_t>& palette() const { return palette_; }

    // Writes every pixel of `from` (inside the picture, top row 0) to `to`,
    // where from's top-left pixel goes, with rows `stride` pixels apart.
    void decode(BmpBytes& file, const Rect& from, uint32_t* to, size_t stride) const;

private:
    BmpPicture() = default;
    BmpLayout layout_;
    std::array<uint32_t, 256> colours_{};  // the colour table, black past its end
    std::vector<uint32_t> palette_;
};

}  // namespace layer
