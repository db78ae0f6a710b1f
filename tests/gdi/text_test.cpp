// Text in the system font: extents, glyphs against the font file itself,
// boxes for what the font lacks, DrawText layout, prefixes and tabs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/text_layout.h"
#include "platform/kernel/codepage.h"
#include "tests/gdi/gdi_test_support.h"
#include "tests/support/scratch_dir.h"

using layer::Rect;

namespace {

// Draws or measures short strings through the GDI text calls and compares the outcome with pixels
// and numbers worked out separately. Drawing tests select white transparent text with
// WhiteOnBlack, draw into a MemoryImage, and turn pixels into rows of '#' and '.' with Rendered,
// which are then compared with GlyphFromFile or Box; layout tests compare a DrawText or
// TabbedTextOut image with one built from plain TextOut calls. The byte counts and widths used
// here need the string literals to be Shift-JIS: "日A" is passed as 3 bytes. The system font is
// shared by the whole process, so a test that replaces it has to put it back.
constexpr const char* kFontFile = "/usr/share/unifont/unifont_jp.hex";

class TextTest : public GdiTest {};

// The glyph of code as the font file spells it, read here on its own.
std::vector<std::string> GlyphFromFile(unsigned code) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04X:", code);
    std::ifstream in(kFontFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string bits = line.substr(5);
        const int width = static_cast<int>(bits.size()) / 4;  // 32 digits: 8 wide, 64: 16 wide
        std::vector<std::string> rows;
        for (int y = 0; y < 16; ++y) {
            const unsigned long v = std::stoul(
                bits.substr(static_cast<size_t>(y * width / 4), static_cast<size_t>(width / 4)), nullptr, 16);
            std::string row;
            for (int x = 0; x < width; ++x) row += (v >> (width - 1 - x)) & 1 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    return {};
}

// A w x 16 area of the image at (x, 0): '#' where the text colour (white) is.
std::vector<std::string> Rendered(MemoryImage& image, int x, int w) {
    std::vector<std::string> rows;
    for (int y = 0; y < 16; ++y) {
        std::string row;
        // The match is exact, so a background of another colour counts as '.' just as black does.
        for (int i = 0; i < w; ++i) row += image.at(x + i, y) == 0xFFFFFF ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Sets drawing state but paints nothing: the image itself has to start out non-white for Rendered
// to tell text from background.
void WhiteOnBlack(HDC dc) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
}

// The extent packs the width into the low word and the height into the high word.
int Width(HDC dc, const char* text) { return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text)))); }

TEST_F(TextTest, FontIsThere) { ASSERT_TRUE(layer::gdi::SystemFontAvailable()) << "Debian's unifont package"; }

TEST_F(TextTest, ExtentsOfHalfAndFullWidthText) {
    HDC dc = CreateCompatibleDC(0);
    struct {
        const char* text;
        int width;
    } const cases[] = {
        {"ABC", 24},   {"日本語", 48}, {"ｱｲｳｴｵ", 40},  // half-width katakana: one byte each
        {"A日ｶ", 32},  {"\x88", 8},                    // a lead byte at the end: one unknown character
        {"A\x88", 16}, {"\t", 8},      {"", 0},
    };
    for (const auto& c : cases) {
        const DWORD extent = GetTextExtent(dc, c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(LOWORD(extent), c.width) << c.text;
        EXPECT_EQ(HIWORD(extent), 16) << c.text;
    }
    EXPECT_EQ(GetTextExtent(dc, "ABC", -5), static_cast<DWORD>(MAKELONG(0, 16)));
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmMaxCharWidth, 16);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(GetTextExtent(0x7777, "A", 1), 0u);
    DeleteDC(dc);
}

