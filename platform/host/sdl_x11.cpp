#include "platform/host/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace layer {

namespace {

// Xlib's error handler is one for the process and takes no context.
bool g_xFailed = false;

int NoteXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

}  // namespace

std::optional<XWindowOfSdl> XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XWindowOfSdl{info.info.x11.display, info.info.x11.window};
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    g_xFailed = false;
    previous_ = XSetErrorHandler(NoteXError);
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool XErrorTrap::failed() {
    XSync(display_, False);
    return g_xFailed;
}

}  // namespace layer
