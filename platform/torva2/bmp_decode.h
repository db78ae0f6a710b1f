// Decoder for Windows and OS/2 bitmap files (.BMP, .DIB, .RLE), from the
// bytes of the whole file to a 32-bit surface.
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

}  // namespace layer
