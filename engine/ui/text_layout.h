#pragma once
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"

namespace peel {

class FontLibrary;

// Where text sits in its rect (numbered as designers know them).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextLayoutSettings {
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;      // break lines at spaces to fit the rect's width
    float lineSpacing = 1; // line height factor
    float pixelScale = 1;  // screen pixels per canvas unit
    bool operator==(const TextLayoutSettings&) const = default;
};

struct TextLayoutResult {
    Vec2 extent{0}; // width of the widest line and height of all lines, pixels
    int lines = 0;
};

// Lays runs out in `rect` (screen pixels) and appends one quad per visible
// glyph, in reading order. Glyphs are baked at the pixel size they are drawn at.
TextLayoutResult layoutText(const std::vector<TextRun>& runs, const UiRect& rect,
                            const TextLayoutSettings& settings, FontLibrary& fonts, std::vector<UiQuad>* out);

} // namespace peel
