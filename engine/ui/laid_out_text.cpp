/*
 * Caches text quads between draws. draw compares its inputs with key_, lays out again on a
 * difference, then copies quads_ to the rect's place. Position and tint are not in the key, so
 * moving or tinting text costs no layout.
 */
#include "engine/ui/laid_out_text.h"

#include "engine/ui/font_library.h"

namespace peel {

bool LaidOutText::matches(const std::string& text, const TextStyle& style, bool rich, Vec2 size,
                          const TextLayoutSettings& settings, uint64_t generation) const {
    // layouts_ is 0 before the first layout, so the initial key_ never matches.
    return layouts_ > 0 && key_.generation == generation && key_.size == size && key_.rich == rich &&
           key_.style == style && key_.settings == settings && key_.text == text;
}

void LaidOutText::draw(const std::string& text, const TextStyle& style, bool rich, const UiRect& rect,
                       const TextLayoutSettings& settings, FontLibrary& fonts, std::vector<UiQuad>& out,
                       const Color& tint) {
    if (!matches(text, style, rich, rect.size, settings, fonts.generation())) {
        // The generation is taken before the layout: if baking glyphs changes it meanwhile, the
        // next draw lays out again.
        key_ = {text, style, rich, rect.size, settings, fonts.generation()};
        quads_.clear();
        layoutText(rich ? parseRichText(text, style) : plainText(text, style), UiRect{Vec2(0), rect.size},
                   settings, fonts, &quads_);
        ++layouts_;
    }
    const bool tinted = !(tint == Color(1, 1, 1, 1));
    for (const UiQuad& q : quads_) {
        UiQuad& o = out.emplace_back(q);
        o.min += rect.min;
        o.max += rect.min;
        if (tinted)
            o.color = {q.color.r * tint.r, q.color.g * tint.g, q.color.b * tint.b, q.color.a * tint.a};
    }
}

} // namespace peel
