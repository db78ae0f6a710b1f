// Standard: a plain cut through the transition colour, in two steps.
#include "effects/step.h"

using namespace effects;

void DrawStandardStep(const MonitorChange& monitor, HDC screen, HDC next, WORD k, WORD* phase, WORD* changeState) {
    const RECT client = MonitorScreen(monitor);
    if (*phase == kPhaseCover) {
        Fill(monitor, screen, 0, 0, client.right, client.bottom);
    } else {
        Copy(monitor, screen, 0, 0, client.right, client.bottom, next, 0, 0);
    }
    if (k == 0) EnterReveal(phase, changeState);
}
