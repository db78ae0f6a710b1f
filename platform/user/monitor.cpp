// The monitors the screen is made of, as the host reports them, and the
// calls that tell a program of them.
#include "platform/user/monitor.h"

#include "platform/gdi/objects.h"
#include "platform/user/window_manager.h"

using layer::Rect;
using layer::gdi::FromRECT;
using layer::gdi::ToRECT;

namespace {

// Equal rectangles count as inside each other, so Monitors() has to break that tie itself.
bool Inside(const Rect& inner, const Rect& outer) { return outer.intersect(inner) == inner; }

// How far the point lies outside the rectangle, squared; 0 inside.
long DistanceSquared(const Rect& r, int x, int y) {
    // The right and bottom edges are exclusive, so the last column inside is right - 1: for a
    // rectangle from 0 to 640, x = 639 gives 0 and x = 640 gives 1.
    long dx = x < r.left ? r.left - x : (x >= r.right ? x - (r.right - 1) : 0);
    long dy = y < r.top ? r.top - y : (y >= r.bottom ? y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

// A handle is the place in the list plus one, which keeps 0 free to mean no monitor;
// GetMonitorInfo takes the one off again. The list is built anew on each call, so a handle stands
// for a place in it, not for a fixed rectangle.
HMONITOR HandleOf(size_t index) { return static_cast<HMONITOR>(index + 1); }

// The handle that flags give when no monitor holds the point or window.
HMONITOR Fallback(const std::vector<Rect>& monitors, int x, int y, DWORD flags) {
    if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
    if (flags != MONITOR_DEFAULTTONEAREST) return 0;
    size_t nearest = 0;
    // The comparison is strict, so of two monitors equally far away the earlier one is kept.
    for (size_t i = 1; i < monitors.size(); ++i)
        if (DistanceSquared(monitors[i], x, y) < DistanceSquared(monitors[nearest], x, y)) nearest = i;
    return HandleOf(nearest);
}

}  // namespace

namespace layer::user {

std::vector<Rect> Monitors() {
    Host& host = WindowManager::current().host();
    const Rect screen{0, 0, host.screenWidth(), host.screenHeight()};
    std::vector<Rect> reported;
    for (const Rect& m : host.monitors()) {
        const Rect r = m.intersect(screen);
        if (!r.empty()) reported.push_back(r);
    }
    // A monitor inside another shows a part of what that one shows, as a
    // mirrored display does: the larger one is the monitor. Of two alike,
    // the first.
    std::vector<Rect> monitors;
    for (size_t i = 0; i < reported.size(); ++i) {
        bool shown = true;
        // The j < i test decides between equal rectangles: of two alike at 0 and 1, only the one
        // at 1 is dropped. Without it each would drop the other and neither would be left.
        for (size_t j = 0; j < reported.size() && shown; ++j)
            if (j != i && Inside(reported[i], reported[j]) && (reported[i] != reported[j] || j < i)) shown = false;
        if (shown) monitors.push_back(reported[i]);
    }
    // Fallback takes the first entry without looking, so the list must not be empty.
    if (monitors.empty()) monitors.push_back(screen);
    return monitors;
}

std::optional<size_t> MonitorHolding(const Rect& r) {
    const std::vector<Rect> monitors = Monitors();
    long most = 0;
    std::optional<size_t> holder;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const Rect part = monitors[i].intersect(r);
        const long area = part.empty() ? 0 : static_cast<long>(part.width()) * part.height();
        // An area of 0 never beats the starting value, so a rectangle that lies on no monitor
        // leaves the holder empty. Equal shares go to the earlier monitor.
        if (area > most) {
            most = area;
            holder = i;
        }
    }
    return holder;
}

Rect MonitorArea(HWND near) {
    HMONITOR monitor = 0;
    if (near && IsWindow(near)) {
        monitor = MonitorFromWindow(near, MONITOR_DEFAULTTONEAREST);
    } else {
        POINT pointer;
        GetCursorPos(&pointer);
        monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfo(monitor, &info);
    return FromRECT(info.rcMonitor);
}

}  // namespace layer::user

using layer::user::Monitors;

BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    layer::user::WindowManager& wm = layer::user::WindowManager::current();
    // A window's DC sees the monitors' parts of its client area, from its own origin.
    Rect client;
    if (hdc) {
        layer::user::Window* w = wm.find(wm.windowOfDC(hdc));
        if (!w) return FALSE;
        client = wm.clientInScreen(*w);
    }
    const std::vector<Rect> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        // With a client area from x = 600 to 700 over monitors that meet at 640, the first gives 0
        // to 40 and the second 40 to 100.
        Rect r = hdc ? monitors[i].intersect(client).offset(-client.left, -client.top) : monitors[i];
        // The clip is applied after the move, so it is read in client coordinates when there is a
        // DC and in screen coordinates otherwise.
        if (clip) r = r.intersect(FromRECT(*clip));
        if (r.empty()) continue;
        RECT rect = ToRECT(r);
        // A callback that returns zero stops the walk, yet the call still returns TRUE.
        if (!proc(HandleOf(i), hdc, &rect, data)) break;
    }
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const std::vector<Rect> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].contains(point.x, point.y)) return HandleOf(i);
    return Fallback(monitors, point.x, point.y, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    if (!IsWindow(hwnd)) return 0;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    const Rect window = FromRECT(rect);
    if (const std::optional<size_t> holder = layer::user::MonitorHolding(window)) return HandleOf(*holder);
    // A window that lies on no monitor is judged by its centre, and the flags decide whether it
    // gets a monitor at all.
    return Fallback(Monitors(), (window.left + window.right) / 2, (window.top + window.bottom) / 2, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (!info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    const std::vector<Rect> monitors = Monitors();
    // The handle is checked against the monitors as they are now, so one from a longer list is
    // refused.
    if (monitor == 0 || monitor > monitors.size()) return FALSE;
    info->rcMonitor = ToRECT(monitors[monitor - 1]);
    info->rcWork = info->rcMonitor;
    info->dwFlags = monitor == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
