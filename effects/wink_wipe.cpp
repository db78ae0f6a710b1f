// Wink wipe: two bands of colour close in from the top and the bottom edge
// and meet in the middle; then the new picture opens from the middle row
// outwards. The two moving edges are kept in the monitor's change rectangle's
// top and bottom.
#include "effects/step.h"

using namespace effects;

namespace {

struct Band {
    int y;
    int height;
};

}  // namespace

void DrawWinkWipeStep(MonitorChange& monitor, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState) {
    const RECT client = MonitorScreen(monitor);
    RECT& kept = monitor.changeRectangle;
    const int h = client.bottom / n;
    const int half = n / 2;
    const int width = client.right - client.left;
    int yT = kept.top + h;
    int yB = kept.bottom - h;
    Band bands[2] = {{yT - h, h}, {yB, h}};
    if (k == half - 1 || k == n - 1) {
        // The last step of a phase reaches from the middle row to both edges,
        // which also takes the rows left over when the height does not divide.
        const int m = client.bottom / 2;
        const int e = (k + 1) * (client.bottom / half) - m;
        yT = yB = m;
        bands[0] = {m, e};
        bands[1] = {m - e, e};
    }
    for (const Band& b : bands) {
        if (*phase == kPhaseCover) {
            Fill(monitor, screen, client.left, b.y, width, b.height);
        } else {
            Copy(monitor, screen, client.left, b.y, width, b.height, next, client.left, b.y);
        }
    }
    kept.top = static_cast<int16_t>(yT);
    kept.bottom = static_cast<int16_t>(yB);
    if (k == half - 1) EnterReveal(phase, changeState);
}
