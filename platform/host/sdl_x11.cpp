/*
 * Swaps Xlib's single error handler, either lastingly to swallow errors about listed windows or
 * for a trap's lifetime to note failures. A trap restores whichever handler it found. All traps
 * share one flag.
 */
#include "platform/host/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

namespace layer {

namespace {

// Xlib's error handler is one for the process and takes no context.
bool g_xFailed = false;

int NoteXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

struct ForgivenErrors {
    std::vector<XID> windows;
    int (*before)(Display*, XErrorEvent*) = nullptr;
};
ForgivenErrors g_forgiven;

int ForgiveOrPassOn(Display* display, XErrorEvent* error) {
    if (std::find(g_forgiven.windows.begin(), g_forgiven.windows.end(), error->resourceid) != g_forgiven.windows.end())
        return 0;
    return g_forgiven.before ? g_forgiven.before(display, error) : 0;
}

}  // namespace

void ForgiveErrorsAbout(::Window window) {
    // Installed for the first window only: a second install would save this handler as its own
    // predecessor and recurse endlessly.
    if (g_forgiven.windows.empty()) g_forgiven.before = XSetErrorHandler(ForgiveOrPassOn);
    g_forgiven.windows.push_back(window);
}

std::optional<XWindowOfSdl> XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XWindowOfSdl{info.info.x11.display, info.info.x11.window};
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    // Errors arrive late; syncing first leaves earlier requests' errors to the old handler.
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
