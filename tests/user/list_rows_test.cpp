// A list box's rows and selection without a window: rows put in and taken
// out carry the selection and the anchor, the caret, the choices of a list
// of many selections with Shift and Ctrl, the marks the program sets, the
// first row shown, the keys' moves, and the searches.
#include "platform/user/list_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using layer::user::ListRow;
using layer::user::ListRows;
using layer::user::Pick;

// Inserting at count() appends, so row i starts with the text "r" and i. The text stays with the
// row when others move it, so a test can tell which row an index now holds.
void Fill(ListRows& rows, int n) {
    for (int i = 0; i < n; ++i) rows.insert(rows.count(), ListRow{"r" + std::to_string(i)});
}

std::vector<std::string> Texts(const ListRows& rows) {
    std::vector<std::string> out;
    for (int i = 0; i < rows.count(); ++i) out.push_back(rows[i].text);
    return out;
}

// Asks for as many rows as the list has, with a buffer one slot longer filled with -7. The last
// slot must still hold -7, which shows that markedRows() wrote no further than the count passed,
// and its return must agree with markedCount(). The set loses the order, so ascending order needs
// a check of its own.
std::set<int> Marked(const ListRows& rows) {
    std::vector<int16_t> out(static_cast<size_t>(rows.count()) + 1, -7);
    int n = rows.markedRows(rows.count(), out.data());
    EXPECT_EQ(n, rows.markedCount());
    EXPECT_EQ(out.back(), -7);
    return std::set<int>(out.begin(), out.begin() + n);
}

// One list is followed through every step, so each index depends on the edits before it. Row "r3"
// starts at 3, goes to 4 and 5 as two rows are inserted at or before it, then back to 4 when row 0
// is erased.
TEST(ListRows, RowsPutInOrTakenOutCarryTheSelectionAndTheAnchorWithThem) {
    ListRows rows;
    Fill(rows, 5);
    rows.choose(3, Pick::Alone, false);
    rows.insert(1, ListRow{"new"});
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"r0", "new", "r1", "r2", "r3", "r4"}));
    EXPECT_EQ(rows.selection(), 4);
    EXPECT_EQ(rows.anchor(), 4);
    rows.insert(4, ListRow{"at"});  // before the selected row: it moves down
    EXPECT_EQ(rows.selection(), 5);
    // Index 6 is the first place past the selected row 5, the other side of the boundary from the
    // insertion at the selected row's own index above.
    rows.insert(6, ListRow{"after"});
    EXPECT_EQ(rows.selection(), 5);
    EXPECT_EQ(rows[5].text, "r3");
    rows.erase(0);
    EXPECT_EQ(rows.selection(), 4);
    EXPECT_EQ(rows.anchor(), 4);
    rows.erase(5);  // after it
    EXPECT_EQ(rows.selection(), 4);
    rows.erase(4);  // the selected row itself
    EXPECT_EQ(rows.selection(), -1);
    EXPECT_EQ(rows.anchor(), -1);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"new", "r1", "r2", "at", "r4"}));

    rows.setSelection(2);
    // Five rows with two shown allow a top of 3, so the top is not 0 already when clear() has to
    // reset it.
    rows.setTop(3, 2);
    rows.clear();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.selection(), -1);
    EXPECT_EQ(rows.anchor(), -1);
    EXPECT_EQ(rows.top(), 0);
}

// The caret has no -1 while there are rows: without a selection it falls back to row 0, and only
// an empty list gives -1.
TEST(ListRows, TheCaretIsTheSelectedRowOrTheFirst) {
    ListRows rows;
    EXPECT_EQ(rows.caret(), -1);
    Fill(rows, 3);
    EXPECT_EQ(rows.caret(), 0);
    rows.setSelection(2);
    EXPECT_EQ(rows.caret(), 2);
    // With false the question is about the single selection; the test of many selections passes
    // true and gets the marks.
    EXPECT_TRUE(rows.selected(2, false));
    EXPECT_FALSE(rows.selected(1, false));
    rows.setSelection(3);  // no such row: nothing is selected
    EXPECT_EQ(rows.selection(), -1);
    EXPECT_EQ(rows.caret(), 0);
}

