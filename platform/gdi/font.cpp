/*
 * Parses a .hex font into one packed byte array with an index by code point, and keeps one such
 * font for the whole process. The slot in Current stays unset until SystemFont loads the font;
 * ReplaceSystemFont swaps the contents of that same slot, and SystemFontAvailable looks at it
 * before turning to the file. Glyphs returned by find point into the font's own bytes, so they
 * last only as long as that storage.
 */
#include "platform/gdi/font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include <unistd.h>

#include "platform/gdi/gdi_internal.h"

namespace layer::gdi {

namespace {

constexpr const char* kFontPath = "/usr/share/unifont/unifont_jp.hex";
constexpr uint32_t kNoGlyph = UINT32_MAX;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<HexFont>& Current() {
    static std::optional<HexFont> font;
    return font;
}

}  // namespace

HexFont HexFont::Load(const std::string& path) {
    HexFont font;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return font;
    const std::streamoff size = in.tellg();
    if (size <= 0) return font;
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return font;

    // Parsed in one pass: the program starts with it, and the file has tens of thousands of lines.
    font.index_.assign(0x10000, kNoGlyph);
    // Two hex digits make one byte, so half the text is an upper bound and the writes below need
    // no further size check.
    font.bits_.resize(text.size() / 2);
    size_t used = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol) eol = end;
        std::string_view line(p, static_cast<size_t>(eol - p));
        p = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        // Without a colon, find gives npos, which is above 6, so such lines are skipped too. Six
        // hex digits are at most 24 bits, so code cannot overflow.
        if (colon == 0 || colon > 6) continue;
        uint32_t code = 0;
        bool ok = true;
        for (char c : line.substr(0, colon)) {
            const int v = HexDigit(c);
            ok = ok && v >= 0;
            code = code * 16 + static_cast<uint32_t>(std::max(v, 0));
        }
        const std::string_view bits = line.substr(colon + 1);
        if (!ok || code > 0xFFFF || (bits.size() != 32 && bits.size() != 64)) continue;
        uint8_t* out = font.bits_.data() + used;
        for (size_t i = 0; ok && i < bits.size(); i += 2) {
            const int hi = HexDigit(bits[i]), lo = HexDigit(bits[i + 1]);
            ok = hi >= 0 && lo >= 0;
            out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        // used has not moved, so the next good line overwrites the bytes of this broken one.
        if (!ok) continue;
        // A wide glyph at byte 16 is stored as 33; find reads 33 & 1 as width 16 and 33 / 2 as
        // offset 16.
        font.index_[code] = static_cast<uint32_t>(used * 2 + (bits.size() == 64 ? 1 : 0));
        used += bits.size() / 2;
    }
    font.bits_.resize(used);
    font.bits_.shrink_to_fit();
    if (used == 0) font.index_.clear();
    return font;
}

Glyph HexFont::find(char32_t code) const {
    if (code >= index_.size() || index_[code] == kNoGlyph) return {};
    const uint32_t entry = index_[code];
    return {entry & 1 ? 16 : 8, bits_.data() + entry / 2};
}

const HexFont& SystemFont() {
    std::optional<HexFont>& font = Current();
    // A failed load still fills the slot with an empty font, so the file is not tried again.
    if (!font) font = HexFont::Load(kFontPath);
    return *font;
}

HexFont ReplaceSystemFont(HexFont font) {
    SystemFont();  // loaded first, so the caller gets the real font back
    HexFont previous = std::move(*Current());
    Current() = std::move(font);
    return previous;
}

// Asked at every start, often by a saver that never draws a letter: the file
// is only looked at until the first text needs the font itself.
bool SystemFontAvailable() {
    if (!Current()) return access(kFontPath, R_OK) == 0;
    return !SystemFont().empty();
}

}  // namespace layer::gdi
