// Shift-JIS text rules shared by the string functions, the profile
// functions and the path mapping. Only ASCII letters ever change case, and
// never the trail byte of a double-byte character: a Japanese name must not
// match a different name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace layer::text {

inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte-wise comparison that folds ASCII letters outside double-byte
// characters; <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);

// The form under which CompareNoCase sees a text: equal folded forms are
// exactly the texts that compare equal.
std::string FoldCase(std::string_view s);

// The number of leading bytes of text that fit into room bytes without
// cutting a double-byte character in two.
size_t FitText(std::string_view text, size_t room);

// Drops blanks (space, tab, a stray carriage return) at both ends.
std::string_view TrimBlanks(std::string_view s);

// The position of the first single-byte c (outside double-byte characters),
// or npos. For bytes that may also be trail bytes: '\\', ']'.
size_t FindChar(std::string_view s, char c);

}  // namespace layer::text
