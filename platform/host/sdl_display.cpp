/*
 * Reads the monitors' rectangles and the window scale from the X connection, or from SDL and the
 * environment where there is none. DesktopScale only collects the values; ChooseScale decides from
 * its arguments alone, so it can be called without a display.
 */
#include "platform/host/sdl_display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <cstdlib>
#include <cstring>

namespace layer {

namespace {

constexpr double kLargeDpi = 144;
constexpr double kMillimetresAnInch = 25.4;

// A number and nothing else after it.
bool ReadNumber(const char* text, double* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // Refuses text without a number, where end stays at the start, and text with a remainder, such
    // as "96dpi".
    return end != text && *end == '\0';
}

}  // namespace

// Right and bottom are the first pixels outside the monitor. Given a connection, SDL is not asked:
// without active Xinerama the list is empty.
std::vector<Rect> DisplayMonitors(Display* display) {
    std::vector<Rect> monitors;
    if (display) {
        int count = 0;
        XineramaScreenInfo* screens = XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr;
        for (int i = 0; i < count; ++i)
            monitors.push_back({screens[i].x_org, screens[i].y_org, screens[i].x_org + screens[i].width,
                                screens[i].y_org + screens[i].height});
        // The array from XineramaQueryScreens belongs to the caller.
        if (screens) XFree(screens);
        return monitors;
    }
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0) monitors.push_back({b.x, b.y, b.x + b.w, b.y + b.h});
    }
    return monitors;
}

int ChooseScale(const char* setting, const char* xftDpi, int widthPixels, int widthMillimetres, std::string* note) {
    if (setting && *setting) {
        if (std::strcmp(setting, "1") == 0) return 1;
        if (std::strcmp(setting, "2") == 0) return 2;
        *note = std::string("PETAL_SCALE=") + setting + " is neither 1 nor 2: the display's dots an inch decide";
    }
    double dpi = 0;
    // An unusable resource gives way to the measured size: 3840 pixels on 600 mm make 162.56 dots
    // an inch, hence 2. An unknown width leaves 0, hence 1.
    if (!ReadNumber(xftDpi, &dpi) || dpi <= 0)
        dpi = widthMillimetres > 0 ? widthPixels * kMillimetresAnInch / widthMillimetres : 0;
    return dpi >= kLargeDpi ? 2 : 1;
}

int DesktopScale(Display* display, std::string* note) {
    const char* setting = std::getenv("PETAL_SCALE");
    if (!display) return ChooseScale(setting, nullptr, 0, 0, note);
    const int screen = DefaultScreen(display);
    return ChooseScale(setting, XGetDefault(display, "Xft", "dpi"), DisplayWidth(display, screen),
                       DisplayWidthMM(display, screen), note);
}

}  // namespace layer
