// The compositor: device contexts on the windows' pixels, the areas that
// need painting, and the screen made of the windows that show.
#pragma once

#include <map>

#include "platform/gdi/surface.h"
#include "platform/user/user.h"

namespace layer::user {

struct Parts;
struct Window;

class Compositor {
public:
    Compositor(Parts& parts, int width, int height);
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    Rect bounds() const { return screen_.bounds(); }

    HDC getDC(Window& w, bool clientOnly);
    void releaseDC(HDC hdc);
    void invalidate(Window& w, const Rect* clientRect, bool erase);
    void validate(Window& w, const Rect* clientRect);
    void updateWindow(Window& w);
    void paintNonClient(Window& w);

    // A window appeared, went or moved over this part of the screen.
    void structureChanged(const Rect& screenRect);
    // Puts what changed on the host's screen.
    void compose();

private:
    Parts& parts_;
    Surface screen_;
    Rect dirty_;
    std::map<HDC, HWND> dcs_;
};

}  // namespace layer::user
