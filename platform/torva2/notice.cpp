/*
 * Paints a framed message box straight onto a window, outside its paint handling, and keeps it
 * there by redrawing. The Engine functions at the end forward to the attached Library's Notice and
 * trace the call. show() sets the code, window, text and seed, clears the client area and centres
 * the box; tick() then draws from that state and now and then moves the box. The box keeps the
 * size measured in show(), so a new text needs a new show().
 */
#include "platform/torva2/notice.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/library.h"
#include "platform/torva2/trace.h"
#include "platform/user/user.h"

namespace layer::torva2 {

namespace {

constexpr int kPadding = 16;                          // between the frame and the text
constexpr int kFrameGap = 3;                          // between the two lines of the frame
constexpr COLORREF kNoticeText = RGB(255, 255, 255);  // as the frame, on the black box

// A negative width or height can result when the box is smaller than twice the inset; nothing here
// clamps it.
RECT Inset(RECT r, int by) {
    return RECT{static_cast<int16_t>(r.left + by), static_cast<int16_t>(r.top + by), static_cast<int16_t>(r.right - by),
                static_cast<int16_t>(r.bottom - by)};
}

// Where a notice keeps to: the window's part of the monitor that shows most
// of it, in client coordinates, so that it never stands across two monitors.
RECT NoticeArea(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Without monitor data the whole client area serves.
    if (!GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return client;
    POINT topLeft{monitor.rcMonitor.left, monitor.rcMonitor.top};
    POINT bottomRight{monitor.rcMonitor.right, monitor.rcMonitor.bottom};
    ScreenToClient(hwnd, &topLeft);
    ScreenToClient(hwnd, &bottomRight);
    return RECT{std::max(client.left, topLeft.x), std::max(client.top, topLeft.y),
                std::min(client.right, bottomRight.x), std::min(client.bottom, bottomRight.y)};
}

}  // namespace

std::string NoticeMessage(WORD code) {
    switch (code) {
        case kNoticePictureNotLoaded: return "画像ファイルを読み込めません。\nしばらくすると次の画像を表示します。";
        case kNoticeOutOfGdiMemory:
            return "グラフィックス用のメモリが足りません。\nほかのアプリケーションを終了してください。";
        case kNoticeEmptyList: return "表示する画像が登録されていません。\n設定画面で画像を追加してください。";
        case kNoticeNoSystemFont: return "システム フォントを読み込めません。";
        default: {
            char text[64];
            wsprintf(text, "エラーが発生しました (番号 %u)。", code);
            return text;
        }
    }
}

void Notice::show(HWND hwnd, WORD code) {
    // The state is set before UpdateWindow, which can run the window's paint handler at once, so
    // code() already answers for this notice there.
    code_ = code;
    hwnd_ = hwnd;
    message_ = NoticeMessage(code);
    ticks_ = 0;
    seed_ = code;
    // A repaint still due would wipe the notice as soon as it is drawn.
    UpdateWindow(hwnd);
    HDC hdc = GetDC(hwnd);
    if (!hdc) return;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, GetStockObject(BLACK_BRUSH));
    RECT text{0, 0, 0, 0};
    // DT_CALCRECT only measures: from an empty rectangle at 0, 0, right and bottom become the
    // text's size. Neither this nor draw() selects a font, so both must stay alike for the box to
    // fit.
    DrawText(hdc, message_.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX);
    ReleaseDC(hwnd, hdc);
    // The first place is the centre; the later ones follow the sequence.
    int width = text.right + 2 * kPadding;
    int height = text.bottom + 2 * kPadding;
    const RECT area = NoticeArea(hwnd);
    // In an area 800 wide, a text of 300 makes a box of 332 and an offset of 234. A box larger
    // than the area starts at its left or top edge.
    int x = area.left + std::max(0, (area.right - area.left - width) / 2);
    int y = area.top + std::max(0, (area.bottom - area.top - height) / 2);
    box_ = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                static_cast<int16_t>(y + height)};
    draw();
}

void Notice::tick(HWND hwnd) {
    if (!code() || hwnd != hwnd_) return;
    // Ticks count from show(), so the box moves at ticks 50, 100 and so on. The old place is
    // blackened while box_ still holds it.
    if (++ticks_ % kNoticeMoveTicks == 0) {
        erase();
        box_ = nextPlace(box_.right - box_.left, box_.bottom - box_.top);
    }
    draw();
}

// Before the first show() the window is 0, which is no window, so this gives 0 and tick() does
// nothing.
WORD Notice::code() const { return IsWindow(hwnd_) ? code_ : 0; }

void Notice::draw() const {
    HDC hdc = GetDC(hwnd_);
    if (!hdc) return;
    HBRUSH white = GetStockObject(WHITE_BRUSH);
    // The black fill comes first, covering the previous drawing or whatever was painted over it.
    FillRect(hdc, &box_, GetStockObject(BLACK_BRUSH));
    FrameRect(hdc, &box_, white);
    RECT inner = Inset(box_, kFrameGap);
    FrameRect(hdc, &inner, white);
    SetTextColor(hdc, kNoticeText);
    SetBkMode(hdc, TRANSPARENT);
    RECT text = Inset(box_, kPadding);
    DrawText(hdc, message_.c_str(), -1, &text, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
    ReleaseDC(hwnd_, hdc);
}

void Notice::erase() const {
    HDC hdc = GetDC(hwnd_);
    if (!hdc) return;
    FillRect(hdc, &box_, GetStockObject(BLACK_BRUSH));
    ReleaseDC(hwnd_, hdc);
}

RECT Notice::nextPlace(int width, int height) {
    const RECT area = NoticeArea(hwnd_);
    int spanX = std::max(0, area.right - area.left - width);
    int spanY = std::max(0, area.bottom - area.top - height);
    // The + 1 lets the box touch the far edge and avoids a modulo by zero when the span is 0. x
    // takes its number before y, which keeps the sequence repeatable.
    int x = area.left + static_cast<int>(nextRandom() % static_cast<uint32_t>(spanX + 1));
    int y = area.top + static_cast<int>(nextRandom() % static_cast<uint32_t>(spanY + 1));
    return RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                static_cast<int16_t>(y + height)};
}

// A linear congruential sequence; the high bits are the better ones.
uint32_t Notice::nextRandom() {
    // Unsigned overflow wraps, as the sequence needs. Seed 1030 first gives 9183; with a spanX of
    // 500 the offset is 9183 % 501 = 165.
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) & 0x7FFF;
}

}  // namespace layer::torva2

using layer::torva2::Library;
using layer::torva2::TraceCall;

// Only reports the code, 0 when the system font is available; showing a notice for it is left to
// the caller.
WORD EngineStartup(HWND hwnd) {
    WORD code = layer::gdi::SystemFontAvailable() ? 0 : layer::torva2::kNoticeNoSystemFont;
    TraceCall("EngineStartup", std::to_string(hwnd) + " -> " + std::to_string(code));
    return code;
}

void EngineShowNotice(HWND hwnd, WORD code) {
    if (Library* library = Library::Attached()) library->notice().show(hwnd, code);
    TraceCall("EngineShowNotice", std::to_string(hwnd) + ' ' + std::to_string(code));
}

void EngineNoticeTick(HWND hwnd) {
    if (Library* library = Library::Attached()) library->notice().tick(hwnd);
    TraceCall("EngineNoticeTick", std::to_string(hwnd));
}

WORD EngineNoticeCode() {
    Library* library = Library::Attached();
    WORD code = library ? library->notice().code() : 0;
    TraceCall("EngineNoticeCode", "-> " + std::to_string(code));
    return code;
}
