// The edit control: one line of Shift-JIS text with a caret and a selection.
// Typed text arrives as WM_CHAR bytes, lead byte first; a double-byte
// character is never split, by typing, deleting, moving or the text limit.
// ES_PASSWORD shows one '*' for each character.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/style.h"

namespace layer::user {

namespace {

constexpr char kMask = '*';
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0xFFFF;
constexpr int kMargin = 2;  // pixels between the border and the text

struct EditData : ControlData {
    size_t limit = kDefaultLimit;  // bytes
    size_t anchor = 0;             // where the selection started
    size_t caret = 0;              // the selection's moving end
    int scroll = 0;                // pixels of the line left of the visible part
    int pendingLead = -1;          // a lead byte waiting for its trail byte
    bool focused = false;
    bool tracking = false;  // the mouse is selecting
};

EditData& DataOf(Window& w) {
    if (!w.control) w.control = std::make_unique<EditData>();
    return static_cast<EditData&>(*w.control);
}

bool IsPassword(const Window& w) { return w.style & ES_PASSWORD; }

// Every character boundary of the text, 0 and the end included.
std::vector<size_t> Boundaries(const std::string& text) {
    std::vector<size_t> at{0};
    for (size_t pos = 0; pos < text.size();) {
        pos += text::CharLength(text, pos);
        at.push_back(pos);
    }
    return at;
}

// The boundary at or before pos.
size_t SnapToChar(const std::string& text, size_t pos) {
    size_t at = 0;
    while (at < text.size()) {
        size_t next = at + text::CharLength(text, at);
        if (next > pos) break;
        at = next;
    }
    return at;
}

size_t NextChar(const std::string& text, size_t pos) {
    return pos < text.size() ? pos + text::CharLength(text, pos) : pos;
}

size_t PrevChar(const std::string& text, size_t pos) {
    size_t at = 0;
    for (size_t next = 0; next < pos; next += text::CharLength(text, next)) at = next;
    return at;
}

// The line as it appears, and where each character boundary of the text
// falls on it, in pixels from its start.
struct Line {
    std::string shown;  // the text, or its mask: one byte for each character
    bool masked = false;
    std::vector<size_t> bounds;  // byte positions in the text
    std::vector<int> x;          // the same boundaries on screen
    int height = 16;

    size_t boundIndex(size_t pos) const {
        return static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), pos) - bounds.begin());
    }
    int xOf(size_t pos) const { return x[std::min(boundIndex(pos), x.size() - 1)]; }
    size_t shownIndex(size_t pos) const { return masked ? boundIndex(pos) : pos; }
    // The boundary nearest to pixel px of the line.
    size_t hit(int px) const {
        size_t best = 0;
        for (size_t i = 1; i < x.size(); ++i)
            if (std::abs(x[i] - px) < std::abs(x[best] - px)) best = i;
        return bounds[best];
    }
};

Line Measure(Window& w, HDC hdc) {
    Line line;
    line.bounds = Boundaries(w.text);
    line.masked = IsPassword(w);
    line.shown = line.masked ? std::string(line.bounds.size() - 1, kMask) : w.text;
    TEXTMETRIC tm{};
    if (GetTextMetrics(hdc, &tm)) line.height = tm.tmHeight;
    line.x.push_back(0);
    int at = 0;
    for (size_t i = 0; i + 1 < line.bounds.size(); ++i) {
        size_t from = line.shownIndex(line.bounds[i]);
        size_t to = line.shownIndex(line.bounds[i + 1]);
        at += LOWORD(GetTextExtent(hdc, line.shown.data() + from, static_cast<int>(to - from)));
        line.x.push_back(at);
    }
    return line;
}

// Measures the line with a DC of the control, released again.
Line Measure(Window& w) {
    HDC hdc = GetDC(w.handle);
    if (!hdc) {
        Line empty;
        empty.bounds = {0};
        empty.x = {0};
        return empty;
    }
    Line line = Measure(w, hdc);
    ReleaseDC(w.handle, hdc);
    return line;
}

int VisibleWidth(Window& w) {
    RECT r;
    GetClientRect(w.handle, &r);
    return std::max(1, r.right - r.left - 2 * kMargin);
}

