#include "platform/host/sdl_desktop_windows.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/host/sdl_window_surface.h"
#include "platform/host/sdl_x11.h"

namespace layer {

DesktopWindows::~DesktopWindows() {
    for (auto& [hwnd, window] : windows_) SDL_DestroyWindow(window);
}

void DesktopWindows::create(const DesktopWindow& window) {
    if (windows_.count(window.hwnd)) return;
    // The layer draws the frame and caption: the desktop adds none. A
    // drop-down list is a popup the desktop leaves alone, above the rest.
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (window.kind == DesktopWindow::Kind::Popup)
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else if (window.owner)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    const Rect r = scale_.toDisplay(window.rect);
    SDL_Window* w =
        SDL_CreateWindow(window.title.c_str(), r.left, r.top, std::max(1, r.width()), std::max(1, r.height()), flags);
    if (!w) {
        std::fprintf(stderr, "petal: cannot open a window: %s\n", SDL_GetError());
        return;
    }
    // An owned window stays above its owner, as the desktop keeps a transient.
    if (SDL_Window* owner = find(window.owner)) SDL_SetWindowModalFor(w, owner);
    windows_[window.hwnd] = w;
    if (window.kind == DesktopWindow::Kind::Popup) popups_.insert(window.hwnd);
    if (!display_)
        if (std::optional<XWindowOfSdl> x = XWindowOf(w)) display_ = x->display;
}

void DesktopWindows::destroy(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    SDL_DestroyWindow(it->second);
    windows_.erase(it);
    popups_.erase(hwnd);
    kept_.erase(hwnd);
}

void DesktopWindows::show(HWND hwnd, bool visible) {
    SDL_Window* w = find(hwnd);
    if (!w) return;
    // A popup shown leaves the keyboard where it is. Without a window
    // manager SDL gives every window it shows the keyboard, and the keyboard
    // would go nowhere when the popup goes: X maps a popup of ours itself.
    if (popups_.count(hwnd)) {
        if (std::optional<XWindowOfSdl> x = XWindowOf(w)) {
            if (visible)
                XMapRaised(x->display, x->window);
            else
                XUnmapWindow(x->display, x->window);
            XFlush(x->display);
            return;
        }
    }
    if (visible)
        SDL_ShowWindow(w);
    else
        SDL_HideWindow(w);
}

void DesktopWindows::move(HWND hwnd, const Rect& rect) {
    SDL_Window* w = find(hwnd);
    if (!w) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    const Rect r = scale_.toDisplay(rect);
    if (x != r.left || y != r.top) SDL_SetWindowPosition(w, r.left, r.top);
    const int newWidth = std::max(1, r.width());
    const int newHeight = std::max(1, r.height());
    if (width != newWidth || height != newHeight) SDL_SetWindowSize(w, newWidth, newHeight);
}

void DesktopWindows::setTitle(HWND hwnd, const std::string& title) {
    if (SDL_Window* w = find(hwnd)) SDL_SetWindowTitle(w, title.c_str());
}

void DesktopWindows::activate(HWND hwnd) {
    // A popup stays above the others by itself and never takes the keyboard.
    SDL_Window* w = find(hwnd);
    if (w && !popups_.count(hwnd) && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) SDL_RaiseWindow(w);
}

void DesktopWindows::present(HWND hwnd, const Surface& pixels, const Rect& dirty) {
    if (!find(hwnd)) return;
    Surface& kept = kept_[hwnd];
    Rect area = dirty.intersect(pixels.bounds());
    if (kept.width() != pixels.width() || kept.height() != pixels.height()) {
        kept = Surface::Unfilled(pixels.width(), pixels.height());
        area = pixels.bounds();
    }
    for (int y = area.top; y < area.bottom; ++y)
        std::copy(pixels.row(y) + area.left, pixels.row(y) + area.right, kept.row(y) + area.left);
    showKept(hwnd, area);
}

void DesktopWindows::showKept(HWND hwnd, Rect area) {
    SDL_Window* w = find(hwnd);
    auto kept = kept_.find(hwnd);
    if (!w || kept == kept_.end()) return;
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) return;
    // SDL makes the window's surface anew, empty, when it hears of a new
    // size, which may come after the window was drawn: the surface is
    // marked as ours once it holds all of the pixels.
    if (target->userdata != &kept->second) {
        target->userdata = &kept->second;
        area = kept->second.bounds();
    }
    ShowOnWindow(w, kept->second, {area}, scale_.factor());
}

HWND DesktopWindows::windowOf(uint32_t sdlWindowId) const {
    for (const auto& [hwnd, window] : windows_)
        if (SDL_GetWindowID(window) == sdlWindowId) return hwnd;
    return 0;
}

bool DesktopWindows::showAgain(HWND hwnd) {
    if (!find(hwnd)) return false;
    auto kept = kept_.find(hwnd);
    if (kept != kept_.end()) showKept(hwnd, kept->second.bounds());
    return true;
}

SDL_Window* DesktopWindows::find(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
}

}  // namespace layer
