// Scroll: the old picture slides out to the left ahead of a band of colour
// growing from the right edge; then the new picture slides in from the right.
// The moving edge is kept in the monitor's change rectangle's right.
#include "effects/step.h"

using namespace effects;

void DrawScrollStep(MonitorChange& monitor, WORD n, WORD k, HDC screen, HDC current, HDC next, WORD* phase,
                    WORD* changeState) {
    const RECT client = MonitorScreen(monitor);
    RECT& kept = monitor.changeRectangle;
    const int half = n / 2;
    const int w = client.right / half;
    // The last step of each phase goes to the left edge, which also takes the
    // columns left over when the width does not divide.
    const int x = (k == half - 1 || k == n - 1) ? client.left : kept.right - w;
    if (*phase == kPhaseCover) {
        Copy(monitor, screen, 0, 0, x, client.bottom, current, client.right - x, client.top);
        Fill(monitor, screen, x, client.top, client.right - x, client.bottom);
    } else {
        Copy(monitor, screen, x, client.top, client.right - x, client.bottom, next, 0, 0);
    }
    kept.top = client.top;
    kept.bottom = client.bottom;
    kept.right = static_cast<int16_t>(x);
    if (k == half - 1) {
        EnterReveal(phase, changeState);
        kept = client;  // the reveal starts again from the right edge
    }
}