TEST(ListRows, ChoicesInAListOfManySelections) {
    // One call of choose() and the result it must return. That result tells of a change in the
    // marks, not in the caret: moving only the caret from 1 to 5 returns false.
    struct Step {
        int index;
        Pick pick;
        bool keepOthers;
        bool changed;
    };
    // The marks, caret and anchor are those expected after the last step, not after each one.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::set<int> marked;
        int caret;
        int anchor;
    };
    // Alone and Toggle move the anchor to their row; Range leaves an existing anchor where it is
    // and marks everything between it and the new row. With 1 chosen and 4 toggled the anchor is
    // 4: a range to 6 that keeps the others gives 1, 4, 5, 6, while a range to 2 that does not
    // gives 2, 3, 4. Toggle leaves the other marks even with keepOthers false.
    const Case cases[] = {
        {"a row alone", {{2, Pick::Alone, false, true}}, {2}, 2, 2},
        {"the same row again changes nothing",
         {{2, Pick::Alone, false, true}, {2, Pick::Alone, false, false}},
         {2},
         2,
         2},
        {"a range down from the anchor",
         {{1, Pick::Alone, false, true}, {3, Pick::Range, false, true}},
         {1, 2, 3},
         3,
         1},
        {"a range turned back over the anchor",
         {{1, Pick::Alone, false, true}, {3, Pick::Range, false, true}, {0, Pick::Range, false, true}},
         {0, 1},
         0,
         1},
        {"Ctrl adds rows and moves the anchor",
         {{1, Pick::Alone, false, true}, {4, Pick::Toggle, false, true}},
         {1, 4},
         4,
         4},
        {"Shift with Ctrl keeps the rows outside the range",
         {{1, Pick::Alone, false, true}, {4, Pick::Toggle, false, true}, {6, Pick::Range, true, true}},
         {1, 4, 5, 6},
         6,
         4},
        {"Shift alone drops them",
         {{1, Pick::Alone, false, true}, {4, Pick::Toggle, false, true}, {2, Pick::Range, false, true}},
         {2, 3, 4},
         2,
         4},
        {"a range with no anchor starts at its row", {{3, Pick::Range, false, true}}, {3}, 3, 3},
        {"Ctrl twice takes the row away", {{1, Pick::Toggle, false, true}, {1, Pick::Toggle, false, true}}, {}, 1, 1},
        {"only the caret moves", {{1, Pick::Alone, false, true}, {5, Pick::CaretOnly, false, false}}, {1}, 5, 1},
        {"no such row", {{1, Pick::Alone, false, true}, {8, Pick::Alone, false, false}}, {1}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRows rows;
        // Eight rows make index 8 the first that does not exist, as the last case needs.
        Fill(rows, 8);
        for (const Step& s : c.steps) EXPECT_EQ(rows.choose(s.index, s.pick, s.keepOthers), s.changed);
        EXPECT_EQ(Marked(rows), c.marked);
        EXPECT_EQ(rows.caret(), c.caret);
        EXPECT_EQ(rows.anchor(), c.anchor);
        // Asks row by row as well, so that selected() and markedRows() cannot disagree.
        for (int i = 0; i < rows.count(); ++i) EXPECT_EQ(rows.selected(i, true), c.marked.count(i) == 1) << i;
    }
}

// Index -1 stands for every row in mark(). A single row marked also takes the caret and the
// anchor.
TEST(ListRows, TheProgramMarksOneRowOrEveryRow) {
    ListRows rows;
    Fill(rows, 6);
    EXPECT_TRUE(rows.mark(2, true));
    EXPECT_EQ(Marked(rows), (std::set<int>{2}));
    EXPECT_EQ(rows.caret(), 2);
    EXPECT_EQ(rows.anchor(), 2);
    EXPECT_TRUE(rows.mark(-1, true));
    EXPECT_EQ(rows.markedCount(), 6);
    EXPECT_EQ(rows.caret(), 2);  // every row marked leaves the caret where it was
    // Four slots for three rows asked: the fourth must keep its -7 though six rows are marked.
    int16_t firstThree[4] = {-7, -7, -7, -7};
    EXPECT_EQ(rows.markedRows(3, firstThree), 3);
    EXPECT_EQ(firstThree[2], 2);
    EXPECT_EQ(firstThree[3], -7);
    EXPECT_TRUE(rows.mark(4, false));
    EXPECT_EQ(Marked(rows), (std::set<int>{0, 1, 2, 3, 5}));
    // Just outside what is accepted on either side: 6 is one past the last row, and -2 is one
    // below the -1 that means every row.
    EXPECT_FALSE(rows.mark(6, true));
    EXPECT_FALSE(rows.mark(-2, true));
    EXPECT_TRUE(rows.mark(-1, false));
    EXPECT_EQ(Marked(rows), (std::set<int>{}));
}

