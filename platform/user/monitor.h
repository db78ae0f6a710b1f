// The monitors the screen is made of, for the layer's own windows as for the
// program's calls.
#pragma once

#include <optional>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/user/user.h"

namespace layer::user {

// The host's monitors made sound: each within the screen, none empty, none
// inside another; the whole screen when none is left. The first is the primary.
std::vector<Rect> Monitors();

// The index of the monitor that holds most of r; none when r lies on none.
std::optional<size_t> MonitorHolding(const Rect& r);

// The monitor a window opens on and stays on: the one that holds most of
// near, or without it the one that holds the pointer.
Rect MonitorArea(HWND near);

}  // namespace layer::user
