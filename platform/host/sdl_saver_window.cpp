#include "platform/host/sdl_saver_window.h"

#include <SDL.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

#include "platform/host/sdl_keyboard_grab.h"
#include "platform/host/sdl_shared_strip.h"
#include "platform/host/sdl_window_surface.h"
#include "platform/host/sdl_x11.h"

namespace layer {

namespace {

// The visual of a window that takes the program's pixels as they are: 24
// bits of colour, each pixel held in 32; null for any other. SDL gives a
// window of direct colour the identity ramp, as its own surface needs.
Visual* OurPixelsVisual(Display* display, ::Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.depth != 24 || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 ||
        a.visual->green_mask != 0x00FF00 || a.visual->blue_mask != 0x0000FF)
        return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool fits = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == 24) fits = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return fits ? a.visual : nullptr;
}

}  // namespace

SaverWindow::SaverWindow(SDL_Window* window, bool foreign) : window_(window), foreign_(foreign) {
    if (std::optional<XWindowOfSdl> x = XWindowOf(window)) {
        display_ = x->display;
        xwindow_ = x->window;
    }
}

SaverWindow::~SaverWindow() {
    // Taken off the screen first: SDL leaves full screen before it destroys
    // a window, and a mapped window waits a tenth of a second for a window
    // manager's answer that may never come.
    if (display_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
        XUnmapWindow(display_, xwindow_);
        XSync(display_, False);
    }
    strip_.reset();
    shared_.reset();
    if (gc_) XFreeGC(display_, gc_);
    SDL_DestroyWindow(window_);
}

bool SaverWindow::connect(int width, int height, std::string* error) {
    // The X server takes the pixels straight from the layer's surfaces;
    // otherwise they go through the window's own surface. No renderer is
    // needed for a picture that changes a few times a minute.
    Visual* visual = display_ && !foreign_ ? OurPixelsVisual(display_, xwindow_) : nullptr;
    if (visual) {
        gc_ = XCreateGC(display_, xwindow_, 0, nullptr);
        // Neither takes memory before it is written.
        shared_ = SharedStrip::Open(display_, visual, width, height);
        const int rows = std::max(1, static_cast<int>(SharedStrip::kStripBytes / (static_cast<size_t>(width) * 4)));
        strip_ = SharedStrip::Open(display_, visual, width, rows);
        return true;
    }
    if (SDL_GetWindowSurface(window_)) return true;
    *error = SDL_GetError();
    return false;
}

void SaverWindow::holdKeyboard() {
    if (!display_) return;
    grab_ = std::make_unique<KeyboardGrab>(display_, xwindow_);
    grab_->hold();
}

uint32_t* SaverWindow::screenMemory() const { return shared_ ? shared_->pixels() : nullptr; }

void SaverWindow::present(const Surface& pixels, const std::vector<Rect>& changed) {
    if (changed.empty()) return;
    if (shared_ && pixels.data() == shared_->pixels()) {
        shared_->show(xwindow_, gc_, changed);
        return;
    }
    if (strip_) {
        strip_->put(xwindow_, gc_, pixels, changed);
        return;
    }
    if (gc_) {
        putThroughConnection(pixels, changed);
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    // A window that changed its size after the start (an XScreenSaver
    // daemon's) shows the whole screen scaled to it.
    if (target->w != pixels.width() || target->h != pixels.height())
        ShowScaledOnWindow(window_, pixels);
    else
        ShowOnWindow(window_, pixels, changed);
}

void SaverWindow::putThroughConnection(const Surface& pixels, const std::vector<Rect>& changed) {
    // The X server takes the pixels as they are.
    XImage image{};
    image.width = pixels.width();
    image.height = pixels.height();
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels.data()));
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = pixels.width() * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (!XInitImage(&image)) return;
    for (const Rect& c : changed) {
        const Rect r = c.intersect(pixels.bounds());
        if (!r.empty()) XPutImage(display_, xwindow_, gc_, &image, r.left, r.top, r.left, r.top, r.width(), r.height());
    }
    XFlush(display_);
}

}  // namespace layer