TEST_F(TextTest, GlyphsMatchTheFontFile) {
    struct {
        const char* text;
        unsigned code;
        int cell;
    } const cases[] = {
        {"A", 0x41, 8},     {"g", 0x67, 8},   {"ｱ", 0xFF71, 8},  // half-width katakana stays half-width
        {"日", 0x65E5, 16}, {"α", 0x3B1, 16},  // a double-byte character with a narrow glyph: centred in its cell
    };
    for (const auto& c : cases) {
        MemoryImage image(24, 16);
        WhiteOnBlack(image.dc);
        EXPECT_TRUE(TextOut(image.dc, 0, 0, c.text, static_cast<int>(std::strlen(c.text))));
        std::vector<std::string> expected = GlyphFromFile(c.code);
        ASSERT_FALSE(expected.empty()) << c.text;
        const int pad = (c.cell - static_cast<int>(expected[0].size())) / 2;
        for (std::string& row : expected) row = std::string(pad, '.') + row + std::string(24 - pad - row.size(), '.');
        EXPECT_EQ(Rendered(image, 0, 24), expected) << c.text;
    }
}

// The box drawn for a character without a glyph: a frame inset by width / 8, rows 2 to 13.
std::vector<std::string> Box(int width) {
    // Width 8 gives an inset of 1 and a frame over columns 1 to 6; width 16 gives 2 and columns 2
    // to 13.
    const int inset = width / 8;
    std::vector<std::string> rows(16, std::string(static_cast<size_t>(width), '.'));
    for (int y = 2; y <= 13; ++y) {
        for (int x = inset; x < width - inset; ++x) {
            if (y == 2 || y == 13 || x == inset || x == width - inset - 1) rows[y][x] = '#';
        }
    }
    return rows;
}

TEST_F(TextTest, UnknownCharactersAreBoxes) {
    MemoryImage image(40, 16);
    WhiteOnBlack(image.dc);
    TextOut(image.dc, 0, 0, "\t", 1);  // a control character's glyph is too wide for its cell
    EXPECT_EQ(Rendered(image, 0, 8), Box(8));
    TextOut(image.dc, 8, 0, "\xF0\x40", 2);  // a user-defined character: the font has no glyph
    EXPECT_EQ(Rendered(image, 8, 16), Box(16));
    TextOut(image.dc, 24, 0, "\x88", 1);  // a lead byte without its second byte
    EXPECT_EQ(Rendered(image, 24, 8), GlyphFromFile(0xFFFD)) << "the replacement character";

    // Without a font file every character is a box and nothing else changes.
    layer::gdi::HexFont saved = layer::gdi::ReplaceSystemFont(layer::gdi::HexFont::Load("/nonexistent/font.hex"));
    // The old font is held in saved until it is put back below. The checks in between are EXPECTs,
    // which carry on after a failure; an ASSERT could return early and leave later tests without a
    // font.
    EXPECT_FALSE(layer::gdi::SystemFontAvailable());
    MemoryImage plain(8, 16);
    WhiteOnBlack(plain.dc);
    EXPECT_TRUE(TextOut(plain.dc, 0, 0, "A", 1));
    EXPECT_EQ(Rendered(plain, 0, 8), Box(8));
    // Cell widths come from the character, not from a glyph: 8 + 16 without any font loaded.
    EXPECT_EQ(Width(plain.dc, "A日"), 24);
    layer::gdi::ReplaceSystemFont(std::move(saved));
    EXPECT_TRUE(layer::gdi::SystemFontAvailable());
}

