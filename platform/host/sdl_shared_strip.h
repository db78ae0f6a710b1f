// Memory shared with the X server, rows of the screen's width. The saver's
// window draws straight into one of the screen's size, which the server
// then shows as it is; other pixels bound for the window (the screen
// composed while the password prompt shows) pass through a strip of a few
// rows, a band at a time. Nothing goes through the connection itself.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/surface.h"

namespace layer {

class SharedStrip {
public:
    static constexpr size_t kStripBytes = 4 << 20;

    // Null where the X server shares no memory with us (a remote display).
    static std::unique_ptr<SharedStrip> Open(Display* display, Visual* visual, int width, int rows);
    ~SharedStrip();
    SharedStrip(const SharedStrip&) = delete;
    SharedStrip& operator=(const SharedStrip&) = delete;

    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(image_->data); }

    // Shows parts of the memory where they are on the window.
    void show(::Window window, GC gc, const std::vector<Rect>& parts);

    // Sends parts of other pixels to the window, through the memory.
    void put(::Window window, GC gc, const Surface& pixels, const std::vector<Rect>& parts);

private:
    explicit SharedStrip(Display* display) : display_(display) {}
    bool attach(Visual* visual, int width, int rows);

    Display* display_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int rows_ = 0;
    int used_ = 0;  // rows of the strip the server may still read
};

}  // namespace layer
