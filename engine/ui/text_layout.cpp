/*
 * Lays styled runs out as lines of glyph quads, or only measures them when no output is given.
 * Runs are first flattened into one item per codepoint, then given advances, cut into lines,
 * measured, and finally placed by alignment. Lines refer to items by index, so the item list must
 * stay unchanged once line breaking starts. Screen y grows upwards, so lines are placed from the
 * top by subtracting their heights.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"

namespace peel {
namespace {

// Decodes one UTF-8 character and moves i past it, by at least one byte, so the caller's loop
// ends. The bytes C3 A9 give 3 from the lead byte, then 3 * 64 + 41 = 233. Malformed input yields
// the replacement character U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that broke the sequence is not consumed; it is decoded afresh on the next call.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

struct Item {
    uint32_t cp;
    FontFace face;
    int px;
    Color color;
    float x = 0; // pen position within its line
    float advance = 0;
};

struct Line {
    // The end is exclusive, and the space or newline that caused a break belongs to neither line.
    size_t begin = 0, end = 0; // items
    float width = 0;
    float ascent = 0, descent = 0, height = 0;
};

FontFace faceOf(const TextStyle& s) {
    if (s.bold && s.italic) return FontFace::BoldItalic;
    if (s.bold) return FontFace::Bold;
    if (s.italic) return FontFace::Italic;
    return FontFace::Regular;
}

} // namespace

TextLayoutResult layoutText(const std::vector<TextRun>& runs, const UiRect& rect,
                            const TextLayoutSettings& settings, FontLibrary& fonts,
                            std::vector<UiQuad>* out) {
    TextLayoutResult result;
    if (!fonts.available()) return result;
    // The buffers keep their capacity between calls on the same thread, so they must be cleared
    // before use.
    thread_local std::vector<Item> items;
    thread_local std::vector<Line> lines;
    items.clear();
    lines.clear();
    for (const TextRun& run : runs) {
        // Size 32 at a pixel scale of 1.5 becomes 48; tiny text is held at one pixel.
        int px = std::max(1, int(std::lround(run.style.size * settings.pixelScale)));
        FontFace face = faceOf(run.style);
        for (size_t i = 0; i < run.text.size();) {
            uint32_t cp = nextCodepoint(run.text, i);
            // Dropping '\r' makes "\r\n" a single break.
            if (cp == '\r') continue;
            items.push_back({cp, face, px, run.style.color});
        }
    }
    const float maxWidth = std::fabs(rect.size.x);

    // Advances with kerning between neighbours of the same face and size.
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.cp == '\n') continue;
        it.advance = fonts.glyph(it.face, it.px, it.cp).advance;
        // The kerning is added to the left glyph's advance, so line widths and pen positions
        // include it without further work.
        if (i + 1 < items.size() && items[i + 1].face == it.face && items[i + 1].px == it.px &&
            items[i + 1].cp != '\n')
            it.advance += fonts.kerning(it.face, it.px, it.cp, items[i + 1].cp);
    }

    // Lines: forced breaks at '\n'; with wrapping, a break at the last space
    // before the line grows wider than the rect (a longer word overflows).
    Line line;
    float x = 0;
    size_t lastSpace = SIZE_MAX;
    auto finish = [&](size_t end, size_t next) {
        line.end = end;
        lines.push_back(line);
        line = Line{};
        line.begin = next;
        x = 0;
        lastSpace = SIZE_MAX;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.cp == '\n') {
            finish(i, i + 1);
            continue;
        }
        // A space may hang over the edge without causing a break. Once a line has no space left to
        // break at, its word simply runs on.
        if (settings.wrap && it.cp != ' ' && x + it.advance > maxWidth && lastSpace != SIZE_MAX) {
            size_t restart = lastSpace + 1;
            finish(lastSpace, restart);
            // The start of the word was already placed on the old line and has to move. With "aa
            // bb", 10 pixels per character and a width of 45, the second b would reach 50; the
            // first b goes back to 0 and the second follows at 10.
            for (size_t k = restart; k < i; ++k) {
                items[k].x = x;
                x += items[k].advance;
            }
        }
        if (it.cp == ' ') lastSpace = i;
        it.x = x;
        x += it.advance;
    }
    // The last line has no newline to close it. This also gives empty text one empty line, which
    // has a height of its own.
    finish(items.size(), items.size());

    // Line metrics: the tallest size on each line decides its height.
    int basePx =
        std::max(1, int(std::lround((runs.empty() ? 32.0f : runs.front().style.size) * settings.pixelScale)));
    float total = 0, widest = 0;
    for (Line& l : lines) {
        l.width = 0;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            // A space that ends the line is left out of the width, so it does not push centred or
            // right-aligned text to the left.
            if (it.cp != ' ' || k + 1 < l.end) l.width = std::max(l.width, it.x + it.advance);
            FontMetrics m = fonts.metrics(it.face, it.px);
            l.ascent = std::max(l.ascent, m.ascent);
            l.descent = std::max(l.descent, m.descent);
            l.height = std::max(l.height, m.lineHeight() * settings.lineSpacing);
        }
        if (l.begin == l.end) { // an empty line keeps the height of the text's size
            FontMetrics m = fonts.metrics(FontFace::Regular, basePx);
            l.ascent = m.ascent;
            l.descent = m.descent;
            l.height = m.lineHeight() * settings.lineSpacing;
        }
        total += l.height;
        widest = std::max(widest, l.width);
    }
    result.extent = {widest, total};
    result.lines = int(lines.size());
    if (!out) return result;

    // The enum runs row by row with three columns each: LowerCenter is 7, which gives column 1 and
    // row 2.
    int column = int(settings.alignment) % 3, row = int(settings.alignment) / 3;
    float top = rect.max().y;
    if (row == 1) top = rect.min.y + rect.size.y * 0.5f + total * 0.5f;
    if (row == 2) top = rect.min.y + total;
    float y = top;
    for (const Line& l : lines) {
        // Extra line height is split evenly above and below the glyphs. For y 100, height 40,
        // ascent 30 and descent 6, the spare 4 puts 2 above and the baseline at 68. Rounding puts
        // it on a whole pixel.
        float baseline = std::round(y - (l.height - l.ascent - l.descent) * 0.5f - l.ascent);
        float left = rect.min.x;
        if (column == 1) left = rect.min.x + (rect.size.x - l.width) * 0.5f;
        if (column == 2) left = rect.max().x - l.width;
        left = std::round(left);
        for (size_t k = l.begin; k < l.end; ++k) {
            const Item& it = items[k];
            Glyph g = fonts.glyph(it.face, it.px, it.cp);
            // Skipping a glyph leaves no gap in the count, because each item's pen position was
            // fixed during line breaking.
            if (!g.visible) continue;
            UiQuad q;
            q.min = {left + it.x + g.offset.x, baseline + g.offset.y};
            q.max = q.min + g.size;
            q.uvMin = g.uvMin;
            q.uvMax = g.uvMax;
            q.color = it.color;
            q.image = fonts.atlas();
            out->push_back(std::move(q));
        }
        y -= l.height;
    }
    return result;
}

} // namespace peel