// The font file's lines: a glyph 8 or 16 dots wide; a line that is not one
// (a bad digit, a wrong length, a code past the Basic Multilingual Plane, no
// code) is skipped and leaves what came before; a later glyph of a code
// takes its place; CRLF ends lines as LF does.
TEST(HexFontTest, GlyphsOfTheFileAndTheLinesItSkips) {
    const std::string eight(32, 'F');
    const std::string sixteen = "0102" + std::string(60, '0');
    petal_test::ScratchDir dir;
    dir.write("font.hex", "0041:" + eight + "\n" + "3042:" + sixteen + "\r\n" + "0042:" + std::string(31, 'F') +
                              "G\n" +                                   // a bad digit
                              "0043:" + std::string(30, 'F') + "\n" +   // too short
                              "10000:" + eight + "\n" +                 // past the plane
                              ":" + eight + "\n" +                      // no code
                              "0041:" + std::string(32, '0') + "\n" +   // again, in place of the first
                              "3042:" + std::string(63, '0') + "x\n" +  // bad: the first stays
                              "0044:" + eight);                         // no end of line
    const layer::gdi::HexFont font = layer::gdi::HexFont::Load((dir / "font.hex").string());
    ASSERT_FALSE(font.empty());
    const layer::gdi::Glyph a = font.find(U'A');
    ASSERT_EQ(a.width, 8);
    EXPECT_EQ(a.rows[0], 0x00);
    EXPECT_EQ(a.rows[15], 0x00);
    const layer::gdi::Glyph hiragana = font.find(U'\u3042');
    ASSERT_EQ(hiragana.width, 16);
    EXPECT_EQ(hiragana.rows[0], 0x01);
    EXPECT_EQ(hiragana.rows[1], 0x02);
    EXPECT_EQ(hiragana.rows[2], 0x00);
    EXPECT_EQ(font.find(U'B').width, 0);
    EXPECT_EQ(font.find(U'C').width, 0);
    EXPECT_EQ(font.find(0x10000).width, 0);
    ASSERT_EQ(font.find(U'D').width, 8);
    EXPECT_EQ(font.find(U'D').rows[15], 0xFF);

    // No glyph at all, no file, or a directory: an empty font.
    dir.write("none.hex", "0042:" + std::string(31, 'F') + "G\n");
    std::filesystem::create_directory(dir / "folder.hex");
    for (const char* name : {"none.hex", "missing.hex", "folder.hex"})
        EXPECT_TRUE(layer::gdi::HexFont::Load((dir / name).string()).empty()) << name;
}

TEST_F(TextTest, OpaqueTextFillsItsCells) {
    // image.at gives red in the high byte, so RGB(0, 0, 255) reads back as 0x0000FF, unlike the
    // COLORREF value itself.
    MemoryImage image(40, 20, RGB(0, 0, 255));
    SetBkColor(image.dc, RGB(0, 255, 0));
    SetTextColor(image.dc, RGB(255, 255, 255));
    EXPECT_TRUE(TextOut(image.dc, 2, 1, "日A", 3));
    // The text covers 24 x 16 pixels from (2, 1), that is x 2 to 25 and y 1 to 16. The first two
    // points are opposite corners inside it; the next three lie one pixel outside on the right,
    // left and bottom.
    EXPECT_EQ(image.at(2, 1), 0x00FF00u);
    EXPECT_EQ(image.at(25, 16), 0x00FF00u);
    EXPECT_EQ(image.at(26, 16), 0x0000FFu);
    EXPECT_EQ(image.at(1, 1), 0x0000FFu);
    EXPECT_EQ(image.at(2, 17), 0x0000FFu);
    // The right and bottom edges are exclusive. The image's initial fill must not be part of the
    // changed area, or the rectangle would be the whole bitmap.
    EXPECT_EQ(image.pixels().takeDirty(), (Rect{2, 1, 26, 17}));
    // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the text inside it.
    PatBlt(image.dc, 0, 0, 40, 20, BLACKNESS);
    // Transparent mode stops the cells from being filled, yet ETO_OPAQUE still has to paint the
    // rectangle in the background colour. Row 19 lies below the 16 rows of text, so green there
    // comes from that fill.
    SetBkMode(image.dc, TRANSPARENT);
    RECT r{0, 0, 4, 20};
    EXPECT_TRUE(ExtTextOut(image.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "AAAA", 4, nullptr));
    EXPECT_EQ(image.at(0, 19), 0x00FF00u);
    for (int y = 0; y < 16; ++y) EXPECT_NE(image.at(4, y), 0xFFFFFFu) << "drawn past the clip rectangle";
    // Advances per byte.
    MemoryImage spaced(40, 16);
    WhiteOnBlack(spaced.dc);
    // The first "A" advances by 20 instead of 8, so the second starts at x = 20 and must look the
    // same as the first.
    const int16_t dx[] = {20, 0, 0};
    EXPECT_TRUE(ExtTextOut(spaced.dc, 0, 0, 0, nullptr, "AA", 2, dx));
    EXPECT_EQ(Rendered(spaced, 20, 8), Rendered(spaced, 0, 8));
}

