#include "engine/ui/text.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/font_library.h"

namespace peel {

std::vector<TextRun> Text::runs() const {
    TextStyle base;
    base.size = float(fontSize);
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    base.color = color;
    return supportRichText ? parseRichText(text, base) : plainText(text, base);
}

Vec2 Text::preferredSize() {
    FontLibrary* fonts = engine().find<FontLibrary>();
    if (!fonts) return Vec2(0);
    TextLayoutSettings s;
    s.wrap = false;
    s.lineSpacing = lineSpacing;
    return layoutText(runs(), UiRect{}, s, *fonts, nullptr).extent;
}

void Text::draw(const UiBox& box, UiDrawContext& context) {
    if (!context.fonts || text.empty()) return;
    CacheKey key{text,
                 fontSize,
                 fontStyle,
                 alignment,
                 supportRichText,
                 wrap,
                 lineSpacing,
                 color,
                 box.screen.size,
                 box.scale,
                 context.fonts->generation()};
    if (!(key == key_)) {
        key_ = std::move(key);
        cached_.clear();
        TextLayoutSettings s;
        s.alignment = alignment;
        s.wrap = wrap;
        s.lineSpacing = lineSpacing;
        s.pixelScale = std::fabs(box.scale.y);
        UiRect local{Vec2(0), box.screen.size};
        layoutText(runs(), local, s, *context.fonts, &cached_);
        ++layouts_;
    }
    Vec2 origin = box.screen.min;
    const Color& t = tint();
    bool tinted = !(t == Color(1, 1, 1, 1));
    for (const UiQuad& q : cached_) {
        UiQuad& out = context.list.quads.emplace_back(q);
        out.min += origin;
        out.max += origin;
        if (tinted) out.color = {q.color.r * t.r, q.color.g * t.g, q.color.b * t.b, q.color.a * t.a};
    }
}

PEEL_REFLECT(FontStyle, "FontStyle") {
    type.enumerator("Normal", FontStyle::Normal)
        .enumerator("Bold", FontStyle::Bold)
        .enumerator("Italic", FontStyle::Italic)
        .enumerator("BoldAndItalic", FontStyle::BoldAndItalic);
}

PEEL_REFLECT(TextAnchor, "TextAnchor") {
    type.enumerator("UpperLeft", TextAnchor::UpperLeft)
        .enumerator("UpperCenter", TextAnchor::UpperCenter)
        .enumerator("UpperRight", TextAnchor::UpperRight)
        .enumerator("MiddleLeft", TextAnchor::MiddleLeft)
        .enumerator("MiddleCenter", TextAnchor::MiddleCenter)
        .enumerator("MiddleRight", TextAnchor::MiddleRight)
        .enumerator("LowerLeft", TextAnchor::LowerLeft)
        .enumerator("LowerCenter", TextAnchor::LowerCenter)
        .enumerator("LowerRight", TextAnchor::LowerRight);
}

PEEL_REFLECT(Text, "Text") {
    type.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("supportRichText", &Text::supportRichText)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .operation("SetText", &Text::setText);
}

PEEL_REFLECT(RichTextLabel, "RichTextLabel") {
    type.base<Text>();
}

} // namespace peel
