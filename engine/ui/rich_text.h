#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace peel {

struct TextStyle {
    float size = 32; // canvas units
    bool bold = false;
    bool italic = false;
    Color color{1, 1, 1, 1};
    bool operator==(const TextStyle&) const = default;
};

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs. Tags: <b>..</b>, <i>..</i>,
// <color=#RGB|#RRGGBB|#RRGGBBAA|name>..</color>, <size=N|+N|-N|N%>..</size>;
// they nest. A tag that is not one of these (or is malformed) stays in the
// text as written; a closing tag with nothing open is dropped.
std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base);
// The whole text as one run, tags and all.
std::vector<TextRun> plainText(std::string_view text, const TextStyle& base);
// The text without its tags (what the reader sees).
std::string stripRichText(std::string_view text);

} // namespace peel
