// The cursors: 32 x 32, '.' transparent, '#' black, 'o' white.
#include "resources/resources.h"

#include "resources/resource_ids.h"

namespace {

// A picture being carried: a sheet with its upper right corner folded, a
// plus sign for the place it goes to, and the pointer over its lower half.
constexpr const char* kDragRows[32] = {
    "############....................", "#oooooooooo##...................", "#oooooooooo#o#..................",
    "#oooo#ooooo#oo#.................", "#oooo#ooooo#ooo#................", "#oo#####ooo#oooo#...............",
    "#oooo#ooooo#######..............", "#oooo#ooooooooooo#..............", "#oooooooooooooooo#..............",
    "#oooooooooooooooo#..............", "#oooooooooooooooo#..............", "#oooooooooooooooo#..............",
    "#oooooooooooooooo#..............", "#oooooooo#ooooooo#..............", "#oooooooo##oooooo#..............",
    "#oooooooo#o#ooooo#..............", "#oooooooo#oo#oooo#..............", "#oooooooo#ooo#ooo#..............",
    "#oooooooo#oooo#oo#..............", "#oooooooo#ooooo#o#..............", "#oooooooo#oooooo##..............",
    "##########ooooooo#..............", ".........#oooooooo#.............", ".........#ooooo#####............",
    ".........#oo#oo#................", ".........#o#.#oo#...............", ".........##..#oo#...............",
    ".........#....#oo#..............", "..............#oo#..............", "...............##...............",
    "................................", "................................",
};

}  // namespace

extern const layer::CursorResource kPetalCursors[] = {
    {kCursorDrag, 0, 0, kDragRows},
};
extern const size_t kPetalCursorCount = sizeof kPetalCursors / sizeof kPetalCursors[0];
