// Configuration mode's windows: each top-level window of the program is a
// borderless desktop window of its own at its place, framed and captioned
// by the layer. A drop-down list is a popup the desktop leaves alone. On a
// display of small pixels every window is drawn at a multiple of its size,
// pixel for pixel; the places here are the layer's, the scale maps them.
// Each window keeps the pixels it was last given, so that what SDL or the X
// server lost of them is shown again whole: the image of a window drawn
// before it was mapped, or SDL's surface of a window whose new size SDL
// heard of late.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/gdi/surface.h"
#include "platform/host/host.h"
#include "platform/host/sdl_display.h"

struct SDL_Window;

namespace layer {

class DesktopWindows {
public:
    explicit DesktopWindows(Scale scale) : scale_(scale) {}
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    // As the host's calls of the same names.
    void create(const DesktopWindow& window);
    void destroy(HWND hwnd);
    void show(HWND hwnd, bool visible);
    void move(HWND hwnd, const Rect& rect);
    void setTitle(HWND hwnd, const std::string& title);
    void activate(HWND hwnd);
    void present(HWND hwnd, const Surface& pixels, const Rect& dirty);

    // The program's window an SDL window shows; 0 for none of ours.
    HWND windowOf(uint32_t sdlWindowId) const;
    // Shows the window again as it last was; false for no window of ours.
    bool showAgain(HWND hwnd);
    // The X connection, once a window is on one.
    Display* display() const { return display_; }
    const Scale& scale() const { return scale_; }

private:
    SDL_Window* find(HWND hwnd) const;
    // Shows that part of the window's kept pixels, or all of them where
    // SDL's surface of the window is new.
    void showKept(HWND hwnd, Rect area);

    Scale scale_;
    std::map<HWND, SDL_Window*> windows_;
    std::map<HWND, Surface> kept_;  // each window's pixels as last given
    std::set<HWND> popups_;         // those of them the desktop leaves alone
    Display* display_ = nullptr;
};

}  // namespace layer
