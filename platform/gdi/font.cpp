#include "platform/gdi/font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/host_file.h"

namespace layer::gdi {

namespace {

constexpr const char* kFontPath = "/usr/share/unifont/unifont_jp.hex";
constexpr uint32_t kNoGlyph = UINT32_MAX;

// The value of each byte as a hex digit, -1 for none: a table, since the
// file's three and a half million digits are read at the first text.
constexpr std::array<int8_t, 256> kHexDigits = [] {
    std::array<int8_t, 256> digits{};
    digits.fill(-1);
    for (int c = '0'; c <= '9'; ++c) digits[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) digits[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) digits[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
    return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<uint8_t>(c)]; }

std::optional<HexFont>& Current() {
    static std::optional<HexFont> font;
    return font;
}

}  // namespace

HexFont HexFont::Load(const std::string& path) {
    HexFont font;
    // Mapped, not read: the text is parsed once, in place, and the pages
    // are the system's file cache's own.
    struct stat st;
    const host::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return font;
    const size_t size = static_cast<size_t>(st.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) return font;
    const std::string_view text(static_cast<const char*>(mapped), size);

    // Parsed in one pass: the program starts with it, and the file has tens of thousands of lines.
    // The glyphs take at most half the text's bytes; only what they use of
    // that is ever written, so the rest takes no memory.
    font.index_.assign(0x10000, kNoGlyph);
    font.bits_.reset(new uint8_t[text.size() / 2]);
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
        uint8_t* out = font.bits_.get() + used;
        int bad = 0;  // negative once any digit is not one
        for (size_t i = 0; i < bits.size(); i += 2) {
            const int hi = HexDigit(bits[i]), lo = HexDigit(bits[i + 1]);
            bad |= hi | lo;
            out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        if (bad < 0) continue;
        font.index_[code] = static_cast<uint32_t>(used * 2 + (bits.size() == 64 ? 1 : 0));
        used += bits.size() / 2;
    }
    munmap(mapped, size);
    if (used == 0) {
        font.bits_.reset();
        font.index_.clear();
    }
    return font;
}

Glyph HexFont::find(char32_t code) const {
    if (code >= index_.size() || index_[code] == kNoGlyph) return {};
    const uint32_t entry = index_[code];
    return {entry & 1 ? 16 : 8, bits_.get() + entry / 2};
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
