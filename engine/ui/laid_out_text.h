#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"

namespace peel {

class FontLibrary;

// A piece of text laid out once and drawn from then on, until its string,
// its style or settings, the size of its rect or the font atlas change
// (a full atlas starts again, and so does every layout).
class LaidOutText {
public:
    // Appends the text's quads for a rect, tinted; lays it out first when
    // anything it was laid out from changed. With `rich`, the text's tags apply.
    void draw(const std::string& text, const TextStyle& style, bool rich, const UiRect& rect,
              const TextLayoutSettings& settings, FontLibrary& fonts, std::vector<UiQuad>& out,
              const Color& tint = Color(1, 1, 1, 1));
    // Layouts made so far (the misses).
    uint64_t layouts() const { return layouts_; }

private:
    struct Key {
        std::string text;
        TextStyle style;
        bool rich = false;
        Vec2 size{-1};
        TextLayoutSettings settings;
        uint64_t generation = 0;
        bool operator==(const Key&) const = default;
    };
    bool matches(const std::string& text, const TextStyle& style, bool rich, Vec2 size,
                 const TextLayoutSettings& settings, uint64_t generation) const;
    Key key_;
    std::vector<UiQuad> quads_; // relative to the rect's corner
    uint64_t layouts_ = 0;
};

} // namespace peel
