/*
 * Steps through Shift-JIS text a whole character at a time, so that a trail byte equal to a
 * letter, backslash or bracket is never taken for one. CharLength sets the step for folding,
 * hashing, fitting and searching, while CompareNoCase tracks the same boundaries with a flag.
 * SameHostNameNoCase goes byte by byte instead, its input being UTF-8. No state is kept between
 * calls, and TrimBlanks returns a view into the caller's bytes.
 */
#include "platform/kernel/text.h"

#include "platform/kernel/codepage.h"

namespace layer::text {

namespace {

bool IsLead(char c) { return cp932::IsLeadByte(static_cast<unsigned char>(c)); }

}  // namespace

size_t CharLength(std::string_view s, size_t pos) { return IsLead(s[pos]) && pos + 1 < s.size() ? 2 : 1; }

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    bool trail = false;
    for (; i < a.size() && i < b.size(); ++i) {
        // A trail byte is compared as it stands: 0x83 0x41 and 0x83 0x61 differ, although alone
        // 0x41 and 0x61 are 'A' and 'a'.
        unsigned char ca = static_cast<unsigned char>(trail ? a[i] : FoldAscii(a[i]));
        unsigned char cb = static_cast<unsigned char>(trail ? b[i] : FoldAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Equal here means equal bytes for a lead byte, so both texts agree
        // on where the next trail byte is.
        trail = !trail && IsLead(a[i]);
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); i += CharLength(out, i)) out[i] = FoldAscii(out[i]);
    return out;
}

size_t HashNoCase(std::string_view s) {
    // FNV-1a over the folded bytes.
    size_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
        hash = (hash ^ static_cast<unsigned char>(FoldAscii(s[i]))) * 1099511628211ull;
        if (CharLength(s, i) == 2) hash = (hash ^ static_cast<unsigned char>(s[i + 1])) * 1099511628211ull;
    }
    return hash;
}

size_t FitText(std::string_view text, size_t room) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = CharLength(text, pos);
        // For 'a' and a double-byte character, room 3 gives 3, but room 2 gives 1.
        if (pos + length > room) break;
        pos += length;
    }
    return pos;
}

std::string_view TrimBlanks(std::string_view s) {
    // All three lie below 0x40, where trail bytes start, so trimming bytewise from the back cannot
    // split a character.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

size_t FindChar(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

size_t DirectoryEnd(std::string_view path) {
    size_t end = 0;
    // The colon counts only as the second byte: "C:a" gives 2, "ab:c" gives 0.
    for (size_t i = 0; i < path.size(); i += CharLength(path, i))
        if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) end = i + 1;
    return end;
}

bool SameHostNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace layer::text
