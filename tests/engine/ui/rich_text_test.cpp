/*
 * Checks the parser that cuts a tagged string into runs, each a piece of text with a single style,
 * starting from a base style. A table pairs inputs with the expected runs, which are compared
 * field by field; a second test covers the two ways of not styling, keeping the tags or removing
 * them. No font or canvas is involved.
 */
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"

namespace peel {
namespace {

// The defaults are also the base style handed to the parser, so style() in the table means text
// that no tag has changed.
TextStyle style(float size = 32, bool bold = false, Color color = Color(1, 1, 1, 1), bool italic = false) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.italic = italic;
    return s;
}

TEST(RichText, TagsBecomeStyledRuns) {
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), white(1, 1, 1, 1);
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Relative sizes build on the enclosing size, not on the base: 150% of 32 is 48, and +8 gives
    // 40, from which a nested -10 gives 30 rather than 22. Three hex digits are doubled, so #0F0
    // is full green, and a fourth pair is the alpha, 0x80 being 128 / 255. Neighbouring pieces of
    // equal style merge, which is why the nested bold gives the single run "abc".
    const Case cases[] = {
        {"Level <b>3</b>", {{"Level ", style()}, {"3", style(32, true)}}},
        {"<color=#FF0000>red</color> x", {{"red", style(32, false, red)}, {" x", style()}}},
        {"<color=red>r</color>", {{"r", style(32, false, red)}}},
        {"<color=#0F0>g</color>", {{"g", style(32, false, green)}}},
        {"<color=#FF000080>h</color>", {{"h", style(32, false, Color(1, 0, 0, 128.0f / 255.0f))}}},
        {"<size=20>s</size>t", {{"s", style(20)}, {"t", style()}}},
        {"<size=150%>s</size>", {{"s", style(48)}}},
        {"<size=+8>s<size=-10>t</size></size>", {{"s", style(40)}, {"t", style(30)}}},
        {"<b><color=#00FF00>g</color>b</b>", {{"g", style(32, true, green)}, {"b", style(32, true, white)}}},
        {"<i>it</i>", {{"it", style(32, false, white, true)}}},
        {"<b>a<b>b</b>c</b>d", {{"abc", style(32, true)}, {"d", style()}}},
        // Not ours, or malformed: the text stays as written.
        {"<u>x</u>", {{"<u>x</u>", style()}}},
        {"<color=nope>x", {{"<color=nope>x", style()}}},
        {"<size=big>x", {{"<size=big>x", style()}}},
        {"a < b > c", {{"a < b > c", style()}}},
        {"1 <<b>2</b>", {{"1 <", style()}, {"2", style(32, true)}}},
        // A closing tag with nothing open is dropped.
        {"a</b>c</color>", {{"ac", style()}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TextRun> runs = parseRichText(c.text, style());
        // Stops a case whose count differs, since the loop indexes both lists. The empty string
        // gives no runs at all, not one empty run.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].style.bold, c.runs[i].style.bold);
            EXPECT_EQ(runs[i].style.italic, c.runs[i].style.italic);
            EXPECT_FLOAT_EQ(runs[i].style.size, c.runs[i].style.size);
            EXPECT_NEAR(runs[i].style.color.r, c.runs[i].style.color.r, 1e-6);
            EXPECT_NEAR(runs[i].style.color.g, c.runs[i].style.color.g, 1e-6);
            EXPECT_NEAR(runs[i].style.color.a, c.runs[i].style.color.a, 1e-6);
        }
    }
}

// plainText() wraps the whole string in one run without looking for tags.
TEST(RichText, PlainTextKeepsTagsAndStrippingRemovesThem) {
    auto plain = plainText("Level <b>3</b>", style());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, "Level <b>3</b>");
    // Known tags go even when they are well formed but change nothing visible; <u> is not one of
    // them and stays as text.
    EXPECT_EQ(stripRichText("Level <b>3</b> <color=red>!</color><u>"), "Level 3 !<u>");
}

} // namespace
} // namespace peel
