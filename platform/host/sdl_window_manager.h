// Whether a window manager runs on the X display. Full screen is the window
// manager's to give; without one a window covers the display as it is.
#pragma once

struct _XDisplay;

namespace layer {

// A window manager of today's desktops names its own window on the root
// window, and that window names itself again.
bool WindowManagerRuns(_XDisplay* display);

}  // namespace layer
