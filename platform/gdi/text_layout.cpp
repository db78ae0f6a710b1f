#include "platform/gdi/text_layout.h"

#include <string_view>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"

namespace layer::gdi {

namespace {

// Sets *length to the bytes the character took; the caller must advance by that much to stay in
// step with double-byte characters.
Cell DecodeCell(std::string_view text, size_t pos, size_t* length) {
    Cell c;
    c.code = cp932::DecodeChar(text, pos, length);
    c.doubleByte = *length == 2;
    c.width = c.doubleByte ? 2 * kCharWidth : kCharWidth;
    return c;
}

// The characters of each paragraph (text between line breaks), without
// positions: prefixes resolved, tabs marked blank when they expand.
std::vector<std::vector<Cell>> Paragraphs(std::string_view text, UINT format) {
    const bool singleLine = format & DT_SINGLELINE;
    const bool prefix = !(format & DT_NOPREFIX);
    std::vector<std::vector<Cell>> paragraphs;
    std::vector<Cell> current;
    // Text that ends in a break gets no extra paragraph: "a\n" is one, while "a\n\nb" is three
    // with an empty one between. A lone "&" counts as something, so it gives a paragraph without
    // cells.
    bool pending = false;  // something since the last break
    bool underlineNext = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (!singleLine && (c == '\n' || c == '\r')) {
            paragraphs.push_back(std::move(current));
            current.clear();
            pending = underlineNext = false;
            // A carriage return with its line feed is one break; in the opposite order they are
            // two.
            pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            continue;
        }
        pending = true;
        if (prefix && c == '&') {
            // "&&" shows one ampersand; "&x" underlines x.
            if (pos + 1 < text.size() && text[pos + 1] == '&') {
                current.push_back(Cell{0, kCharWidth, U'&'});
                pos += 2;
            } else {
                underlineNext = true;
                ++pos;
            }
            continue;
        }
        size_t length = 1;
        Cell cell = DecodeCell(text, pos, &length);
        // The exchange clears the flag, so one prefix underlines one character.
        cell.underline = std::exchange(underlineNext, false);
        cell.blank = cell.code == U'\t' && (format & DT_EXPANDTABS);
        current.push_back(cell);
        pos += length;
    }
    if (pending) paragraphs.push_back(std::move(current));
    return paragraphs;
}

int LineEnd(const TextLine& line) { return line.cells.empty() ? 0 : line.cells.back().x + line.cells.back().width; }

// The Japanese rules of line breaking: the marks that never start a line
// (closing brackets, stops and commas, the marks after a word, the long
// vowel, small kana) and those that never end one (opening brackets).
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kMarks =
        U"、。，．,.・：；:;？！?!‼⁇⁈⁉゛゜ヽヾゝゞ々〻ー‐゠–〜"
        U"）〕］｝〉》」』】〙〗’”»)]}"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
        U"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ";
    return kMarks.find(c) != std::u32string_view::npos;
}
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kMarks = U"（〔［｛〈《「『【〘〖‘“«([{｢";
    return kMarks.find(c) != std::u32string_view::npos;
}

// Before which cells a line may end: before a space that follows something
// else, or before or after a double-byte character; never where the next
// line would start with a mark that starts none, nor where this one would
// end with one that ends none (spaces at the break aside).
std::vector<bool> BreakPlaces(const std::vector<Cell>& cells) {
    std::vector<bool> can(cells.size() + 1, false);
    for (size_t i = 1; i < cells.size(); ++i) {
        const bool space = cells[i].code == U' ';
        if (space ? cells[i - 1].code == U' ' : !(cells[i].doubleByte || cells[i - 1].doubleByte)) continue;
        size_t next = i;
        while (next < cells.size() && cells[next].code == U' ') ++next;
        size_t end = i;
        while (end > 0 && cells[end - 1].code == U' ') --end;
        if (next < cells.size() && NoLineStart(cells[next].code)) continue;
        if (end > 0 && NoLineEnd(cells[end - 1].code)) continue;
        can[i] = true;
    }
    return can;
}

// Greedy breaking: a line ends at the last place it may (BreakPlaces) that
// keeps it inside maxWidth, so that a mark that may not start a line takes
// the character before it down with it. A word wider than the line stays
// whole, and a mark with no place before it hangs past the width. Spaces at
// a break vanish.
void BreakParagraph(const std::vector<Cell>& cells, bool wordBreak, int maxWidth, std::vector<TextLine>& lines) {
    const TabStops tabs;
    const std::vector<bool> can = BreakPlaces(cells);
    TextLine line;
    size_t lineStart = 0;
    size_t breakAt = 0;  // index in line.cells where it may end; 0: nowhere yet
    size_t i = 0;
    while (i < cells.size()) {
        Cell c = cells[i];
        c.x = LineEnd(line);
        if (c.blank) c.width = tabs.next(c.x) - c.x;
        const bool space = c.code == U' ';
        if (wordBreak && !space && !line.cells.empty() && c.x + c.width > maxWidth) {
            const size_t at = can[i] ? line.cells.size() : breakAt;
            if (at > 0) {
                line.cells.resize(at);
                line.width = LineEnd(line);
                lines.push_back(std::move(line));
                line = {};
                breakAt = 0;
                i = lineStart + at;
                while (i < cells.size() && cells[i].code == U' ') ++i;
                lineStart = i;
                continue;
            }
        }
        line.cells.push_back(c);
        if (can[i + 1]) breakAt = line.cells.size();
        ++i;
    }
    line.width = LineEnd(line);
    lines.push_back(std::move(line));
}

}  // namespace

TabStops TabStops::FromList(int count, const int16_t* stops, int origin) {
    TabStops t;
    t.origin = origin;
    if (count == 1 && stops && stops[0] > 0) {
        t.interval = stops[0];
    } else if (count > 1 && stops) {
        // The span only views the caller's array, which must outlive the TabStops. A single stop
        // of zero or less leaves the default interval of 64.
        t.stops = {stops, static_cast<size_t>(count)};
    }
    return t;
}

int TabStops::next(int x) const {
    if (!stops.empty()) {
        // Takes the first entry beyond x in list order, so the stops must ascend for it to be the
        // nearest.
        for (int16_t s : stops) {
            if (origin + s > x) return origin + s;
        }
        return x + kCharWidth;
    }
    const int relative = x - origin;
    int q = relative / interval;
    // Division rounds toward zero, so positions left of the origin need one less: with origin 0
    // and interval 64, x = -10 goes to 0, not 64. A position exactly on a stop moves to the next
    // one.
    if (relative < 0 && relative % interval != 0) --q;
    return origin + (q + 1) * interval;
}

std::vector<Cell> LayoutRun(std::string_view text, int start, const TabStops* tabs) {
    std::vector<Cell> cells;
    int x = start;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = 1;
        Cell c = DecodeCell(text, pos, &length);
        c.x = x;
        if (tabs && c.code == U'\t') {
            c.blank = true;
            c.width = tabs->next(x) - x;
        }
        x += c.width;
        cells.push_back(c);
        pos += length;
    }
    return cells;
}

std::vector<TextLine> LayoutLines(std::string_view text, UINT format, int maxWidth) {
    std::vector<TextLine> lines;
    const bool wordBreak = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    for (const std::vector<Cell>& paragraph : Paragraphs(text, format)) {
        BreakParagraph(paragraph, wordBreak, maxWidth, lines);
    }
    return lines;
}

}  // namespace layer::gdi
