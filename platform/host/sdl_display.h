// What the SDL host asks of the display itself: the monitors it is made of,
// and the factor by which configuration mode's windows are drawn larger on
// a display of small pixels, with the mapping between the layer's pixels and
// the display's.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/surface.h"

struct _XDisplay;

namespace layer {

// The monitors, in the display's coordinates: where there is an X
// connection, Xinerama's screens (a Xinerama server's, or RandR's monitors,
// which RandR also gives through Xinerama); otherwise SDL's displays.
std::vector<Rect> DisplayMonitors(_XDisplay* display);

// The factor for configuration mode's windows: PETAL_SCALE when it says 1
// or 2, otherwise 2 on a display of 144 dots an inch or more (Xft.dpi from
// the X resources, else the screen's size in millimetres), otherwise 1. A
// PETAL_SCALE that says something else is said in the note and not followed.
int DesktopScale(_XDisplay* display, std::string* note);

// The same from what was read: the setting (null for none), the Xft.dpi
// resource (null for none), the screen's width in pixels and millimetres (0
// where unknown).
int ChooseScale(const char* setting, const char* xftDpi, int widthPixels, int widthMillimetres, std::string* note);

// The layer's pixels drawn factor times their size: a layer pixel is the
// square of display pixels it covers, and a display pixel maps back to the
// layer pixel it is a part of.
class Scale {
public:
    explicit Scale(int factor = 1) : factor_(factor) {}
    int factor() const { return factor_; }

    int toDisplay(int v) const { return v * factor_; }
    Rect toDisplay(const Rect& r) const {
        return {toDisplay(r.left), toDisplay(r.top), toDisplay(r.right), toDisplay(r.bottom)};
    }
    // Rounded down, also left of and above the origin.
    int toLayer(int v) const { return (v >= 0 ? v : v - factor_ + 1) / factor_; }
    Rect toLayer(const Rect& r) const { return {toLayer(r.left), toLayer(r.top), toLayer(r.right), toLayer(r.bottom)}; }

private:
    int factor_;
};

}  // namespace layer
