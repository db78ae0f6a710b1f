// Raster operations over surfaces: the ternary codes of BitBlt and PatBlt
// (pattern, source, destination) and the binary ones of pens (SetROP2),
// applied row by row. Internal to platform/gdi.
#pragma once

#include <cstdint>

#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace layer::gdi {

// The operation's truth table: bit (P*4 + S*2 + D) is the result for those inputs.
constexpr uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
constexpr bool RopUsesSource(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
constexpr bool RopUsesPattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }
constexpr bool RopUsesDest(uint8_t code) { return (((code >> 1) ^ code) & 0x55) != 0; }

// Every bit of the result from the same bits of p, s and d.
constexpr uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0x00FFFFFF;
}

// The ternary code of a binary mode (R2_BLACK .. R2_WHITE), the pen as the pattern.
constexpr uint8_t Rop3OfMode(int mode) {
    int table = mode - 1;  // bit (P*2 + D)
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
        if ((table >> (((i >> 2) & 1) * 2 + (i & 1))) & 1) code |= static_cast<uint8_t>(1 << i);
    }
    return code;
}

constexpr uint8_t kPatCopy = 0xF0;
constexpr uint8_t kSrcCopy = 0xCC;

// Applies code over rect of dst (inside dst). The source, when the code reads
// one, is read from src at (srcX, srcY) for the rect's top-left corner; src
// may be dst itself and overlap the rect.
void Raster(Surface& dst, const Rect& rect, const Surface* src, int srcX, int srcY, uint32_t pattern, uint8_t code);

}  // namespace layer::gdi
