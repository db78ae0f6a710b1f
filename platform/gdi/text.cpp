// Text output and measurement in the system font. Glyphs are drawn in the
// text colour; in OPAQUE mode each character cell is first filled with the
// background colour. A character the font lacks, or whose glyph is wider than
// its cell, is drawn as a box.
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text_layout.h"

namespace layer::gdi {

namespace {

// The last of a cell's 16 rows, so the underline stays inside the area that is filled and marked
// dirty for that cell.
constexpr int kUnderlineRow = 15;

// One text call's drawing state: its own copy of the canvas, so that a clip can be narrowed for
// that call, and colours already turned into pixels. Positions passed in are logical.
struct TextDraw {
    Canvas canvas;
    uint32_t foreground;
    uint32_t background;
    bool opaque;

    // Shifts the point into surface coordinates and tests it against the clip. Surface::row checks
    // no range, so this test is what holds back writes outside the clip. Marking dirty is left to
    // cells().
    void plot(int x, int y) const {
        const int sx = x + canvas.originX, sy = y + canvas.originY;
        if (canvas.clip.contains(sx, sy)) canvas.surface->row(sy)[sx] = foreground;
    }

    void glyph(const Cell& cell, int x, int y) const {
        const Glyph g = SystemFont().find(cell.code);
        if (g.width == 0 || g.width > cell.width) {
            // The box stands in one pixel from each side of an 8-pixel cell and two from each side
            // of a 16-pixel one.
            const int inset = cell.width / kCharWidth;
            ForEachFramePixel(Rect{x + inset, y + 2, x + cell.width - inset, y + 14},
                              [&](int px, int py) { plot(px, py); });
            return;
        }
        // A narrow glyph is centred: one 8 pixels wide in a 16-pixel cell starts at x + 4.
        const int left = x + (cell.width - g.width) / 2;
        // Rows are packed bits with the leftmost pixel in the high bit. In a 16-pixel glyph,
        // column 10 is in the row's second byte under mask 0x20.
        const int bytesPerRow = g.width / 8;
        for (int row = 0; row < HexFont::kHeight; ++row) {
            for (int col = 0; col < g.width; ++col) {
                if (g.rows[row * bytesPerRow + col / 8] & (0x80 >> (col % 8))) plot(left + col, y + row);
            }
        }
    }

    // The cells at (x, y); cell positions are relative to x.
    void cells(const std::vector<Cell>& cells, int x, int y) const {
        Rect painted;
        for (const Cell& cell : cells) {
            const int cx = x + cell.x;
            const Rect area = canvas.toSurface(LogicalRect(cx, y, cell.width, kLineHeight));
            if (area.empty()) continue;
            // The fill has to come before the glyph and the underline, or it would erase them. A
            // blank cell gets the fill but no glyph.
            if (opaque) Raster(*canvas.surface, area, nullptr, 0, 0, background, kPatCopy);
            if (!cell.blank) glyph(cell, cx, y);
            if (cell.underline) {
                const Rect line = canvas.toSurface(LogicalRect(cx, y + kUnderlineRow, cell.width, 1));
                if (!line.empty()) Raster(*canvas.surface, line, nullptr, 0, 0, foreground, kPatCopy);
            }
            painted = painted.unite(area);
        }
        // One mark for the whole call. When every cell was clipped away, painted is still empty
        // and nothing is marked.
        canvas.surface->markDirty(painted);
    }
};

// Gives nothing when the context has no canvas. ExtTextOut then fails, while TabbedTextOut and
// DrawText still return their measurements.
std::optional<TextDraw> TextDrawOf(const DeviceContext& dc) {
    std::optional<Canvas> canvas = CanvasOf(dc);
    if (!canvas) return std::nullopt;
    return TextDraw{*canvas, ToPixel(dc.textColor), ToPixel(dc.bkColor), dc.bkMode == OPAQUE};
}

// Narrows a canvas to a logical rectangle.
Canvas ClippedTo(Canvas canvas, const Rect& logical) {
    canvas.clip = canvas.toSurface(logical);
    return canvas;
}

// A null pointer or a count of zero or less becomes empty text, which lays out to no cells.
std::string_view TextOf(LPCSTR text, long count) {
    if (!text || count <= 0) return {};
    return {text, static_cast<size_t>(count)};
}

// Width in the low word, line height in the high one: five single-byte characters give 40 and 16,
// or 0x00100028. The width keeps only its low 16 bits.
DWORD Extent(int width) { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), kLineHeight)); }

}  // namespace

}  // namespace layer::gdi

using namespace layer::gdi;
using layer::Rect;

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    if (!FindDC(hdc) || !metrics) return FALSE;
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = kLineHeight;
    // Ascent and descent together must make up tmHeight: 14 + 2 = 16.
    metrics->tmAscent = 14;
    metrics->tmDescent = 2;
    metrics->tmAveCharWidth = kCharWidth;
    metrics->tmMaxCharWidth = 2 * kCharWidth;
    metrics->tmWeight = FW_NORMAL;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmPitchAndFamily = 0x30;  // modern family; the low bit clear: fixed pitch
    metrics->tmCharSet = SHIFTJIS_CHARSET;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