// The largest top is the row count less the rows shown, 10 - 4 = 6, and setTop() brings its
// argument into 0 to 6. It returns whether the top changed: 8 becomes 6 and gives true, then 6
// again gives false.
TEST(ListRows, TheFirstRowShownStaysWithinTheRowsAndMovesLeastToShowARow) {
    ListRows rows;
    Fill(rows, 10);
    const int shown = 4;
    EXPECT_EQ(rows.maxTop(shown), 6);
    EXPECT_TRUE(rows.setTop(8, shown));
    EXPECT_EQ(rows.top(), 6);
    EXPECT_FALSE(rows.setTop(6, shown));
    EXPECT_TRUE(rows.setTop(-3, shown));
    EXPECT_EQ(rows.top(), 0);

    // topShowing() only answers with a top and does not set it, so these three calls all start
    // from top 0, with rows 0 to 3 in view.
    EXPECT_EQ(rows.topShowing(3, shown), 0);  // in view already
    EXPECT_EQ(rows.topShowing(4, shown), 1);  // just below: the last row shown
    EXPECT_EQ(rows.topShowing(5, shown), 2);
    // Rows 5 to 8 are now in view, so row 8 needs no move, and a missing row gives back the
    // current top.
    rows.setTop(5, shown);
    EXPECT_EQ(rows.topShowing(3, shown), 3);  // above: the first row shown
    EXPECT_EQ(rows.topShowing(8, shown), 5);
    EXPECT_EQ(rows.topShowing(10, shown), 5);  // no such row

    // Rows taken out bring the last rows up to the bottom.
    for (int i = 0; i < 4; ++i) rows.erase(0);
    // Setting the top to itself applies the limit again after rows are gone: six rows with four
    // shown allow 6 - 4 = 2. The true result shows that erase() had not done this already.
    EXPECT_TRUE(rows.setTop(rows.top(), shown));
    EXPECT_EQ(rows.top(), 2);
    // More rows shown than exist would give 6 - 20, which is held at 0.
    EXPECT_EQ(rows.maxTop(20), 0);
}

// With nothing selected, Down goes to row 0 rather than 1, but Page Down counts from row 0 and
// reaches 3. Moves past an end stop there: 8 + 3 gives 9, the last of ten rows.
TEST(ListRows, KeysMoveFromTheSelectionAndStopAtTheEnds) {
    struct Case {
        int selection;
        WPARAM vk;
        int to;
    };
    const int page = 3;
    const Case cases[] = {
        {-1, VK_DOWN, 0}, {-1, VK_UP, 0},   {4, VK_DOWN, 5},  {4, VK_RIGHT, 5},  {4, VK_UP, 3},   {4, VK_LEFT, 3},
        {9, VK_DOWN, 9},  {0, VK_UP, 0},    {4, VK_HOME, 0},  {4, VK_END, 9},    {4, VK_NEXT, 7}, {8, VK_NEXT, 9},
        {-1, VK_NEXT, 3}, {4, VK_PRIOR, 1}, {1, VK_PRIOR, 0}, {-1, VK_PRIOR, 0},
    };
    for (const Case& c : cases) {
        ListRows rows;
        Fill(rows, 10);
        rows.setSelection(c.selection);
        EXPECT_EQ(rows.rowForKey(c.vk, page), c.to) << "from " << c.selection << " by " << c.vk;
    }
    ListRows rows;
    EXPECT_EQ(rows.rowForKey(VK_DOWN, page), -1);  // no rows to go to
    Fill(rows, 3);
    // A key that is no move gives a result that tests false, distinct from the -1 of a move key in
    // an empty list.
    EXPECT_FALSE(rows.rowForKey('A', page));
    EXPECT_FALSE(rows.rowForKey(VK_SPACE, page));
}

