// Standard: a plain cut through the transition colour, in two steps.
#include "effects/step.h"

using namespace effects;

void DrawStandardStep(HWND hwnd, HDC screen, HDC next, WORD k, WORD* phase, WORD* changeState) {
    const RECT client = ClientRectOf(hwnd);
    if (*phase == kPhaseCover) {
        Fill(screen, 0, 0, client.right, client.bottom);
    } else {
        Copy(screen, 0, 0, client.right, client.bottom, next, 0, 0);
    }
    if (k == 0) EnterReveal(phase, changeState);
}
