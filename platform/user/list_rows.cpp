/*
 * Keeps a list box's rows as owned heap pointers, with the selection, anchor and top row held as
 * plain indices into them. Inserting and erasing shift the selection and anchor so they stay on
 * the same rows, while the top row is left for the caller to refit through setTop. Choosing goes
 * through markRange for single rows and ranges, and both searches share one circular scan. Nothing
 * here draws or notifies: results and changed flags tell the window code what to do.
 */
#include "platform/user/list_rows.h"

#include <algorithm>
#include <memory>

#include "platform/kernel/kernel.h"

namespace layer::user {

namespace {

// Whether a text begins with prefix: ASCII letters in either case,
// double-byte characters whole and exact.
bool BeginsWith(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        BYTE a = static_cast<BYTE>(text[i]);
        BYTE b = static_cast<BYTE>(prefix[i]);
        // A trail byte can have the value of an ASCII letter, so folding it would make two
        // different characters equal. The pair is compared exactly and skipped together; a prefix
        // ending in a lone lead byte matches nothing.
        if (IsDBCSLeadByte(a)) {
            if (a != b || i + 1 >= prefix.size() || text[i + 1] != prefix[i + 1]) return false;
            ++i;
            continue;
        }
        auto fold = [](BYTE c) { return c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - 'a' + 'A') : c; };
        if (fold(a) != fold(b)) return false;
    }
    return true;
}

// A directory list shows a directory as "[NAME]" and a drive as "[-C-]":
// such a row begins with the name or the letter as well as with its bracket.
bool RowBeginsWith(std::string_view text, std::string_view prefix) {
    if (BeginsWith(text, prefix)) return true;
    if (text.size() < 2 || text[0] != '[') return false;
    // "[-C-]" becomes "C-]" and "[NAME]" becomes "NAME]", so a typed C or N finds them.
    text.remove_prefix(text[1] == '-' ? 2 : 1);
    return BeginsWith(text, prefix);
}

}  // namespace

ListRows::~ListRows() { clear(); }

void ListRows::insert(int index, ListRow row) {
    // The unique_ptr frees the row if growing the vector throws; release comes only once the
    // vector holds the pointer.
    auto made = std::make_unique<ListRow>(std::move(row));
    rows_.insert(rows_.begin() + index, made.get());
    made.release();
    // With the selection at 2, a row put in at 2 pushes it to 3. An unset -1 stays, as index is
    // never negative.
    if (selection_ >= index) ++selection_;
    if (anchor_ >= index) ++anchor_;
}

int ListRows::sortedPlace(const char* text) const {
    // The binary search needs rows already in lstrcmpi order.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), text,
                               [](const char* t, const ListRow* row) { return lstrcmpi(t, row->text.c_str()) < 0; });
    return static_cast<int>(at - rows_.begin());
}

// The index must be valid, which the caller checks.
void ListRows::erase(int index) {
    delete rows_[static_cast<size_t>(index)];
    rows_.erase(rows_.begin() + index);
    for (int* at : {&selection_, &anchor_}) {
        if (*at == index)
            *at = -1;
        else if (*at > index)
            --*at;
    }
}

void ListRows::clear() {
    for (ListRow* row : rows_) delete row;
    rows_.clear();
    selection_ = -1;
    anchor_ = -1;
    top_ = 0;
}

int ListRows::caret() const {
    if (selection_ >= 0) return selection_;
    return count() > 0 ? 0 : -1;
}

bool ListRows::markRange(int first, int last, bool keep) {
    if (first > last) std::swap(first, last);
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        bool in = i >= first && i <= last;
        if (!in && keep) continue;
        ListRow& row = (*this)[i];
        if (row.selected != in) {
            row.selected = in;
            changed = true;
        }
    }
    return changed;
}

bool ListRows::choose(int index, Pick pick, bool keepOthers) {
    if (!valid(index)) return false;
    bool changed = false;
    switch (pick) {
        case Pick::Alone:
            changed = markRange(index, index, false);
            anchor_ = index;
            break;
        case Pick::Range:
            // Without an anchor the range starts and ends at this row. The anchor then stays put:
            // from anchor 2, choosing 5 marks 2 to 5, and choosing 1 next marks 1 to 2 unless
            // keepOthers is set.
            if (!valid(anchor_)) anchor_ = index;
            changed = markRange(anchor_, index, keepOthers);
            break;
        case Pick::Toggle:
            (*this)[index].selected = !(*this)[index].selected;
            anchor_ = index;
            changed = true;
            break;
        case Pick::CaretOnly: break;
    }
    selection_ = index;
    return changed;
}

bool ListRows::mark(int index, bool select) {
    // Marking all rows leaves the caret and anchor where they were.
    if (index == -1) {
        for (ListRow* row : rows_) row->selected = select;
        return true;
    }
    if (!valid(index)) return false;
    (*this)[index].selected = select;
    selection_ = index;
    anchor_ = index;
    return true;
}

int ListRows::markedCount() const {
    auto marked = [](const ListRow* row) { return row->selected; };
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), marked));
}

int ListRows::markedRows(int max, int16_t* out) const {
    int n = 0;
    for (int i = 0; i < count() && n < max; ++i)
        if ((*this)[i].selected) out[n++] = static_cast<int16_t>(i);
    return n;
}

bool ListRows::setTop(int top, int shown) {
    top = std::clamp(top, 0, maxTop(shown));
    if (top == top_) return false;
    top_ = top;
    return true;
}

int ListRows::topShowing(int index, int shown) const {
    if (!valid(index)) return top_;
    if (index < top_) return index;
    // With top 0 and 4 rows shown, index 6 gives 3, so rows 3 to 6 show.
    if (index >= top_ + shown) return index - shown + 1;
    return top_;
}

std::optional<int> ListRows::rowForKey(WPARAM vk, int page) const {
    int from = selection_;
    int to;
    switch (vk) {
        case VK_UP:
        case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = from + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count() - 1; break;
        case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
        case VK_NEXT: to = from < 0 ? page : from + page; break;
        default: return std::nullopt;
    }
    // An empty list gives -1, not nullopt, so KeyDown still counts the key as handled. Testing it
    // first also keeps clamp's upper bound from falling below 0.
    return count() == 0 ? -1 : std::clamp(to, 0, count() - 1);
}

template <typename Match>
int ListRows::findRow(int start, Match match) const {
    int n = count();
    // From -1 the scan begins at row 0. Otherwise start itself is tried last: with 5 rows and
    // start 3 the order is 4, 0, 1, 2, 3.
    if (!valid(start)) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (match((*this)[i])) return i;
    }
    return LB_ERR;
}

int ListRows::findPrefix(int start, std::string_view prefix) const {
    return findRow(start, [prefix](const ListRow& row) { return RowBeginsWith(row.text, prefix); });
}

int ListRows::findData(int start, LPARAM data) const {
    return findRow(start, [data](const ListRow& row) { return row.data == data; });
}

}  // namespace layer::user