// A search begins at the row after the start, wraps at the end and tries the start itself last; a
// start of -1 therefore begins at row 0.
TEST(ListRows, SearchesGoRoundFromAfterTheStart) {
    // Row i gets the item data 10 * i, since the count is read before the row goes in. The last
    // text is split before its "b" because that letter is a hex digit and would otherwise join the
    // escape.
    ListRows rows;
    // "\x82\xA0" is a double-byte character; "\x83\x61" one whose trail byte is the letter 'a'.
    for (const char* text : {"apple", "Banana", "apricot", "\x82\xA0x",
                             "\x83\x61"
                             "b"})
        rows.insert(rows.count(), ListRow{text, static_cast<LPARAM>(rows.count() * 10)});
    EXPECT_EQ(rows.findPrefix(-1, "AP"), 0);
    EXPECT_EQ(rows.findPrefix(0, "ap"), 2);
    EXPECT_EQ(rows.findPrefix(2, "ap"), 0);
    EXPECT_EQ(rows.findPrefix(0, "apple"), 0);  // round to the start itself
    EXPECT_EQ(rows.findPrefix(99, "b"), 1);     // from no row: from the first
    EXPECT_EQ(rows.findPrefix(-1, "\x82\xA0"), 3);
    EXPECT_EQ(rows.findPrefix(-1, "\x83\x61"), 4);
    // Folding byte by byte would turn the trail byte 0x41, 'A', into 0x61, 'a', and wrongly match
    // row 4.
    EXPECT_EQ(rows.findPrefix(-1, "\x83\x41"), LB_ERR);  // a double-byte character is never folded
    EXPECT_EQ(rows.findPrefix(-1, "\x83"), LB_ERR);      // nor half of one matched
    EXPECT_EQ(rows.findPrefix(-1, "applesauce"), LB_ERR);
    EXPECT_EQ(rows.findData(-1, 30), 3);
    // Row 3 is the only one holding 30, so the search goes all the way round and finds its own
    // start.
    EXPECT_EQ(rows.findData(3, 30), 3);
    EXPECT_EQ(rows.findData(-1, 31), LB_ERR);
    ListRows empty;
    EXPECT_EQ(empty.findPrefix(-1, ""), LB_ERR);
    // A directory list's rows: its directories and drives begin with their names too.
    ListRows dirs;
    for (const char* text : {"[..]", "[PHOTOS]", "[-c-]", "[-p-]", "PAGE.BMP"})
        dirs.insert(dirs.count(), ListRow{text, 0});
    // The opening "[" or "[-" is passed over when matching, so "p" finds "[PHOTOS]", then "[-p-]",
    // then "PAGE.BMP" as each result becomes the next start.
    EXPECT_EQ(dirs.findPrefix(-1, "p"), 1);
    EXPECT_EQ(dirs.findPrefix(1, "p"), 3);
    EXPECT_EQ(dirs.findPrefix(3, "p"), 4);
    EXPECT_EQ(dirs.findPrefix(-1, "c"), 2);
    // The bracket still matches as it is written, so a prefix of "[" finds row 0.
    EXPECT_EQ(dirs.findPrefix(-1, "["), 0);
    EXPECT_EQ(dirs.findPrefix(0, "."), 0);
}

// sortedPlace() gives the index after any equal rows, so rows equal but for case stay in the order
// they were added. "B" arrives when the list is "b", "c" and goes to 1; "C" comes last and goes to
// 4, after "c".
TEST(ListRows, ASortedRowGoesAfterTheRowsEqualToItInEitherCase) {
    ListRows rows;
    for (const char* text : {"b", "c", "B", "a", "C"}) {
        int at = rows.sortedPlace(text);
        rows.insert(at, ListRow{text});
    }
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"a", "b", "B", "c", "C"}));
}

}  // namespace
