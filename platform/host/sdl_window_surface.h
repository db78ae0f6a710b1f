// The layer's pixels onto an SDL window through the window's own surface:
// the way where the X server cannot take them as they are, and for the
// desktop windows of configuration mode.
#pragma once

#include <vector>

#include "platform/gdi/surface.h"

struct SDL_Window;

namespace layer {

// Copies the changed parts of the pixels into the window and shows them;
// with a factor, each pixel as a square of factor x factor of the window's.
void ShowOnWindow(SDL_Window* window, const Surface& pixels, const std::vector<Rect>& changed, int factor = 1);

// Shows all of the pixels scaled to the window's size.
void ShowScaledOnWindow(SDL_Window* window, const Surface& pixels);

}  // namespace layer
