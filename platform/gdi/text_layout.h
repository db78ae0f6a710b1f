// Shift-JIS text laid out in the 16-dot system font: a single-byte
// character is 8 pixels wide, a double-byte one 16. Internal to platform/gdi.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace layer::gdi {

constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;

struct Cell {
    int x = 0;  // from the start of the run or line
    int width = kCharWidth;
    char32_t code = 0;
    bool doubleByte = false;
    bool blank = false;  // an expanded tab: background only
    bool underline = false;
};

// Where tabs go: at the listed stops (pixels from origin), or every interval
// pixels from origin when there is no list.
struct TabStops {
    int origin = 0;
    int interval = 8 * kCharWidth;
    std::span<const int16_t> stops;

    // The platform's rule for TabbedTextOut: no stops, tabs every eight
    // characters; one, tabs that far apart; more, the list.
    static TabStops FromList(int count, const int16_t* stops, int origin);
    // The first stop right of x; a tab beyond the last listed stop is one space.
    int next(int x) const;
};

// The cells of text from x = start; with tabs, each tab expands to the next stop.
std::vector<Cell> LayoutRun(std::string_view text, int start, const TabStops* tabs);
inline int RunEnd(const std::vector<Cell>& cells, int start) {
    return cells.empty() ? start : cells.back().x + cells.back().width;
}

struct TextLine {
    std::vector<Cell> cells;
    int width = 0;
};

// The lines DrawText shows for format (DT_SINGLELINE, DT_WORDBREAK,
// DT_EXPANDTABS, DT_NOPREFIX) in a rectangle maxWidth wide.
std::vector<TextLine> LayoutLines(std::string_view text, UINT format, int maxWidth);

}  // namespace layer::gdi