// count is in bytes. Without tab stops a tab is an ordinary 8-pixel cell. Empty text still reports
// a height of 16, so a result of 0 means the context was not found.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    if (!FindDC(hdc)) return 0;
    return Extent(RunEnd(LayoutRun(TextOf(text, count), 0, nullptr), 0));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int16_t* tabStops) {
    if (!FindDC(hdc)) return 0;
    // The run starts at 0 and so does the tab origin, so stops are measured from the start of the
    // text.
    const TabStops tabs = TabStops::FromList(tabCount, tabStops, 0);
    return Extent(RunEnd(LayoutRun(TextOf(text, count), 0, &tabs), 0));
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // Refused before the cast, which would turn -1 into a huge unsigned count.
    if (count < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int16_t* dx) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    std::optional<TextDraw> draw = TextDrawOf(*dc);
    if (!draw) return FALSE;
    // The rectangle is filled whatever the background mode, and marked dirty here because cells()
    // marks only the character cells.
    if (rect && (options & ETO_OPAQUE)) {
        const Rect r = draw->canvas.toSurface(FromRECT(*rect));
        if (!r.empty()) {
            Raster(*draw->canvas.surface, r, nullptr, 0, 0, draw->background, kPatCopy);
            draw->canvas.surface->markDirty(r);
        }
    }
    if (rect && (options & ETO_CLIPPED)) draw->canvas = ClippedTo(draw->canvas, FromRECT(*rect));
    std::vector<Cell> cells = LayoutRun(TextOf(text, count), 0, nullptr);
    // dx needs an entry for each byte of text. With advances 8, 6, 6, a single-byte character sits
    // at 0, a double-byte one at 8, and the next would start at 20. Only positions change: each
    // cell keeps its width, so wide advances leave gaps in the background.
    if (dx) {
        // One advance per byte: a double-byte character moves by the sum of its two.
        int at = 0;
        size_t byte = 0;
        for (Cell& cell : cells) {
            cell.x = at;
            at += dx[byte] + (cell.doubleByte ? dx[byte + 1] : 0);
            byte += cell.doubleByte ? 2 : 1;
        }
    }
    draw->cells(cells, ClampCoord(x), ClampCoord(y));
    return TRUE;
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabStops,
                   int tabOrigin) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    const int left = ClampCoord(x);
    const TabStops tabs = TabStops::FromList(tabCount, tabStops, ClampCoord(tabOrigin));
    // The run is laid out from left itself, not 0, because stops count from tabOrigin in the same
    // coordinates. The cells therefore already hold their final x and are drawn from 0. With left
    // and origin both 100 and default tabs, "A", tab, "B" puts B at 164 and returns a width of 72.
    const std::vector<Cell> cells = LayoutRun(TextOf(text, count), left, &tabs);
    if (std::optional<TextDraw> draw = TextDrawOf(*dc)) draw->cells(cells, 0, ClampCoord(y));
    return static_cast<LONG>(Extent(RunEnd(cells, left) - left));
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !rect || !text) return 0;
    // A negative count means the text runs to its terminating zero.
    const std::string_view s = count < 0 ? std::string_view(text) : TextOf(text, count);
    const Rect box = FromRECT(*rect);
    const std::vector<TextLine> lines = LayoutLines(s, format, box.width());
    const int height = static_cast<int>(lines.size()) * kLineHeight;
    // Measuring only: left and top stay, right and bottom move to fit the text, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const TextLine& line : lines) width = std::max(width, line.width);
        rect->right = static_cast<int16_t>(box.left + width);
        rect->bottom = static_cast<int16_t>(box.top + height);
        return height;
    }
    int top = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            // In a box 40 high the line starts 12 below the top. In one only 10 high it starts 3
            // above, and the clip cuts it unless DT_NOCLIP is set.
            top = box.top + (box.height() - kLineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            top = box.bottom - kLineHeight;
        }
    }
    if (std::optional<TextDraw> draw = TextDrawOf(*dc)) {
        if (!(format & DT_NOCLIP)) draw->canvas = ClippedTo(draw->canvas, box);
        int y = top;
        for (const TextLine& line : lines) {
            int x = box.left;
            if (format & DT_CENTER) {
                x = box.left + (box.width() - line.width) / 2;
            } else if (format & DT_RIGHT) {
                x = box.right - line.width;
            }
            draw->cells(line.cells, x, y);
            y += kLineHeight;
        }
    }
    // The distance from the box's top to the end of the last line, so it includes the shift from
    // centring or bottom alignment: 12 + 16 = 28 in a box 40 high.
    return top - box.top + height;
}
