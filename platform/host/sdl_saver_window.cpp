#include "platform/host/sdl_saver_window.h"

#include <SDL.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "platform/host/sdl_events.h"
#include "platform/host/sdl_input_grab.h"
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

SDL_Window* SaverWindow::MakeCovering(int x, int y, int width, int height) {
    // On X one the window manager leaves alone: it would frame it, iconify
    // it and stack others over it. SDL makes it so as it makes the window.
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    SDL_Window* window = SDL_CreateWindow("petal", x, y, width, height,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    return window;
}

SaverWindow::SaverWindow(SDL_Window* window, bool foreign) : window_(window), foreign_(foreign) { takeXWindow(); }

void SaverWindow::takeXWindow() {
    if (std::optional<XWindowOfSdl> x = XWindowOf(window_)) {
        display_ = x->display;
        xwindow_ = x->window;
    }
}

SaverWindow::~SaverWindow() {
    strip_.reset();
    shared_.reset();
    if (gc_) XFreeGC(display_, gc_);
    letGo();
}

void SaverWindow::letGo() {
    // SDL hides a window before it destroys it and waits for the server to
    // tell of the unmapping, which of a window gone already it never does:
    // the news it waits for is put first in the queue.
    if (destroyed_) {
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = display_;
        unmapped.xunmap.event = xwindow_;
        unmapped.xunmap.window = xwindow_;
        XPutBackEvent(display_, &unmapped);
    }
    SDL_DestroyWindow(window_);
}

bool SaverWindow::connect(int width, int height, std::string* error) {
    // The X server takes the pixels straight from the layer's surfaces;
    // otherwise they go through the window's own surface. No renderer is
    // needed for a picture that changes a few times a minute.
    visual_ = display_ && !foreign_ ? OurPixelsVisual(display_, xwindow_) : nullptr;
    width_ = width;
    height_ = height;
    if (visual_) {
        gc_ = XCreateGC(display_, xwindow_, 0, nullptr);
        shareMemory();
        return true;
    }
    if (SDL_GetWindowSurface(window_)) return true;
    *error = SDL_GetError();
    return false;
}

void SaverWindow::shareMemory() {
    // Neither takes memory before it is written.
    shared_ = SharedStrip::Open(display_, visual_, width_, height_);
    const int rows = std::max(1, static_cast<int>(SharedStrip::kStripBytes / (static_cast<size_t>(width_) * 4)));
    strip_ = SharedStrip::Open(display_, visual_, width_, rows);
}

void SaverWindow::cover() {
    if (!display_ || foreign_) return;
    // Requests on the window fail from the moment another client destroys it.
    ForgiveErrorsAbout(xwindow_);
    // Told when another window comes over it; of its leaving the screen and
    // its end SDL hears already.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, xwindow_, &attributes))
        XSelectInput(display_, xwindow_, attributes.your_event_mask | VisibilityChangeMask);
    // And when the screen takes a new size.
    const ::Window root = DefaultRootWindow(display_);
    if (XGetWindowAttributes(display_, root, &attributes))
        XSelectInput(display_, root, attributes.your_event_mask | StructureNotifyMask);
    SDL_ShowWindow(window_);
    mapped_ = true;
    refocus_ = true;
    grab_ = std::make_unique<InputGrab>(display_, xwindow_);
    keep();
}

std::optional<std::pair<int, int>> SaverWindow::note(const XEvent& event) {
    if (!grab_) return std::nullopt;
    if (event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display_))
        return followScreen(event.xconfigure.width, event.xconfigure.height);
    if (event.xany.window != xwindow_) return std::nullopt;
    grab_->note(event);
    switch (event.type) {
        case UnmapNotify:
            mapped_ = false;
            XMapRaised(display_, xwindow_);
            XFlush(display_);
            break;
        case MapNotify:
            mapped_ = true;
            refocus_ = true;
            break;
        case VisibilityNotify: covered_ = event.xvisibility.state != VisibilityUnobscured; break;
        case DestroyNotify: destroyed_ = true; break;
        default: break;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> SaverWindow::followScreen(int width, int height) {
    if (width == width_ && height == height_) return std::nullopt;
    XMoveResizeWindow(display_, xwindow_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
    width_ = width;
    height_ = height;
    // The memory shown as it is keeps its size until the layer, told of
    // the new one, has let go of it.
    memoryStale_ = visual_ != nullptr;
    lose();
    return std::pair{width, height};
}

void SaverWindow::keep() {
    if (!grab_) return;
    if (destroyed_) remake();
    if (destroyed_ || !mapped_) return;
    // Back on top at once, but a tick apart: another program that raises
    // its window over ours as often gets no race of it.
    const uint64_t now = WaitClockMs();
    if (covered_ && now - raisedAt_ >= kTickMs) {
        XRaiseWindow(display_, xwindow_);
        raisedAt_ = now;
    }
    // No window manager gives the focus to a window it leaves alone, and
    // the keyboard's events go with it when it is not held.
    if (refocus_) {
        XErrorTrap trap(display_);  // the window may have left the screen meanwhile
        XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
        refocus_ = false;
    }
    grab_->hold();
}

int SaverWindow::sleepLimit(int timeoutMs) const {
    if (!grab_) return timeoutMs;
    int limit = destroyed_ ? static_cast<int>(kTickMs) : grab_->sleepLimit(timeoutMs);
    if (covered_ && !destroyed_) {
        const uint64_t now = WaitClockMs();
        const int untilRaise = now - raisedAt_ >= kTickMs ? 0 : static_cast<int>(raisedAt_ + kTickMs - now);
        if (limit < 0 || limit > untilRaise) limit = untilRaise;
    }
    return timeoutMs >= 0 && timeoutMs < limit ? timeoutMs : limit;
}

void SaverWindow::remake() {
    // Made where the one that went was, with the same memory; SDL's letting
    // go of the old one asks of a window that is gone, forgiven.
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_Window* made = MakeCovering(x, y, width_, height_);
    if (!made) {
        std::fprintf(stderr, "petal: the saver's window was destroyed and cannot be made again: %s\n", SDL_GetError());
        return;  // asked again a tick later
    }
    letGo();
    window_ = made;
    takeXWindow();
    destroyed_ = false;
    covered_ = false;
    // The hidden cursor is put on every window SDL has, the new one too.
    SDL_SetCursor(nullptr);
    cover();
    lose();
}

uint32_t* SaverWindow::screenMemory() {
    if (memoryStale_) {
        memoryStale_ = false;
        strip_.reset();
        shared_.reset();
        shareMemory();
    }
    return shared_ ? shared_->pixels() : nullptr;
}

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
