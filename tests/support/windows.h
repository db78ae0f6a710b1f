// Child controls and client pixels, for the tests that run windows in the
// test's own process.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"

namespace petal_test {

inline HWND MakeChild(HWND parent, LPCSTR className, LPCSTR text, DWORD style, int id, int x, int y, int width,
                      int height) {
    return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                        static_cast<HMENU>(id), 0, nullptr);
}

// The client pixels of a window once its pending painting is done, row by row.
inline std::vector<COLORREF> Pixels(HWND hwnd) {
    UpdateWindow(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    HDC hdc = GetDC(hwnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) out.push_back(GetPixel(hdc, x, y));
    ReleaseDC(hwnd, hdc);
    return out;
}

// The labels, buttons and boxes of a dialog whose text, in the system font,
// does not fit the room its control gives it: one "text: W x H in w x h"
// each. A label wraps only where its text breaks the line itself.
inline std::vector<std::string> TextsThatDoNotFit(HWND dialog) {
    std::vector<std::string> cut;
    const layer::user::Window* d = layer::user::FindWindow(dialog);
    if (!d) return cut;
    for (HWND c : d->children) {
        const layer::user::Window* w = layer::user::FindWindow(c);
        if (!w || w->text.empty()) continue;
        DWORD kind = w->style & 0x0F;
        RECT r;
        GetClientRect(c, &r);
        int room = r.right, height = r.bottom;
        if (w->cls->name == "static") {
            if (kind == SS_ICON) continue;
        } else if (w->cls->name == "button") {
            if (kind == BS_GROUPBOX) room -= 10;               // the frame's inset and the gaps around the title
            else if (kind <= BS_DEFPUSHBUTTON) room -= 2;      // the frame; the bevel may be drawn over
            else room -= 16;                                   // the box and the gap after it
        } else {
            continue;
        }
        HDC hdc = GetDC(c);
        UINT noPrefix = w->cls->name == "static" && (w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        int width = 0, needed = 0;
        size_t start = 0;
        for (;;) {
            size_t end = w->text.find('\n', start);
            std::string line = w->text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            RECT m{0, 0, 0, 0};
            DrawText(hdc, line.c_str(), -1, &m, DT_SINGLELINE | DT_CALCRECT | noPrefix);
            width = std::max<int>(width, m.right - m.left);
            needed += m.bottom - m.top;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        ReleaseDC(c, hdc);
        if (width > room || needed > height)
            cut.push_back(w->text + ": " + std::to_string(width) + " x " + std::to_string(needed) + " in " +
                          std::to_string(room) + " x " + std::to_string(height));
    }
    return cut;
}

}  // namespace petal_test
