// Child controls and client pixels, for the tests that run windows in the
// test's own process.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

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

}  // namespace petal_test
