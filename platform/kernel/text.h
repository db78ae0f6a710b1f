// Shift-JIS text rules shared by the string functions, the profile
// functions, the path mapping and USER's names (classes, registered
// messages, mnemonics). Only ASCII letters ever change case, and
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
// A hash of FoldCase(s), made without building it: texts that compare equal
// hash alike.
size_t HashNoCase(std::string_view s);

// The length of the character at s[pos]: a lead byte takes the next byte
// with it when there is one.
size_t CharLength(std::string_view s, size_t pos);

// The number of leading bytes of text that fit into room bytes without
// cutting a double-byte character in two.
size_t FitText(std::string_view text, size_t room);

// Drops blanks (space, tab, a stray carriage return) at both ends.
std::string_view TrimBlanks(std::string_view s);

// The position of the first single-byte c (outside double-byte characters),
// or npos. For bytes that may also be trail bytes: '\\', ']'.
size_t FindChar(std::string_view s, char c);

// Where the directory part of a DOS path ends: after its last backslash or
// slash (never a trail byte), or after the drive's colon; 0 for a bare name.
size_t DirectoryEnd(std::string_view path);

// Host names are UTF-8, where every byte of a non-ASCII character is above
// 0x7F: there ASCII letters fold byte by byte.
bool SameHostNameNoCase(std::string_view a, std::string_view b);

}  // namespace layer::text
