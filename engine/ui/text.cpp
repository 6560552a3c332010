/*
 * Turns a label's fields into styled runs, then measures or draws them. Drawing goes through
 * laidOut_, which keeps layouts between frames, while preferredSize lays the text out anew on
 * every call. Both start from the same base style, so the label's own size, weight and colour hold
 * wherever no tag changes them. The reflection blocks at the end register the types, their fields
 * and SetText by name.
 */
#include "engine/ui/text.h"

#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/ui/font_library.h"

namespace peel {

namespace {
// BoldAndItalic sets both flags; Normal sets neither.
TextStyle styleOf(const Text& t) {
    TextStyle base;
    base.size = float(t.fontSize);
    base.bold = t.fontStyle == FontStyle::Bold || t.fontStyle == FontStyle::BoldAndItalic;
    base.italic = t.fontStyle == FontStyle::Italic || t.fontStyle == FontStyle::BoldAndItalic;
    base.color = t.color;
    return base;
}
} // namespace

// With rich text off, tags stay in the run as ordinary characters.
std::vector<TextRun> Text::runs() const {
    return supportRichText ? parseRichText(text, styleOf(*this)) : plainText(text, styleOf(*this));
}

Vec2 Text::preferredSize() {
    FontLibrary* fonts = engine().find<FontLibrary>();
    if (!fonts) return Vec2(0);
    TextLayoutSettings s;
    // Without wrapping the empty rect's width does not matter, and the extent is that of the
    // unbroken lines. The pixel scale stays at 1, so the pixels layoutText reports equal canvas
    // units. The null output means no quads are made.
    s.wrap = false;
    s.lineSpacing = lineSpacing;
    return layoutText(runs(), UiRect{}, s, *fonts, nullptr).extent;
}

void Text::draw(const UiBox& box, UiDrawContext& context) {
    // The context has no fonts when the font library is unavailable; the label then draws nothing.
    if (!context.fonts || text.empty()) return;
    TextLayoutSettings s;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    // Glyphs are baked at their final pixel size: a font size of 32 at scale 2 is laid out at 64
    // pixels. The absolute value keeps the size positive in a box flipped vertically.
    s.pixelScale = std::fabs(box.scale.y);
    laidOut_.draw(text, styleOf(*this), supportRichText, box.screen, s, *context.fonts, context.list.quads,
                  tint());
}

// The strings are registered apart from the C++ names, so a value added to the enum needs its own
// entry here.
PEEL_REFLECT(FontStyle, "FontStyle") {
    type.doc("Weight and slant of a text.");
    type.enumerator("Normal", FontStyle::Normal)
        .enumerator("Bold", FontStyle::Bold)
        .enumerator("Italic", FontStyle::Italic)
        .enumerator("BoldAndItalic", FontStyle::BoldAndItalic);
}

PEEL_REFLECT(TextAnchor, "TextAnchor") {
    type.doc("Where a text sits in its rect: top, middle or bottom, by left, centre or right.");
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
    type.doc("A text label drawn with the DejaVu font. fontSize is in canvas units.");
    type.base<Graphic>()
        .field("text", &Text::text)
        .doc("The text shown.")
        .field("fontSize", &Text::fontSize)
        .doc("Height of a line of text, canvas units.")
        .field("fontStyle", &Text::fontStyle)
        .doc("Normal, bold, italic or both.")
        .field("alignment", &Text::alignment)
        .doc("Where the text sits in its rect.")
        .field("supportRichText", &Text::supportRichText)
        .doc("Apply <b>, <i>, <color> and <size> tags.")
        .field("wrap", &Text::wrap)
        .doc("Break lines at the rect's width.")
        .field("lineSpacing", &Text::lineSpacing)
        .doc("Line height factor.")
        .operation("SetText", &Text::setText)
        .doc("Sets the text shown.");
}

// Adds no fields of its own; the constructor switches supportRichText on.
PEEL_REFLECT(RichTextLabel, "RichTextLabel") {
    type.doc("A text label whose tags always apply: \"Level <b>3</b>\".");
    type.base<Text>();
}

} // namespace peel
