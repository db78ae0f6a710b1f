// The system font: a 16-dot bitmap font read from a GNU Unifont .hex file
// (lines "XXXX:bits", 32 hex digits for an 8 x 16 glyph, 64 for 16 x 16).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace layer::gdi {

struct Glyph {
    int width = 0;                  // 8 or 16
    const uint8_t* rows = nullptr;  // 16 rows of width / 8 bytes, leftmost pixel in the high bit
};

class HexFont {
public:
    static constexpr int kHeight = 16;

    // The glyphs of the file's Basic Multilingual Plane; empty when the file
    // cannot be read or holds none. Malformed lines are skipped.
    static HexFont Load(const std::string& path);

    bool empty() const { return !bits_; }
    // No glyph: width 0.
    Glyph find(char32_t code) const;

private:
    std::unique_ptr<uint8_t[]> bits_;
    std::vector<uint32_t> index_;  // by code point: offset into bits_ times 2, plus 1 when 16 wide
};

// The font all text is drawn in, read from Debian's unifont package on first use.
const HexFont& SystemFont();
// Puts another font in its place and gives the one it replaces (tests use it
// to see text without a font file).
HexFont ReplaceSystemFont(HexFont font);

}  // namespace layer::gdi
