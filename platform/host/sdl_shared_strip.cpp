#include "platform/host/sdl_shared_strip.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/host/sdl_x11.h"

namespace layer {

std::unique_ptr<SharedStrip> SharedStrip::Open(Display* display, Visual* visual, int width, int rows) {
    if (!XShmQueryExtension(display)) return nullptr;
    std::unique_ptr<SharedStrip> strip(new SharedStrip(display));
    if (!strip->attach(visual, width, rows)) return nullptr;
    return strip;
}

bool SharedStrip::attach(Visual* visual, int width, int rows) {
    image_ = XShmCreateImage(display_, visual, 24, ZPixmap, nullptr, &segment_, width, rows);
    if (!image_ || image_->bits_per_pixel != 32) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * rows, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* memory = shmat(segment_.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    {
        // A server that cannot reach our memory refuses it with an error.
        XErrorTrap trap(display_);
        attached_ = XShmAttach(display_, &segment_) && !trap.failed();
    }
    // Gone with the last of us to let go of it, however the run ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    rows_ = rows;
    return attached_;
}

SharedStrip::~SharedStrip() {
    if (attached_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
    }
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    if (image_) {
        image_->data = nullptr;
        XDestroyImage(image_);
    }
}

void SharedStrip::show(::Window window, GC gc, const std::vector<Rect>& parts) {
    const Rect all{0, 0, image_->width, rows_};
    for (const Rect& part : parts) {
        const Rect r = part.intersect(all);
        if (!r.empty())
            XShmPutImage(display_, window, gc, image_, r.left, r.top, r.left, r.top, r.width(), r.height(), False);
    }
    XFlush(display_);
}

void SharedStrip::put(::Window window, GC gc, const Surface& pixels, const std::vector<Rect>& parts) {
    const size_t line = static_cast<size_t>(image_->bytes_per_line);
    for (const Rect& part : parts) {
        const Rect r = part.intersect(pixels.bounds()).intersect({0, 0, image_->width, INT_MAX});
        for (int top = r.top; top < r.bottom;) {
            // The server reads the strip when it gets to the request:
            // rows it may not have read yet are not written over.
            if (used_ == rows_) {
                XSync(display_, False);
                used_ = 0;
            }
            const int rows = std::min(rows_ - used_, r.bottom - top);
            for (int i = 0; i < rows; ++i)
                std::memcpy(image_->data + line * static_cast<size_t>(used_ + i), pixels.row(top + i) + r.left,
                            static_cast<size_t>(r.width()) * 4);
            XShmPutImage(display_, window, gc, image_, 0, used_, r.left, top, r.width(), rows, False);
            used_ += rows;
            top += rows;
        }
    }
    XFlush(display_);
    // The next present starts at the top of the strip, once the server
    // has read what this one sent.
    if (used_ > 0) used_ = rows_;
}

}  // namespace layer