TEST_F(TextTest, DrawTextPlacesLinesLikeTextOut) {
    struct {
        const char* name;
        UINT format;
        int x, y;  // where "AB" (16 wide) starts in the rectangle (10, 4)-(110, 44)
    } const cases[] = {
        {"left", DT_LEFT | DT_SINGLELINE, 10, 4},
        {"centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 52, 16},
        {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 94, 28},
    };
    for (const auto& c : cases) {
        MemoryImage drawn(120, 50);
        MemoryImage expected(120, 50);
        WhiteOnBlack(drawn.dc);
        WhiteOnBlack(expected.dc);
        RECT r{10, 4, 110, 44};
        const int height = DrawText(drawn.dc, "AB", -1, &r, c.format);
        EXPECT_EQ(height, c.y - 4 + 16) << c.name;
        TextOut(expected.dc, c.x, c.y, "AB", 2);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(drawn.at(x, y), expected.at(x, y)) << c.name << " " << x << "," << y;
    }
}

TEST_F(TextTest, DrawTextCalcRectAndLineBreaks) {
    HDC dc = CreateCompatibleDC(0);
    struct {
        const char* text;
        UINT format;
        int width, height;
    } const cases[] = {
        {"ab\ncde", 0, 24, 32},
        {"ab\r\ncde\r\n", 0, 24, 32},
        {"ab\n\ncde", 0, 24, 48},
        {"ab\ncde", DT_SINGLELINE, 48, 16},  // the breaks are characters then
        {"", 0, 0, 0},
        {"&File", 0, 32, 16},
        {"&File", DT_NOPREFIX, 40, 16},
        {"A&&B", 0, 24, 16},
        {"a\tb", DT_EXPANDTABS, 72, 16},
        {"a\tb", 0, 24, 16},
    };
    // CR LF is one break, and a break at the end adds no empty line, so "ab\r\ncde\r\n" is 32
    // high. A single & takes no width, while && takes that of one character. With DT_EXPANDTABS
    // the tab in "a\tb" goes to 64, the eighth character, and b ends at 72.
    for (const auto& c : cases) {
        // 200 wide and no height: DT_CALCRECT has to move right and bottom to fit the text and
        // leave left and top alone.
        RECT r{5, 7, 205, 7};
        EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.height) << c.text;
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.right, 5 + c.width) << c.text;
        EXPECT_EQ(r.bottom, 7 + c.height) << c.text;
    }
    RECT r{0, 0, 100, 0};
    EXPECT_EQ(DrawText(dc, "ab\ncd", 2, &r, DT_CALCRECT), 16) << "only count bytes";
    EXPECT_EQ(DrawText(dc, nullptr, -1, &r, 0), 0);
    EXPECT_EQ(DrawText(dc, "x", -1, nullptr, 0), 0);
    DeleteDC(dc);
}

// The lines as their characters.
std::vector<std::u32string> LinesOf(const char* text, int width, UINT format = DT_WORDBREAK) {
    std::vector<std::u32string> out;
    for (const layer::gdi::TextLine& line : layer::gdi::LayoutLines(text, format, width)) {
        std::u32string s;
        for (const layer::gdi::Cell& cell : line.cells) s += cell.code;
        out.push_back(s);
    }
    return out;
}

