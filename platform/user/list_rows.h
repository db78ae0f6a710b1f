// A list box's rows and what is chosen of them, apart from its window: the
// rows in their order with their item data, the selected row (in a list of
// many selections, each row's mark and the caret), the anchor that a range
// chosen with Shift starts from, and the first row shown. The list box's
// window procedure keeps one, and draws and tells what it says.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/user.h"

namespace layer::user {

struct ListRow {
    std::string text;
    LPARAM data = 0;
    bool selected = false;  // in a list of many selections
};

// In a list of many selections, how the user chooses a row: alone, a range
// from the anchor (Shift), one row more or less (Ctrl), or only the caret
// moved (Ctrl with a key).
enum class Pick { Alone, Range, Toggle, CaretOnly };

class ListRows {
public:
    ListRows() = default;
    ListRows(const ListRows&) = delete;
    ListRows& operator=(const ListRows&) = delete;
    ~ListRows();

    // The rows.
    int count() const { return static_cast<int>(rows_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    ListRow& operator[](int index) { return *rows_[static_cast<size_t>(index)]; }
    const ListRow& operator[](int index) const { return *rows_[static_cast<size_t>(index)]; }
    // Puts a row in before index (count() for the end); the selection and
    // the anchor move with the rows after it. May throw std::bad_alloc,
    // leaving the rows as they were.
    void insert(int index, ListRow row);
    // Where a row goes in a sorted list: after the rows that sort before
    // its text or equal to it, as the platform put it.
    int sortedPlace(const char* text) const;
    // Takes a row out: a selection or anchor on it goes, the later ones move up.
    void erase(int index);
    void clear();

    // The selection.
    int selection() const { return selection_; }  // the one selected row, -1 for none; in a list of many, the caret
    void setSelection(int index) { selection_ = valid(index) ? index : -1; }
    // The row that shows the focus: the selected one, or the first.
    int caret() const;
    int anchor() const { return anchor_; }
    bool selected(int index, bool many) const { return many ? (*this)[index].selected : index == selection_; }
    // A row chosen in a list of many selections, as pick says; with a Range,
    // keepOthers leaves the rows outside it as they were (Ctrl held too).
    // The row becomes the caret; true when any row's mark changed.
    bool choose(int index, Pick pick, bool keepOthers);
    // Marks a row, which becomes the caret and the anchor, or every row
    // with -1; false for a row that is not there.
    bool mark(int index, bool select);
    int markedCount() const;
    // The marked rows in ascending order, at most max of them.
    int markedRows(int max, int16_t* out) const;

    // The first row shown, when shown rows show at a time.
    int top() const { return top_; }
    int maxTop(int shown) const { return std::max(0, count() - shown); }
    // Sets the first row shown, kept to the rows; true when it moved.
    bool setTop(int top, int shown);
    // The first row shown that brings index into view, moving as little as
    // it can: the same as now when it is in view already.
    int topShowing(int index, int shown) const;

    // The row a key moves the caret to: the arrows one row, Page Up and
    // Page Down a page, Home and End the ends. Nothing for any other key.
    std::optional<int> rowForKey(WPARAM vk, int page) const;

    // The first row after start, round the end, whose text begins with
    // prefix (ASCII letters in either case, double-byte characters whole
    // and exact; a directory's "[NAME]" and a drive's "[-C-]" with what is
    // in their brackets too), or whose data is the value; LB_ERR for none.
    int findPrefix(int start, std::string_view prefix) const;
    int findData(int start, LPARAM data) const;

private:
    template <typename Match>
    int findRow(int start, Match match) const;
    // Rows first to last (either way round) marked, every other row not, or
    // left as it is with keep; true when any row changed.
    bool markRange(int first, int last, bool keep);

    // Each row lives on its own and the order is a list of pointers, so that
    // a row put in or taken out moves pointers, never texts: filling a sorted
    // list one row at a time, even in its worst order, stays quick.
    std::vector<ListRow*> rows_;
    int selection_ = -1;
    int anchor_ = -1;
    int top_ = 0;
};

}  // namespace layer::user
