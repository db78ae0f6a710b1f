// Staircase wipe: ten rows of the screen, from the bottom row upwards, are
// each covered by a band of colour growing from the right edge, one column
// per tick; then each row of the new picture slides in from the right edge in
// the same order. The controller counts the rows (k) and the ticks within a
// row (j).
#include "effects/step.h"

using namespace effects;

namespace {

constexpr int kRows = 10;

}  // namespace

void DrawStaircaseWipeStep(const MonitorChange& monitor, WORD n, WORD k, WORD nc, WORD j, HDC screen, HDC next,
                           WORD* phase, WORD* changeState) {
    const RECT client = MonitorScreen(monitor);
    const bool cover = *phase == kPhaseCover;
    // The top row takes the rows left over when the height does not divide.
    const bool uneven = client.bottom % kRows != 0;
    const bool topRow = uneven && k == (cover ? kRows - 1 : n - 1);
    const int r = topRow ? client.bottom - (kRows - 1) * (client.bottom / kRows) : client.bottom / kRows;
    // The last tick of a row spans the whole width, columns left over included.
    const int b = (client.right % nc != 0 && j == nc - 1) ? client.right : client.right / nc * (j + 1);
    const int x = client.right - b;
    if (cover) {
        const int y = topRow ? client.top : client.bottom - (k + 1) * r;
        Fill(monitor, screen, x, y, b, r);
    } else {
        const int y = topRow ? client.top : client.bottom + (kRows - 1 - k) * r;
        Copy(monitor, screen, x, y, b, r, next, 0, y);
    }
    if (k == kRows - 1 && j == nc - 1) EnterReveal(phase, changeState);
}
