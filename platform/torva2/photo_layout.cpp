// How a photo meets the screen: the size it is shrunk to and the part of it
// that is shown.
#include <algorithm>

#include "platform/torva2/photo.h"

namespace layer::photo {

namespace {

// round(a * b / c), at least 1.
int Scaled(int64_t a, int64_t b, int64_t c) {
    return static_cast<int>(std::max<int64_t>(1, (2 * a * b + c) / (2 * c)));
}

}  // namespace

Layout FitPhoto(Size photo, Size screen, Fit fit) {
    Layout l{photo, {0, 0, photo.width, photo.height}};
    if (screen.width < 1 || screen.height < 1) return l;
    const int64_t pw = photo.width, ph = photo.height, sw = screen.width, sh = screen.height;
    // Whether the photo is wider than the screen for its height.
    const bool wider = pw * sh >= ph * sw;
    if (fit == Fit::Inside && (pw > sw || ph > sh)) {
        l.scaled = wider ? Size{screen.width, Scaled(ph, sw, pw)} : Size{Scaled(pw, sh, ph), screen.height};
    } else if (fit == Fit::Cover && pw > sw && ph > sh) {
        l.scaled = wider ? Size{Scaled(pw, sh, ph), screen.height} : Size{screen.width, Scaled(ph, sw, pw)};
    }
    const int w = std::min(l.scaled.width, screen.width);
    const int h = std::min(l.scaled.height, screen.height);
    // Cover crops the overflow evenly; Actual keeps the top-left part,
    // which is all the program shows of a picture larger than the screen.
    const int x = fit == Fit::Cover ? (l.scaled.width - w) / 2 : 0;
    const int y = fit == Fit::Cover ? (l.scaled.height - h) / 2 : 0;
    l.shown = {x, y, x + w, y + h};
    return l;
}

}  // namespace layer::photo
