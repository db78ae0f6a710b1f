// Windows as the platform's calls show them, for the tests that run windows
// in the test's own process: child controls, client pixels, texts, classes,
// the top-level windows and a window's children.
#pragma once

#include <algorithm>
#include <string>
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

// A memory DC holding a white bitmap of its own, to draw what a test
// expects to see with the platform's calls.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        original_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc_, &all, GetStockObject(WHITE_BRUSH));
    }
    ~Canvas() {
        SelectObject(dc_, original_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    RECT all() const { return RECT{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)}; }
    // The pixels of its top left width x height, row by row; all of it by default.
    std::vector<COLORREF> pixels(int width = -1, int height = -1) const {
        std::vector<COLORREF> out;
        for (int y = 0; y < (height < 0 ? height_ : height); ++y)
            for (int x = 0; x < (width < 0 ? width_ : width); ++x) out.push_back(GetPixel(dc_, x, y));
        return out;
    }

private:
    int width_, height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ original_ = 0;
};

inline std::string TextOf(HWND hwnd) {
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// The windows from first on, as GetWindow walks its siblings.
inline std::vector<HWND> FromOn(HWND first) {
    std::vector<HWND> out;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}
// The top-level windows, the one on top first.
inline std::vector<HWND> TopLevels() { return FromOn(GetWindow(GetDesktopWindow(), GW_CHILD)); }
// A window's children, in the order they were made: a dialog's in its template's.
inline std::vector<HWND> Children(HWND hwnd) { return FromOn(GetWindow(hwnd, GW_CHILD)); }

// What a message box says: the texts of its labels, run together.
inline std::string LabelTexts(HWND box) {
    std::string text;
    for (HWND c : Children(box))
        if (ClassOf(c) == "static") text += TextOf(c);
    return text;
}

// The labels, buttons and boxes of a dialog whose text, in the system font,
// does not fit the room its control gives it: one "text: W x H in w x h"
// each. A label wraps only where its text breaks the line itself (or, with
// labelsWrap, within its width as it is drawn); a push button's text stays
// inside its bevel and focus rectangle, a check box's beside its box and
// inside its focus rectangle; each row of a combo box fits the box's field.
inline std::vector<std::string> TextsThatDoNotFit(HWND dialog, bool labelsWrap = false) {
    std::vector<std::string> cut;
    for (HWND c : Children(dialog)) {
        DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
        DWORD kind = style & 0x0F;
        std::string cls = ClassOf(c);
        RECT r;
        GetClientRect(c, &r);
        int room = r.right, height = r.bottom;
        std::vector<std::string> texts{TextOf(c)};
        UINT format = DT_SINGLELINE | DT_CALCRECT;
        if (cls == "static") {
            if (kind == SS_ICON) continue;
            if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
            if (labelsWrap) format = (format & ~DT_SINGLELINE) | DT_WORDBREAK;
        } else if (cls == "button") {
            if (kind == BS_GROUPBOX)
                room -= 10;  // the frame's inset and the gaps around the title
            else if (kind <= BS_DEFPUSHBUTTON)
                room -= 2 + 8 + (kind == BS_DEFPUSHBUTTON ? 2 : 0);  // the frames; the bevel and the focus rectangle
            else
                room -= 16 + 1;  // the box and the gap after it; the focus rectangle's right edge
        } else if (cls == "combobox") {
            room -= 17 + 6;  // the button; the field's edges and margins
            texts.clear();
            for (LRESULT i = 0, n = SendMessage(c, CB_GETCOUNT, 0, 0); i < n; ++i) {
                LRESULT length = SendMessage(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
                std::string row(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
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
