// The mouse cursor: its shape, whether it shows, where it is, and which
// window lies under it.
#pragma once

#include <map>

#include "platform/host/host.h"
#include "platform/user/resource.h"
#include "platform/user/user.h"

namespace layer::user {

struct Parts;

class Cursor {
public:
    explicit Cursor(Parts& parts);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    HCURSOR setCursor(HCURSOR cursor);
    HCURSOR cursor() const { return cursor_; }
    int showCursor(bool show);
    HCURSOR loadCursor(HINSTANCE instance, WORD id);
    bool destroyCursor(HCURSOR cursor);

    POINT pos() const { return pos_; }
    // Moves the cursor as the program asks, warping the host's pointer.
    void setPos(int x, int y);
    // Puts the cursor at a point, kept on the screen; true when it moved.
    bool moveTo(int x, int y);

    // Windows appeared, went or moved: the window under the cursor may differ.
    void recheck() { checkUnder_ = true; }
    // Gives a window that came under the cursor its mouse move.
    void noteWindowUnder();
    bool needsCheck() const { return checkUnder_; }
    void setWindowUnder(HWND hwnd) { lastUnder_ = hwnd; }
    void forget(HWND hwnd);

private:
    void updateVisibility();
    void updateLook();
    CursorLook lookOf(HCURSOR cursor) const;

    Parts& parts_;
    HCURSOR cursor_ = 0;
    int showCount_ = 0;
    bool shownOnHost_ = true;
    POINT pos_{0, 0};
    HWND lastUnder_ = 0;
    bool checkUnder_ = false;
    HCURSOR shownLook_ = 0;  // the cursor whose look the host shows
    struct Loaded {
        const CursorResource* resource;
        int loads;  // not yet destroyed
    };
    std::map<HCURSOR, Loaded> loaded_;  // the program's cursors
};

}  // namespace layer::user
