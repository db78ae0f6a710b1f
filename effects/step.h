// What every effect step is made of: the client rectangle, a fill with the
// transition colour, a copy from a picture copy, and the switch to the reveal
// phase at the midpoint. Internal to effects/.
#pragma once

#include "effects/effects.h"

namespace effects {

// Steps read the client rectangle afresh at every tick.
inline RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

inline void Fill(HDC screen, int x, int y, int width, int height) {
    PatBlt(screen, x, y, width, height, TransitionColour);
}

// A null source draws nothing: the picture copy may not exist.
inline void Copy(HDC screen, int x, int y, int width, int height, HDC source, int sourceX, int sourceY) {
    BitBlt(screen, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
}

// The midpoint step, once drawn: the screen is all colour, the next picture may be composed.
inline void EnterReveal(WORD* phase, WORD* changeState) {
    *phase = kPhaseReveal;
    *changeState = kChangeComposeNow;
}

}  // namespace effects