TEST_F(TextTest, WordBreaking) {
    // Breaks at spaces and beside double-byte characters, by the Japanese
    // rules: a mark that may not start a line takes the character before it
    // down with it, an opening bracket goes down with what follows it, and
    // one with no place before it hangs. Four full-width characters to 64 pixels.
    using V = std::vector<std::u32string>;
    struct {
        const char* text;
        int width;
        V lines;
    } const cases[] = {
        {"aaa bbb ccc", 56, V{U"aaa bbb", U"ccc"}},
        {"aaa bbb ccc", 55, V{U"aaa", U"bbb", U"ccc"}},
        {"aaa   bbb", 40, V{U"aaa", U"bbb"}},                // the spaces at a break go
        {"aaaaaaaaaa bb", 40, V{U"aaaaaaaaaa", U"bb"}},      // a long word stays whole
        {"日本語の文章", 40, V{U"日本", U"語の", U"文章"}},  // breaks between double-byte characters
        {"日本語", 8, V{U"日", U"本", U"語"}},               // never inside one
        {"ab日本cd", 40, V{U"ab日", U"本cd"}},
        {"OK 日本語です", 64, V{U"OK 日本", U"語です"}},
        {"  lead", 200, V{U"  lead"}},
        {"one\ntwo three", 48, V{U"one", U"two", U"three"}},
        {"日本語で。次", 64, V{U"日本語", U"で。次"}},
        {"日本語でした、次", 64, V{U"日本語で", U"した、次"}},
        {"言った「はい」と", 64, V{U"言った", U"「はい」", U"と"}},
        {"あいう（え）", 64, V{U"あいう", U"（え）"}},
        {"あいうえっと", 64, V{U"あいう", U"えっと"}},
        {"スキーーーー", 64, V{U"ス", U"キーーーー"}},
        {"ーーーーー", 64, V{U"ーーーーー"}},
        {"日本語の, abc", 64, V{U"日本語", U"の, abc"}},
        {"これは、テストです。", 48, V{U"これ", U"は、テ", U"ストで", U"す。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(LinesOf(c.text, c.width), c.lines);
    }
    EXPECT_EQ(LinesOf("aaa bbb ccc", 8, DT_WORDBREAK | DT_SINGLELINE), V{U"aaa bbb ccc"});
    EXPECT_EQ(LinesOf("aaa bbb ccc", 8, 0), V{U"aaa bbb ccc"});

    HDC dc = CreateCompatibleDC(0);
    RECT r{0, 0, 40, 0};
    EXPECT_EQ(DrawText(dc, "日本語の文章", -1, &r, DT_WORDBREAK | DT_CALCRECT), 48);
    EXPECT_EQ(r.right, 32);
    DeleteDC(dc);
}

TEST_F(TextTest, NoLineOfTheProgramsHelpStartsWithAStopACommaAClosingBracketOrASmallKana) {
    std::ifstream in(PETAL_SOURCE_DIR "/resources/help/PETAL.HLP");
    ASSERT_TRUE(in);
    const std::u32string marks = U"。、，．」』）〕］｝〉》】・：；？！ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string sjis = layer::cp932::FromUtf8(line);
        // Each width a viewer's text may have, in steps of a half-width character.
        for (int width = 160; width <= 560; width += 8) {
            std::vector<std::u32string> shown = LinesOf(sjis.c_str(), width);
            for (size_t i = 1; i < shown.size(); ++i) {
                ++lines;
                EXPECT_EQ(marks.find(shown[i][0]), std::u32string::npos) << line << " in " << width << ", line " << i;
            }
        }
    }
    EXPECT_GT(lines, 1000u);
}

TEST_F(TextTest, PrefixUnderlinesTheNextCharacter) {
    MemoryImage drawn(40, 16);
    MemoryImage plain(40, 16);
    WhiteOnBlack(drawn.dc);
    WhiteOnBlack(plain.dc);
    RECT r{0, 0, 40, 16};
    // The & before b underlines it and takes no space; the one at the end has nothing to mark and
    // disappears, so the rest must equal a plain "abc".
    DrawText(drawn.dc, "a&bc&", -1, &r, DT_LEFT);
    TextOut(plain.dc, 0, 0, "abc", 3);
    for (int x = 0; x < 40; ++x) {
        // The line fills the bottom row of the second cell, x 8 to 15, and replaces whatever the
        // glyph has there.
        const bool under = x >= 8 && x < 16;
        EXPECT_EQ(drawn.at(x, 15), under ? 0xFFFFFFu : plain.at(x, 15)) << x;
        for (int y = 0; y < 15; ++y) ASSERT_EQ(drawn.at(x, y), plain.at(x, y)) << x << "," << y;
    }
}

TEST_F(TextTest, ClippingToTheRectangle) {
    MemoryImage image(64, 32);
    WhiteOnBlack(image.dc);
    // The edge at 12 cuts through the second W, so clipping has to work by pixels, not by whole
    // characters.
    RECT r{0, 0, 12, 16};
    DrawText(image.dc, "WWWW", -1, &r, DT_LEFT | DT_SINGLELINE);
    for (int y = 0; y < 32; ++y)
        for (int x = 12; x < 64; ++x) ASSERT_NE(image.at(x, y), 0xFFFFFFu) << x << "," << y;
    DrawText(image.dc, "WWWW", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    // The loop above found no white from x = 12 on, so white there now comes from the DT_NOCLIP
    // call. The text ends at 4 * 8 = 32.
    bool beyond = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 12; x < 32; ++x) beyond = beyond || image.at(x, y) == 0xFFFFFF;
    EXPECT_TRUE(beyond);
}

TEST_F(TextTest, TabbedText) {
    HDC dc = CreateCompatibleDC(0);
    struct {
        const char* text;
        int count;
        std::vector<int16_t> stops;
        int origin;
        int width;
    } const cases[] = {
        {"a\tb", 0, {}, 0, 72},    // every eight characters
        {"a\tb", 1, {20}, 0, 28},  // every 20 pixels
        {"abc\tb", 1, {20}, 0, 48},
        {"001\tX\tY\t", 3, {24, 100, 200}, 0, 216},  // a tab at a stop goes on to the next
        {"a\tb\tc", 2, {16, 32}, 0, 40},
        {"a\t\tc", 1, {20}, 10, 38},         // stops counted from the origin
        {"a\tb\tc\td", 2, {16, 32}, 0, 56},  // past the last stop a tab is one space
    };
    for (const auto& c : cases) {
        const LONG extent = TabbedTextOut(dc, 0, 0, c.text, static_cast<int>(std::strlen(c.text)), c.count,
                                          c.stops.empty() ? nullptr : c.stops.data(), c.origin);
        EXPECT_EQ(LOWORD(extent), c.width) << c.text;
        EXPECT_EQ(HIWORD(extent), 16);
        const DWORD measured = GetTabbedTextExtent(dc, c.text, static_cast<int>(std::strlen(c.text)), c.count,
                                                   c.stops.empty() ? nullptr : c.stops.data());
        if (c.origin == 0) { EXPECT_EQ(LOWORD(measured), c.width) << c.text; }
    }
    DeleteDC(dc);

    // The list row of the picture dialog: the columns land on the stops, from x.
    MemoryImage drawn(300, 16);
    MemoryImage expected(300, 16);
    WhiteOnBlack(drawn.dc);
    WhiteOnBlack(expected.dc);
    const int16_t stops[] = {40, 120, 200};
    EXPECT_EQ(LOWORD(TabbedTextOut(drawn.dc, 4, 0, "001\tAB\tC:\\X\t", 12, 3, stops, 0)), 196);
    TextOut(expected.dc, 4, 0, "001", 3);
    TextOut(expected.dc, 40, 0, "AB", 2);
    TextOut(expected.dc, 120, 0, "C:\\X", 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(drawn.at(x, y), expected.at(x, y)) << x << "," << y;
}

}  // namespace
