// The string functions over Shift-JIS text.
#include <cstring>
#include <string_view>

#include "platform/kernel/codepage.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace {

std::string_view View(LPCSTR s) { return s ? std::string_view(s) : std::string_view(); }

LPSTR ChangeCase(LPSTR s, char (*change)(char)) {
    uintptr_t value = reinterpret_cast<uintptr_t>(s);
    if (value <= 0xFFFF) {
        // One character in the low byte instead of a pointer.
        return reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(static_cast<unsigned char>(change(static_cast<char>(value & 0xFF)))));
    }
    for (LPSTR p = s; *p; p = AnsiNext(p)) *p = change(*p);
    return s;
}

}  // namespace

int lstrlen(LPCSTR s) { return static_cast<int>(View(s).size()); }

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (!dest) return dest;
    std::string_view text = View(src);
    std::memmove(dest, text.data(), text.size());
    dest[text.size()] = '\0';
    return dest;
}

LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int max) {
    if (!dest || max <= 0) return dest;
    size_t room = static_cast<size_t>(max) - 1;
    // One byte past the room tells whether the last byte that fits is a lead
    // byte whose trail byte does not; src is terminated, so it is readable.
    std::string_view text = src ? std::string_view(src, strnlen(src, room + 1)) : std::string_view();
    size_t n = layer::text::FitText(text, room);
    std::memmove(dest, text.data(), n);
    dest[n] = '\0';
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (!dest) return dest;
    lstrcpy(dest + std::strlen(dest), src);
    return dest;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    int r = View(a).compare(View(b));  // unsigned bytes, as memcmp
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) { return layer::text::CompareNoCase(View(a), View(b)); }

LPSTR AnsiUpper(LPSTR s) { return ChangeCase(s, layer::text::UpperAscii); }

LPSTR AnsiLower(LPSTR s) { return ChangeCase(s, layer::text::FoldAscii); }

BOOL IsDBCSLeadByte(BYTE c) { return layer::cp932::IsLeadByte(c) ? TRUE : FALSE; }

LPSTR AnsiNext(LPCSTR current) {
    if (!current || *current == '\0') return const_cast<LPSTR>(current);
    size_t step = layer::cp932::IsLeadByte(static_cast<unsigned char>(current[0])) && current[1] != '\0' ? 2 : 1;
    return const_cast<LPSTR>(current + step);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start) return const_cast<LPSTR>(start);
    // Character boundaries are known only from the start of the text.
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = AnsiNext(p);
        if (next >= current || next == p) return const_cast<LPSTR>(p);
        p = next;
    }
}