// Scrolls as little as needed for the caret to stay in view, and no further
// than the end of the line needs.
void KeepCaretVisible(Window& w) {
    EditData& d = DataOf(w);
    Line line = Measure(w);
    int visible = VisibleWidth(w);
    int caret = line.xOf(d.caret);
    if (caret < d.scroll) d.scroll = caret;
    if (caret > d.scroll + visible - 1) d.scroll = caret - visible + 1;
    d.scroll = std::clamp(d.scroll, 0, std::max(0, line.x.back() - visible + 1));
}

void Redraw(Window& w) { InvalidateRect(w.handle, nullptr, FALSE); }

void Notify(HWND hwnd, WORD code) {
    Window* w = FindWindow(hwnd);
    if (w && w->isChild()) SendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(hwnd, code));
}

std::pair<size_t, size_t> Selection(const EditData& d) { return std::minmax(d.anchor, d.caret); }

// Replaces the selection with bytes, unless the text would outgrow its limit.
void ReplaceSelection(Window& w, std::string_view bytes) {
    EditData& d = DataOf(w);
    auto [start, end] = Selection(d);
    if (bytes.empty() && start == end) return;
    // Only growing text is held to the limit: WM_SETTEXT may have set more.
    if (!bytes.empty() && w.text.size() - (end - start) + bytes.size() > d.limit) {
        MessageBeep(0);
        return;
    }
    w.text.replace(start, end - start, bytes);
    d.anchor = d.caret = start + bytes.size();
    KeepCaretVisible(w);
    Redraw(w);
    Notify(w.handle, EN_CHANGE);
}

void TypeByte(Window& w, BYTE c) {
    EditData& d = DataOf(w);
    if (d.pendingLead >= 0) {
        char pair[2] = {static_cast<char>(d.pendingLead), static_cast<char>(c)};
        d.pendingLead = -1;
        if (cp932::IsTrailByte(c)) {
            ReplaceSelection(w, std::string_view(pair, 2));
            return;
        }
        // A lead byte without its trail byte is dropped; this byte counts on its own.
    }
    if (c == '\b') {
        auto [start, end] = Selection(d);
        if (start == end) d.anchor = PrevChar(w.text, d.caret);
        ReplaceSelection(w, {});
        return;
    }
    if (c < 0x20 || c == 0x7F) return;  // Tab, Enter, Escape and the other control characters
    if (IsDBCSLeadByte(c)) {
        d.pendingLead = c;
        return;
    }
    char one = static_cast<char>(c);
    ReplaceSelection(w, std::string_view(&one, 1));
}

void MoveCaret(Window& w, size_t to, bool extend) {
    EditData& d = DataOf(w);
    d.caret = to;
    if (!extend) d.anchor = to;
    KeepCaretVisible(w);
    Redraw(w);
}

bool KeyDown(Window& w, WPARAM vk) {
    EditData& d = DataOf(w);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    auto [start, end] = Selection(d);
    switch (vk) {
        case VK_LEFT: MoveCaret(w, shift || start == end ? PrevChar(w.text, d.caret) : start, shift); return true;
        case VK_RIGHT: MoveCaret(w, shift || start == end ? NextChar(w.text, d.caret) : end, shift); return true;
        case VK_HOME: MoveCaret(w, 0, shift); return true;
        case VK_END: MoveCaret(w, w.text.size(), shift); return true;
        case VK_DELETE:
            if (start == end) d.caret = NextChar(w.text, d.caret);
            ReplaceSelection(w, {});
            return true;
        default: return false;
    }
}

size_t HitTest(Window& w, LPARAM lParam) {
    int x = static_cast<int16_t>(LOWORD(lParam));
    return Measure(w).hit(x - kMargin + DataOf(w).scroll);
}

void SetSelection(Window& w, WORD start, WORD end, bool scroll) {
    EditData& d = DataOf(w);
    if (start == 0xFFFF) {
        d.anchor = d.caret;  // no selection, the caret where it was
    } else {
        d.anchor = SnapToChar(w.text, std::min<size_t>(start, w.text.size()));
        d.caret = SnapToChar(w.text, std::min<size_t>(end, w.text.size()));
    }
    if (scroll) KeepCaretVisible(w);
    Redraw(w);
}

