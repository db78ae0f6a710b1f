#include "platform/host/sdl_window_manager.h"

#include <X11/Xatom.h>

#include "platform/host/sdl_x11.h"

namespace layer {

namespace {

// The window that the property of the window on names; false where it names none.
bool NamedWindow(Display* display, ::Window on, Atom property, ::Window* found) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    bool ok = XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                 &value) == Success &&
              type == XA_WINDOW && format == 32 && count == 1;
    if (ok) *found = *reinterpret_cast<::Window*>(value);
    if (value) XFree(value);
    return ok;
}

}  // namespace

bool WindowManagerRuns(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    ::Window wm = None;
    ::Window again = None;
    if (!NamedWindow(display, DefaultRootWindow(display), check, &wm)) return false;
    // A window manager that has gone left its window named on the root, and
    // asking a window that is gone is an X error, which is an answer here.
    XErrorTrap trap(display);
    return NamedWindow(display, wm, check, &again) && again == wm;
}

}  // namespace layer
