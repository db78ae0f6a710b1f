// The compositor: device contexts on the windows' pixels, the areas that
// need painting, and the screen made of the windows that show.
#pragma once

#include <map>
#include <memory>
#include <vector>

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

    Rect bounds() const { return bounds_; }

    HDC getDC(Window& w, bool clientOnly);
    void releaseDC(HDC hdc);
    // The window a DC of getDC draws on; 0 for another DC.
    HWND windowOf(HDC hdc) const;
    void invalidate(Window& w, const Rect* clientRect, bool erase);
    void validate(Window& w, const Rect* clientRect);
    void updateWindow(Window& w);
    void paintNonClient(Window& w);

    // The pixels of a top-level window of this size and place: the host's
    // own memory when the window covers the screen and no other window has
    // it, so that what it draws is shown as it is.
    std::unique_ptr<Surface> surfaceFor(const Window& w, const Rect& rect);

    // A window appeared, went or moved over this part of the screen.
    void structureChanged(const Rect& screenRect);
    // The screen is now of this size, all of it to compose again.
    void displayChanged(int width, int height);
    // Puts what changed on the host's screen, or in the desktop windows.
    // What lies under other windows costs nothing; a window that covers
    // the screen is shown as it is, and otherwise each pixel that changed
    // is copied once, from the window that shows there.
    void compose();

    // On a host with desktop windows each top-level window is one of them;
    // these tell the host what became of the window. No-ops otherwise.
    bool desktopWindows() const { return desktopWindows_; }
    void topLevelCreated(const Window& w);
    void topLevelDestroyed(HWND hwnd);
    void topLevelShown(const Window& w, bool visible);
    void topLevelMoved(const Window& w);
    void topLevelRetitled(const Window& w);
    void topLevelActivated(HWND hwnd);

private:
    void composeDesktopWindows();

    Parts& parts_;
    Rect bounds_;
    DirtyRects dirty_;  // on the screen: to compose again
    // The windows composed, while more than one window shows.
    std::unique_ptr<Surface> screen_;
    HWND onHostMemory_ = 0;  // the window drawing straight into the host's memory
    std::map<HDC, HWND> dcs_;
    bool desktopWindows_;
    std::vector<HWND> unshown_;  // desktop windows to show once their pixels are there
    // The compositions' work, kept with its memory: one that finds nothing
    // to show allocates nothing.
    std::vector<Window*> shown_;
    std::vector<Rect> written_;
    std::vector<Rect> seen_;
    std::vector<Rect> left_;
    std::vector<Rect> changed_;
    std::vector<Rect> open_;
};

}  // namespace layer::user
