// Blind wipe: ten horizontal strips close like the slats of a blind, from
// both edges of each strip, and open again from their middles. The strips are
// laid out on each monitor once per change; the bands are worked out at each
// step.
#include "effects/step.h"

using namespace effects;

namespace {

constexpr int kStrips = 10;
constexpr int kRemainder = 10;  // the record of the rows below the ten strips

}  // namespace

void BuildBlindStrips(MonitorChange& monitor) {
    const RECT client = MonitorScreen(monitor);
    BlindStrip* table = monitor.blindStrips;
    int s = client.bottom / kStrips;
    if (s % 2 != 0) --s;  // even, so that a strip's middle splits it in equal halves
    for (int i = 0; i < kStrips; ++i) {
        BlindStrip& strip = table[i];
        strip = {};
        strip.top = static_cast<int16_t>(i * s);
        strip.bottom = static_cast<int16_t>((i + 1) * s);
        strip.height = static_cast<int16_t>(s);
        strip.middle = static_cast<int16_t>(i * s + s / 2);
        strip.upperStart = strip.top;
    }
    BlindStrip& rest = table[kRemainder];
    rest = {};
    if (kStrips * s != client.bottom) {
        rest.top = static_cast<int16_t>(kStrips * s);
        rest.bottom = client.bottom;
        rest.height = static_cast<int16_t>(client.bottom - kStrips * s);
    }
}

void DrawBlindWipeStep(MonitorChange& monitor, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState) {
    const RECT client = MonitorScreen(monitor);
    BlindStrip* table = monitor.blindStrips;
    const int mid = n / 2 - 1;
    const int s = table[0].height;
    // Rounded up, so that the bands meet by the midpoint whatever the strip height.
    const int q = s / n + (s % n != 0 ? 1 : 0);
    const bool cover = *phase == kPhaseCover;
    const int d = cover ? q * (k + 1) : q * (k - mid);
    for (int i = 0; i < kStrips; ++i) {
        BlindStrip& strip = table[i];
        strip.upperStart = static_cast<int16_t>(cover ? strip.top : strip.middle - d);
        strip.lowerStart = static_cast<int16_t>(cover ? strip.bottom - d : strip.middle);
        strip.upperHeight = strip.lowerHeight = static_cast<int16_t>(d);
        if (cover) {
            Fill(monitor, screen, client.left, strip.upperStart, client.right, strip.upperHeight);
            Fill(monitor, screen, client.left, strip.lowerStart, client.right, strip.lowerHeight);
        } else {
            Copy(monitor, screen, client.left, strip.upperStart, client.right, strip.upperHeight, next, client.left,
                 strip.upperStart);
            Copy(monitor, screen, client.left, strip.lowerStart, client.right, strip.lowerHeight, next, client.left,
                 strip.lowerStart);
        }
    }
    // The rows below the strips change only twice: to colour at the first step, to the picture at the last.
    const BlindStrip& rest = table[kRemainder];
    if (rest.height != 0) {
        if (cover && k == 0) Fill(monitor, screen, client.left, rest.top, client.right, rest.height);
        if (!cover && k == n - 1)
            Copy(monitor, screen, client.left, rest.top, client.right, rest.height, next, client.left, rest.top);
    }
    if (k == mid) EnterReveal(phase, changeState);
}
