// A path shortened to the width of its line, as the platform's file dialogs
// show a directory too long for theirs: the drive and its backslash, "...",
// and as many of the last names as fit ("d:\...\photos\2019").
#include "config/picture_list.h"

namespace {

constexpr char kEllipsis[] = "...";

// head, then tail, into out when that fits size bytes and width pixels.
bool Fits(HDC hdc, LPCSTR head, int headBytes, LPCSTR tail, int width, LPSTR out, int size) {
    int tailBytes = lstrlen(tail);
    if (headBytes + tailBytes >= size) return false;
    lstrcpyn(out, head, headBytes + 1);
    lstrcpy(out + headBytes, tail);
    return LOWORD(GetTextExtent(hdc, out, headBytes + tailBytes)) <= width;
}

}  // namespace

void FitPathText(HDC hdc, LPCSTR path, int width, LPSTR out, int size) {
    if (size <= 0) return;
    if (Fits(hdc, path, 0, path, width, out, size)) return;
    // The root's backslash ends the part that stays.
    LPCSTR root = path;
    while (*root && *root != '\\') root = AnsiNext(root);
    if (*root) {
        char head[16];
        int headBytes = static_cast<int>(root + 1 - path);
        if (headBytes + lstrlen(kEllipsis) + 1 < static_cast<int>(sizeof head)) {
            lstrcpyn(head, path, headBytes + 1);
            lstrcat(head, kEllipsis);
            lstrcat(head, "\\");
            headBytes = lstrlen(head);
            for (LPCSTR p = root + 1; *p; p = AnsiNext(p))
                if (*p == '\\' && Fits(hdc, head, headBytes, p + 1, width, out, size)) return;
        }
    }
    // Not even the last name fits: the end of the path after the ellipsis.
    for (LPCSTR p = path; *p; p = AnsiNext(p))
        if (Fits(hdc, kEllipsis, lstrlen(kEllipsis), p, width, out, size)) return;
    lstrcpyn(out, kEllipsis, size);
}
