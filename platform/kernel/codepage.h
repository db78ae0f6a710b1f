// Code page 932 (Shift-JIS) at the layer's edges: host file names, glyph
// lookup and keyboard text are converted here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace layer::cp932 {

// The first byte of a double-byte character.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A byte that may be the second of a double-byte character.
inline bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Shift-JIS to UTF-8; a byte sequence that is not Shift-JIS becomes U+FFFD.
std::string ToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS; a character without a Shift-JIS form becomes "?".
std::string FromUtf8(std::string_view utf8);

// The Shift-JIS form of a UTF-8 text when it has one that reads back as the
// same text; nothing when a character has none (or no single one) or the
// text is not UTF-8.
std::optional<std::string> FromUtf8Exactly(std::string_view utf8);

// The Unicode code point of the character that starts at text[pos], and the
// number of bytes it takes (1 or 2). Invalid bytes give U+FFFD.
char32_t DecodeChar(std::string_view text, size_t pos, size_t* length);

}  // namespace layer::cp932
