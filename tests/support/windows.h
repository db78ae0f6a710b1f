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
// each. A label wraps only where its text breaks the line itself (or, with
// labelsWrap, within its width as it is drawn); a push
// button's text stays inside its bevel and focus rectangle, a check box's
// beside its box and inside its focus rectangle; each row of a combo box
// fits the box's field.
inline std::vector<std::string> TextsThatDoNotFit(HWND dialog, bool labelsWrap = false) {
    std::vector<std::string> cut;
    const layer::user::Window* d = layer::user::FindWindow(dialog);
    if (!d) return cut;
    for (HWND c : d->children) {
        const layer::user::Window* w = layer::user::FindWindow(c);
        if (!w) continue;
        DWORD kind = w->style & 0x0F;
        RECT r;
        GetClientRect(c, &r);
        int room = r.right, height = r.bottom;
        std::vector<std::string> texts{w->text};
        UINT format = DT_SINGLELINE | DT_CALCRECT;
        if (w->cls->name == "static") {
            if (kind == SS_ICON) continue;
            if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
            if (labelsWrap) format = (format & ~DT_SINGLELINE) | DT_WORDBREAK;
        } else if (w->cls->name == "button") {
            if (kind == BS_GROUPBOX)
                room -= 10;  // the frame's inset and the gaps around the title
            else if (kind <= BS_DEFPUSHBUTTON)
                room -= 2 + 8 + (kind == BS_DEFPUSHBUTTON ? 2 : 0);  // the frames; the bevel and the focus rectangle
            else
                room -= 16 + 1;  // the box and the gap after it; the focus rectangle's right edge
        } else if (w->cls->name == "combobox") {
            room -= 17 + 6;  // the button; the field's edges and margins
            texts.clear();
            for (LRESULT i = 0, n = SendMessage(c, CB_GETCOUNT, 0, 0); i < n; ++i) {
                std::string row(static_cast<size_t>(std::max<LRESULT>(
                                    SendMessage(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0), 0)) + 1,
                                '\0');
                SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
                texts.push_back(row.c_str());
            }
            format |= DT_NOPREFIX;
        } else {
            continue;
        }
        HDC hdc = GetDC(c);
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            int width = 0, needed = 0;
            size_t start = 0;
            for (;;) {
                size_t end = text.find('\n', start);
                std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                RECT m{0, 0, static_cast<int16_t>(room), 0};
                DrawText(hdc, line.c_str(), -1, &m, format);
                width = std::max<int>(width, m.right - m.left);
                needed += m.bottom - m.top;
                if (end == std::string::npos) break;
                start = end + 1;
            }
            if (width > room || needed > height)
                cut.push_back(text + ": " + std::to_string(width) + " x " + std::to_string(needed) + " in " +
                              std::to_string(room) + " x " + std::to_string(height));
        }
        ReleaseDC(c, hdc);
    }
    return cut;
}

}  // namespace petal_test
