// The notice screen: a short message in a framed box on the black window,
// redrawn at every tick (so a repaint over it never hides it for long) and
// moved to another place every few seconds so nothing burns in. The places
// follow a sequence of the notice's own, seeded by its code: the same run
// shows the same screens, and the program's random numbers are not touched.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace layer::torva2 {

// The engine's own start-up code: the system font cannot be read, so text
// shows as boxes.
constexpr WORD kNoticeNoSystemFont = 1030;
// Ticks (100 ms each) between two moves of the box.
constexpr unsigned kNoticeMoveTicks = 50;

// The message of a notice, Shift-JIS; lines end in '\n'.
std::string NoticeMessage(WORD code);

class Notice {
public:
    // Clears the window's client area to black and shows the notice.
    void show(HWND hwnd, WORD code);
    void tick(HWND hwnd);
    // The code on show; 0 when none, or when its window is gone.
    WORD code() const;

private:
    void draw() const;
    void erase() const;
    // A place for a box of the given size inside the client area.
    RECT nextPlace(int width, int height);
    uint32_t nextRandom();

    WORD code_ = 0;
    HWND hwnd_ = 0;
    std::string message_;
    unsigned ticks_ = 0;
    uint32_t seed_ = 0;
    RECT box_{};
};

}  // namespace layer::torva2
