/*
 * Connects the label component to the text layout: its fields become a base style and layout
 * settings, which go either to a plain measurement or to the cached layout used for drawing.
 * Measuring works in canvas units with no wrapping, while drawing works in screen pixels inside
 * the element's box. Both need a font library and do without one by returning zero or drawing
 * nothing.
 */
#include "engine/ui/text.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/font_library.h"

namespace peel {

namespace {
TextStyle styleOf(const Text& t) {
    TextStyle base;
    base.size = float(t.fontSize);
    // The combined enum value splits into two flags because rich text tags turn bold and italic on
    // separately.
    base.bold = t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic;
    base.italic = t.fontStyle == FontStyle::Italic || t.fontStyle == FontStyle::BoldAndItalic;
    base.color = t.color;
    return base;
}
} // namespace

std::vector<TextRun> Text::runs() const {
    return supportRichText ? parseRichText(text, styleOf(*this)) : plainText(text, styleOf(*this));
}

Vec2 Text::preferredSize() {
    FontLibrary* fonts = engine().find<FontLibrary>();
    if (!fonts) return Vec2(0);
    TextLayoutSettings s;
    // The rect passed below has no width, so wrapping would break at each usable space. The pixel
    // scale keeps its default of 1, which makes the measured pixels equal canvas units, and the
    // null output means no quads are made.
    s.wrap = false;
    s.lineSpacing = lineSpacing;
    return layoutText(runs(), UiRect{}, s, *fonts, nullptr).extent;
}

void Text::draw(const UiBox& box, UiDrawContext& context) {
    if (!context.fonts || text.empty()) return;
    TextLayoutSettings s;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    // A mirrored element has a negative scale; the glyph size needs only its magnitude.
    s.pixelScale = std::fabs(box.scale.y);
    // The cache gets the raw text and style instead of runs(), so no parsing happens here; the
    // tint travels separately from the style's colour.
    laidOut_.draw(text, styleOf(*this), supportRichText, box.screen, s, *context.fonts, context.list.quads,
                  tint());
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

// Adds no fields of its own. The constructor only sets the starting value of supportRichText,
// which remains an inherited, writable field.
PEEL_REFLECT(RichTextLabel, "RichTextLabel") {
    type.base<Text>();
}

} // namespace peel