// One stretch of the line, with its own colours.
void DrawPart(HDC hdc, const Line& line, size_t from, size_t to, int left, int top, const RECT& clip, COLORREF text,
              COLORREF back) {
    if (from >= to) return;
    size_t a = line.shownIndex(from);
    size_t b = line.shownIndex(to);
    RECT box{static_cast<int16_t>(std::max<int>(clip.left, left + line.xOf(from))), clip.top,
             static_cast<int16_t>(std::min<int>(clip.right, left + line.xOf(to))), clip.bottom};
    if (box.left >= box.right) return;
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    SetBkMode(hdc, OPAQUE);
    ExtTextOut(hdc, left + line.xOf(from), top, ETO_OPAQUE | ETO_CLIPPED, &box, line.shown.data() + a,
               static_cast<UINT>(b - a), nullptr);
}

void Paint(Window& w) {
    PaintScope paint(w.handle);
    if (!paint) return;
    HDC hdc = paint.dc();
    EditData& d = DataOf(w);
    RECT r = paint.client();
    FillSolid(hdc, r, kFace);
    Line line = Measure(w, hdc);
    bool enabled = !(w.style & WS_DISABLED);
    int left = kMargin - d.scroll;
    int top = std::max(0, (r.bottom - r.top - line.height) / 2);
    RECT clip{static_cast<int16_t>(r.left + 1), r.top, static_cast<int16_t>(r.right - 1), r.bottom};
    COLORREF text = enabled ? kText : kGreyText;
    auto [start, end] = d.focused ? Selection(d) : std::pair<size_t, size_t>{0, 0};
    DrawPart(hdc, line, 0, start, left, top, clip, text, kFace);
    DrawPart(hdc, line, start, end, left, top, clip, kSelectedText, kSelection);
    DrawPart(hdc, line, end, w.text.size(), left, top, clip, text, kFace);
    if (d.focused) {
        int x = left + line.xOf(d.caret);
        if (x >= clip.left && x < clip.right)
            FillSolid(hdc,
                      RECT{static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x + 1),
                           static_cast<int16_t>(top + line.height)},
                      kText);
    }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    EditData& d = DataOf(*w);
    switch (message) {
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        case WM_PAINT: Paint(*w); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: Redraw(*w); return 0;
        case WM_SETFOCUS:
            d.focused = true;
            KeepCaretVisible(*w);
            Redraw(*w);
            Notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            d.focused = false;
            d.pendingLead = -1;
            if (d.tracking) {
                d.tracking = false;
                ReleaseCapture();
            }
            Redraw(*w);
            Notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_SETTEXT:
            DefWindowProc(hwnd, message, wParam, lParam);
            d.anchor = d.caret = 0;
            d.scroll = 0;
            d.pendingLead = -1;
            Redraw(*w);
            Notify(hwnd, EN_CHANGE);
            return TRUE;
        case WM_CHAR: TypeByte(*w, static_cast<BYTE>(wParam)); return 0;
        case WM_KEYDOWN:
            if (KeyDown(*w, wParam)) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!d.focused) SetFocus(hwnd);
            if (!(w = FindWindow(hwnd))) return 0;
            MoveCaret(*w, HitTest(*w, lParam), GetKeyState(VK_SHIFT) < 0);
            DataOf(*w).tracking = true;
            SetCapture(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (d.tracking) MoveCaret(*w, HitTest(*w, lParam), true);
            return 0;
        case WM_LBUTTONUP:
            if (d.tracking) {
                d.tracking = false;
                ReleaseCapture();
            }
            return 0;
        case EM_LIMITTEXT: d.limit = wParam ? wParam : kLargestLimit; return 0;
        case EM_GETSEL: {
            auto [start, end] = Selection(d);
            return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        case EM_SETSEL: SetSelection(*w, LOWORD(lParam), HIWORD(lParam), wParam == 0); return TRUE;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace layer::user
