#pragma once
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/laid_out_text.h"
#include "engine/ui/text_layout.h"

namespace peel {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A text label drawn with the DejaVu font. fontSize is in canvas units.
// With supportRichText the text's <b>, <i>, <color> and <size> tags apply.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = false;
    bool wrap = true;
    float lineSpacing = 1;

    const std::string& getText() const { return text; }
    void setText(std::string value) { text = std::move(value); }

    // The runs the text is drawn as.
    std::vector<TextRun> runs() const;
    // Size of the laid-out text in canvas units (0 without fonts).
    Vec2 preferredSize();

    void draw(const UiBox& box, UiDrawContext& context) override;
    // Layouts made since the component was created (the cache's misses).
    uint64_t layoutCount() const { return laidOut_.layouts(); }

private:
    LaidOutText laidOut_;
};

// A text label whose tags always apply: "Level <b>3</b>".
class RichTextLabel final : public Text {
public:
    RichTextLabel() { supportRichText = true; }
};

} // namespace peel
