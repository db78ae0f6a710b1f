#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace layer::cp932 {

namespace {

// One conversion through iconv; invalid input is replaced rather than dropped
// so that a broken name never turns into a different valid one.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement, size_t step) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip the bad unit and mark it.
            out.append(replacement);
            size_t skip = std::min(left, step);
            if (errno == EILSEQ && step > 1) {
                // UTF-8: skip one whole sequence.
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                skip = std::min(left, skip);
            }
            src += skip;
            left -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string ToUtf8(std::string_view sjis) { return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1); }

std::string FromUtf8(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", 4); }

std::optional<std::string> FromUtf8Exactly(std::string_view utf8) {
    // ASCII reads the same in both.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    std::string sjis = FromUtf8(utf8);
    if (ToUtf8(sjis) != utf8) return std::nullopt;
    return sjis;
}

char32_t DecodeChar(std::string_view text, size_t pos, size_t* length) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana
        *length = 1;
        return 0xFF61 + (c - 0xA1);
    }
    if (!IsLeadByte(c) || pos + 1 >= text.size()) {
        *length = 1;
        return 0xFFFD;
    }
    *length = 2;
    unsigned key = (static_cast<unsigned>(c) << 8) | static_cast<unsigned char>(text[pos + 1]);
    // Double-byte characters are looked up once and remembered: glyph lookup
    // asks for the same few hundred characters over and over.
    static std::mutex mutex;
    static std::unordered_map<unsigned, char32_t> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::string utf8 = ToUtf8(text.substr(pos, 2));
    char32_t cp = 0xFFFD;
    if (utf8.size() >= 2) {
        unsigned char b0 = static_cast<unsigned char>(utf8[0]);
        if (b0 >= 0xE0 && utf8.size() >= 3) {
            cp = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) |
                 (static_cast<unsigned char>(utf8[2]) & 0x3F);
        } else if (b0 >= 0xC0) {
            cp = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F);
        }
    }
    cache.emplace(key, cp);
    return cp;
}

}  // namespace layer::cp932
