// The system's icons, drawn from small shapes: the stop sign, the
// exclamation mark, the question mark, the information sign.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {

constexpr int kSize = 32;

// The icons' colours.
constexpr long kBlack = RGB(0, 0, 0);
constexpr long kWhite = RGB(255, 255, 255);
constexpr long kStopRed = RGB(255, 0, 0);
constexpr long kWarningYellow = RGB(255, 255, 0);
constexpr long kSignBlue = RGB(0, 0, 255);
constexpr long kTitleNavy = RGB(0, 0, 128);  // the application icon's title bar

bool InCircle(int x, int y, double r) {
    double dx = x + 0.5 - kSize / 2.0;
    double dy = y + 0.5 - kSize / 2.0;
    return dx * dx + dy * dy <= r * r;
}

bool InTriangle(int x, int y) {
    // Apex at the top centre, base at the bottom.
    int top = 2;
    int bottom = kSize - 3;
    if (y < top || y > bottom) return false;
    double half = (y - top) * 0.55 + 1;
    return std::abs(x + 0.5 - kSize / 2.0) <= half;
}

// The pixel of the icon at x, y; -1 where the icon is transparent.
long IconPixel(WORD id, int x, int y) {
    switch (id) {
        case IDI_HAND: {
            if (!InCircle(x, y, 15)) return -1;
            if (!InCircle(x, y, 13.5)) return kBlack;
            // A white bar across a red disc.
            if (y >= 13 && y <= 18 && x >= 7 && x <= 24) return kWhite;
            return kStopRed;
        }
        case IDI_EXCLAMATION: {
            if (!InTriangle(x, y)) return -1;
            if (!InTriangle(x, y + 2) || std::abs(x + 0.5 - kSize / 2.0) > (y - 2) * 0.55 - 0.5) return kBlack;
            bool mark = (x >= 15 && x <= 16) && ((y >= 10 && y <= 21) || (y >= 24 && y <= 25));
            return mark ? kBlack : kWarningYellow;
        }
        case IDI_QUESTION:
        case IDI_ASTERISK: {
            if (!InCircle(x, y, 15)) return -1;
            if (!InCircle(x, y, 13.5)) return kBlack;
            bool mark =
                id == IDI_ASTERISK
                    ? (x >= 14 && x <= 17) && ((y >= 7 && y <= 10) || (y >= 13 && y <= 24))
                    : ((y >= 7 && y <= 9 && x >= 12 && x <= 19) || (x >= 18 && x <= 20 && y >= 8 && y <= 14) ||
                       (y >= 13 && y <= 15 && x >= 15 && x <= 19) || (x >= 15 && x <= 17 && y >= 14 && y <= 19) ||
                       (x >= 15 && x <= 17 && y >= 22 && y <= 24));
            return mark ? kWhite : kSignBlue;
        }
        default:
            if (x < 2 || y < 2 || x > 29 || y > 29) return -1;
            if (x == 2 || y == 2 || x == 29 || y == 29) return kBlack;
            return y < 8 ? kTitleNavy : kWhite;
    }
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    // The program carries no icons of its own; only the system's exist.
    if (instance != 0 || !IS_INTRESOURCE(name)) return 0;
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (id < IDI_APPLICATION || id > IDI_ASTERISK) return 0;
    return id;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    if (icon < IDI_APPLICATION || icon > IDI_ASTERISK) return FALSE;
    for (int iy = 0; iy < kSize; ++iy)
        for (int ix = 0; ix < kSize; ++ix) {
            long p = IconPixel(icon, ix, iy);
            if (p >= 0) SetPixel(hdc, x + ix, y + iy, static_cast<COLORREF>(p));
        }
    return TRUE;
}
