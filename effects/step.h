// What every effect step is made of: the monitor's rectangle, a fill with
// the transition colour, a copy from a picture copy, and the switch to the
// reveal phase at the midpoint. Internal to effects/.
#pragma once

#include "effects/effects.h"

namespace effects {

// A fill with the colour, in the monitor's coordinates.
void Fill(const MonitorChange& monitor, HDC screen, int x, int y, int width, int height);

// A copy from a picture copy, both places in the monitor's coordinates. A
// null source draws nothing: the picture copy may not exist.
void Copy(const MonitorChange& monitor, HDC screen, int x, int y, int width, int height, HDC source, int sourceX,
          int sourceY);

// The midpoint step, once drawn: the screen is all colour, the next picture may be composed.
inline void EnterReveal(WORD* phase, WORD* changeState) {
    *phase = kPhaseReveal;
    *changeState = kChangeComposeNow;
}

}  // namespace effects
