/*
 * Checks how text becomes quads and how the glyph atlas behind them is filled. Tests with a label
 * step a frame and read the UI's draw list, while others call layoutText, LaidOutText or
 * FontLibrary directly and look at what they return. Glyph quads point into one shared atlas by
 * texture coordinates. When a glyph no longer fits, the atlas starts again and its generation goes
 * up, which makes coordinates handed out earlier stale. Tests that need real glyphs are skipped
 * when the font is missing. The last test has no text and checks the angle and pivot that quads
 * carry for turned elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"
#include "ui_test_util.h"

namespace peel {
namespace {

// Quads of plain images have no image pointer here, so testing it leaves the glyphs. The result is
// a copy and stays valid when the next frame rebuilds the list.
std::vector<UiQuad> glyphQuads(const UiDrawList& list) {
    std::vector<UiQuad> out;
    for (const UiQuad& q : list.quads)
        if (q.image) out.push_back(q);
    return out;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the canvas is made. The test body then does not run,
        // so the null canvas pointer is not used.
        if (!f.ui->fonts().available()) GTEST_SKIP() << "the DejaVu font is not installed";
        canvas = &f.canvas();
    }
    // Anchored at the middle of the canvas, so the size given here is the size of the rect. T
    // selects the component, for instance RichTextLabel.
    template <class T = Text> T& label(const std::string& text, Vec2 size = {600, 200}) {
        T& t = f.element<T>("label", *canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
        t.text = text;
        return t;
    }
    test::UiFixture f;
    Canvas* canvas = nullptr;
};

TEST_F(TextTest, EachVisibleGlyphIsAQuadInsideTheRect) {
    Text& t = label("Hi there");
    t.alignment = TextAnchor::MiddleCenter;
    f.h.step();
    auto quads = glyphQuads(f.ui->drawList());
    EXPECT_EQ(quads.size(), 7u); // the space draws nothing
    UiRect r = t.rectTransform()->screenRect();
    // Start values beyond any coordinate on the screen, so the first glyph replaces both.
    float left = 1e9, right = -1e9;
    for (const UiQuad& q : quads) {
        EXPECT_GE(q.min.x, r.min.x);
        EXPECT_LE(q.max.x, r.max().x);
        EXPECT_GE(q.min.y, r.min.y);
        EXPECT_LE(q.max.y, r.max().y);
        EXPECT_EQ(q.image, f.ui->fonts().atlas());
        left = std::min(left, q.min.x);
        right = std::max(right, q.max.x);
    }
    // Centred: about as much room on either side.
    EXPECT_NEAR(left - r.min.x, r.max().x - right, 4.0f);
    // Reading order: left to right.
    for (size_t i = 1; i < quads.size(); ++i)
        EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);
}

TEST_F(TextTest, RichTextAppliesBoldColourAndSize) {
    RichTextLabel& t =
        label<RichTextLabel>("a<b>a</b><color=#FF0000>a</color><size=64>a</size>", {1000, 300});
    t.fontSize = 32;
    f.h.step();
    auto quads = glyphQuads(f.ui->drawList());
    ASSERT_EQ(quads.size(), 4u);
    // The quads follow the letters of the string: 0 plain, 1 bold, 2 red, 3 at size 64.
    Vec2 plain = quads[0].max - quads[0].min, bold = quads[1].max - quads[1].min,
         big = quads[3].max - quads[3].min;
    EXPECT_GT(bold.x, plain.x);         // the bold face is heavier
    EXPECT_NEAR(big.y, 2 * plain.y, 3); // twice the size
    EXPECT_EQ(quads[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(quads[0].color, t.color);

    // A plain text label shows the tags as written.
    t.supportRichText = false;
    f.h.step();
    // Unparsed, the string has 50 characters and no spaces, against 4 letters once the tags are
    // read. More than 20 quads can only mean that the tags are drawn.
    EXPECT_GT(glyphQuads(f.ui->drawList()).size(), 20u);
}

TEST_F(TextTest, LongTextWrapsAtSpacesToTheRectWidth) {
    Text& t = label("one two three four five six", {150, 400});
    TextLayoutSettings s;
    s.wrap = true;
    // Null in place of a quad list: this call is made for its measurements, the line count and the
    // extent.
    auto wrapped = layoutText(t.runs(), t.rectTransform()->screenRect(), s, f.ui->fonts(), nullptr);
    s.wrap = false;
    auto single = layoutText(t.runs(), t.rectTransform()->screenRect(), s, f.ui->fonts(), nullptr);
    EXPECT_EQ(single.lines, 1);
    // A lower bound, because the exact number of lines depends on the widths of the font's glyphs.
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.extent.x, 150);
    EXPECT_NEAR(wrapped.extent.y, single.extent.y * wrapped.lines, 1);
    // Wrapping is off by now, so these breaks come from the newlines alone: "a", "b", an empty
    // line and "c" make four.
    auto forced = layoutText(plainText("a\nb\n\nc", TextStyle{}), UiRect{{0, 0}, {500, 500}}, s,
                             f.ui->fonts(), nullptr);
    EXPECT_EQ(forced.lines, 4);
}

TEST_F(TextTest, UnchangedTextIsNotLaidOutAgain) {
    Text& t = label("Level 1");
    f.h.step(5);
    // Five frames were drawn from a single layout.
    EXPECT_EQ(t.layoutCount(), 1u);
    t.text = "Level 2";
    f.h.step();
    EXPECT_EQ(t.layoutCount(), 2u);
    t.rectTransform()->anchoredPosition += Vec2(10, 0); // moving it does not
    f.h.step();
    EXPECT_EQ(t.layoutCount(), 2u);
    // Unlike the position, the colour counts as an input to the layout, so changing it costs a new
    // one.
    t.color = Color(0, 0, 0, 1);
    f.h.step();
    EXPECT_EQ(t.layoutCount(), 3u);
}

TEST_F(TextTest, LaidOutTextIsPlacedTintedAndRedoneOnlyWhenItsInputsChange) {
    LaidOutText caption;
    TextStyle style;
    style.size = 24;
    TextLayoutSettings s;
    s.alignment = TextAnchor::MiddleCenter;
    FontLibrary& fonts = f.ui->fonts();
    std::vector<UiQuad> here, there, tinted;
    // The first draw lays the text out. The two after it differ only in the rect's origin and in
    // the tint, which can be applied to the stored quads.
    caption.draw("Advertisement", style, false, UiRect{{0, 0}, {300, 60}}, s, fonts, here);
    caption.draw("Advertisement", style, false, UiRect{{50, 20}, {300, 60}}, s, fonts, there);
    caption.draw("Advertisement", style, false, UiRect{{0, 0}, {300, 60}}, s, fonts, tinted,
                 Color(0.5f, 1, 1, 0.5f));
    EXPECT_EQ(caption.layouts(), 1u); // moved and tinted, but laid out once
    ASSERT_FALSE(here.empty());
    ASSERT_EQ(there.size(), here.size());
    ASSERT_EQ(tinted.size(), here.size());
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_EQ(there[i].min, here[i].min + Vec2(50, 20));
        EXPECT_EQ(there[i].max, here[i].max + Vec2(50, 20));
        // The tint multiplies channel by channel: 0.5 halves red and alpha, 1 leaves green and
        // blue as they were.
        EXPECT_EQ(tinted[i].color,
                  Color(here[i].color.r * 0.5f, here[i].color.g, here[i].color.b, here[i].color.a * 0.5f));
    }

    // Each input it was laid out from lays it out again, and the result is the fresh layout's.
    std::vector<UiQuad> out;
    // Draws once, expects exactly one more layout, then compares the quads with those of an
    // independent layoutText call. The calls below form a chain in which each changes one input
    // from the call before, so adding or reordering calls changes what is tested.
    auto again = [&](const std::string& text, const TextStyle& st, bool rich, Vec2 size,
                     const TextLayoutSettings& set) {
        out.clear();
        uint64_t before = caption.layouts();
        caption.draw(text, st, rich, UiRect{{0, 0}, size}, set, fonts, out);
        EXPECT_EQ(caption.layouts(), before + 1) << text;
        std::vector<UiQuad> fresh;
        layoutText(rich ? parseRichText(text, st) : plainText(text, st), UiRect{{0, 0}, size}, set, fonts,
                   &fresh);
        // In a lambda a failed ASSERT leaves just the lambda, so the calls after it still run.
        ASSERT_EQ(out.size(), fresh.size()) << text;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE(out[i].min == fresh[i].min && out[i].max == fresh[i].max) << text << " quad " << i;
    };
    again("Rewarded video", style, false, {300, 60}, s);
    // The caption remembers its latest layout and not the earlier ones, so text it has shown
    // before is laid out anew.
    again("Advertisement", style, false, {300, 60}, s); // flipping back is a change too
    again("Advertisement", style, false, {400, 60}, s);
    TextStyle bigger = style;
    bigger.size = 30;
    again("Advertisement", bigger, false, {400, 60}, s);
    again("<b>Ad</b>", bigger, false, {400, 60}, s);
    // The same string as before; the rich flag alone now turns the tags into a bold run.
    again("<b>Ad</b>", bigger, true, {400, 60}, s);
    TextLayoutSettings left = s;
    left.alignment = TextAnchor::UpperLeft;
    again("<b>Ad</b>", bigger, true, {400, 60}, left);
}

TEST_F(TextTest, ImagesAndTextAreDrawnInHierarchyOrder) {
    Image& back = f.element("back", *canvas, {0, 0}, {1, 1}, {0, 0});
    back.color = Color(0, 0, 1, 1);
    Text& t = f.element<Text>("label", back, {0, 0}, {1, 1}, {0, 0});
    t.text = "x";
    Image& front = f.element("front", *canvas, {0, 0}, {0.1f, 0.1f}, {0, 0});
    f.h.step();
    const auto& quads = f.ui->drawList().quads;
    // Parents come before children and earlier siblings before later ones: back, the single glyph
    // of its label, then front.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].color, back.color);
    EXPECT_TRUE(quads[1].image);
    // A tenth of the 1000 x 2000 screen.
    EXPECT_EQ(quads[2].max, Vec2(100, 200));
    EXPECT_EQ(f.ui->drawList().screenSize, Vec2(1000, 2000));
    front.gameObject().setActive(false);
    // Disabling the image hides that component alone and its child label is still drawn.
    // Deactivating the object, as done for front, removes it from the list.
    back.setEnabled(false);
    f.h.step();
    EXPECT_EQ(f.ui->drawList().quads.size(), 1u); // the label alone
}

TEST(FontLibrary, AMissingFontIsReportedAndTextDrawsNothing) {
    // Made before the font library so that the error raised while the library is constructed ends
    // up in this log.
    test::Harness h;
    FontLibrary fonts("/nonexistent/fonts");
    EXPECT_FALSE(fonts.available());
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "cannot read the font /nonexistent/fonts/DejaVuSans.ttf"));
    std::vector<UiQuad> quads;
    auto r = layoutText(plainText("abc", TextStyle{}), UiRect{{0, 0}, {100, 100}}, {}, fonts, &quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(r.lines, 0);
}

// The coverage of a glyph's pixels, read back from the atlas through its texture coordinates.
std::vector<uint8_t> glyphPixels(FontLibrary& fonts, const Glyph& g) {
    const UiImage& a = *fonts.atlas();
    // The first pixel row comes from uvMax.y, because the vertical texture coordinate of a glyph
    // falls as the row number grows. Rounding matters: a product of 36.9999 means column 37, which
    // truncation would miss.
    const int x0 = int(std::lround(g.uvMin.x * float(a.width))),
              y0 = int(std::lround(g.uvMax.y * float(a.height)));
    std::vector<uint8_t> out;
    for (int y = 0; y < int(g.size.y); ++y)
        for (int x = 0; x < int(g.size.x); ++x)
            out.push_back(a.pixels[size_t(y0 + y) * size_t(a.width) + size_t(x0 + x)]);
    return out;
}

// The lowest row below every listed change of the atlas.
int rowsUsed(const UiImage& a) {
    int bottom = 0;
    for (const UiImageRect& r : a.changes)
        bottom = std::max(bottom, r.y + r.height);
    return bottom;
}

TEST(FontLibrary, AGlyphIsBakedInPlaceAndAnnouncedWithItsClearBorder) {
    FontLibrary fonts, fresh;
    if (!fonts.available()) GTEST_SKIP();
    const UiImage& a = *fonts.atlas();
    ASSERT_EQ(a.channels, 1);
    ASSERT_EQ(a.pixels.size(), size_t(a.width) * size_t(a.height));
    // Kept as a baseline, since the atlas may already list changes before the first glyph is asked
    // for.
    const uint64_t version = a.version, changes = a.changeCount;
    // Takes up room first, so the same 'g' lands at another place in this atlas. Equal pixels
    // further down then show that a glyph's position does not affect its coverage.
    fresh.glyph(FontFace::Bold, 30, 'x'); // elsewhere in this atlas than in the other
    const Glyph g = fonts.glyph(FontFace::Regular, 48, 'g');
    fonts.glyph(FontFace::Bold, 64, 'W');
    fonts.glyph(FontFace::Regular, 48, 'g'); // baked already: nothing new
    EXPECT_EQ(a.version, version) << "the atlas is not replaced";
    // One change for 'g' and one for 'W'. The repeated 'g' is found in the atlas and adds none, so
    // the change for 'g' is the last but one.
    ASSERT_EQ(a.changeCount, changes + 2);
    // The change is the glyph's pixels and a border of one pixel around them.
    const UiImageRect r = a.changes[a.changes.size() - 2];
    // A glyph 20 pixels wide whose pixels begin at column 5 is announced at x 4 with a width of
    // 22.
    EXPECT_EQ(r.x, int(std::lround(g.uvMin.x * float(a.width))) - 1);
    EXPECT_EQ(r.y, int(std::lround(g.uvMax.y * float(a.height))) - 1);
    EXPECT_EQ(r.width, int(g.size.x) + 2);
    EXPECT_EQ(r.height, int(g.size.y) + 2);
    EXPECT_EQ(glyphPixels(fonts, g), glyphPixels(fresh, fresh.glyph(FontFace::Regular, 48, 'g')));
    // Outside the listed changes, and on every glyph's border, the atlas is clear.
    std::vector<uint8_t> inside(a.pixels.size(), 0);
    for (const UiImageRect& c : a.changes)
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                // Border pixels are marked as outside even though they belong to the change, so
                // the count below demands that they are clear. Ink on a border could bleed into a
                // neighbouring glyph under linear filtering.
                const bool border = x == c.x || y == c.y || x == c.x + c.width - 1 || y == c.y + c.height - 1;
                inside[size_t(y) * size_t(a.width) + size_t(x)] = border ? 0 : 1;
            }
    size_t stray = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        stray += !inside[i] && a.pixels[i] != 0;
    EXPECT_EQ(stray, 0u);
    // The white patch: full coverage wherever linear filtering about its middle reads.
    const Vec2 white = fonts.whiteUv() * float(a.width);
    // The middle of the patch lies on a corner between pixels, where linear filtering blends the
    // four around it. For a middle at (2, 2) those are columns 1 and 2 of rows 1 and 2.
    for (int y = int(white.y) - 1; y <= int(white.y); ++y)
        for (int x = int(white.x) - 1; x <= int(white.x); ++x)
            EXPECT_EQ(a.pixels[size_t(y) * size_t(a.width) + size_t(x)], 255) << x << "," << y;
}

TEST_F(TextTest, AFrameThatRefillsTheAtlasDrawsWhatTheNextFrameDraws) {
    FontLibrary& fonts = f.ui->fonts();
    const UiImage& atlas = *fonts.atlas();
    // Nearly full: big capitals until fewer than 200 rows are left.
    for (int px = 60; rowsUsed(atlas) < atlas.height - 200; ++px)
        for (uint32_t c = 'A'; c <= 'Z' && rowsUsed(atlas) < atlas.height - 200; ++c)
            fonts.glyph(FontFace::Bold, px, c);
    // The 94 printable ASCII characters from '!' to '~'. At size 90 they need more room than the
    // rows left free above.
    std::string many;
    for (uint32_t c = '!'; c <= '~'; ++c)
        many += char(c);
    // Comes before "big" in the hierarchy, so its glyphs are placed before the atlas starts again.
    // If the frame were not laid out anew after that, its quads would keep stale coordinates.
    Text& small = label("ab");
    small.fontSize = 20;
    Text& big = f.element<Text>("big", *canvas, {0, 0}, {1, 1}, {0, 0});
    big.text = many;
    big.fontSize = 90;
    const uint64_t generation = fonts.generation();
    f.h.step();
    ASSERT_GT(fonts.generation(), generation); // the big glyphs did not fit
    // Copied, because the next step rebuilds the draw list. The frame after it can then be read by
    // reference.
    std::vector<UiQuad> refilled = f.ui->drawList().quads;
    f.h.step();
    // Exactly one refill over both frames. A second would mean that the frame pushes its own
    // glyphs out again and again.
    EXPECT_EQ(fonts.generation(), generation + 1) << "once refilled, the frame fits";
    const std::vector<UiQuad>& next = f.ui->drawList().quads;
    ASSERT_EQ(refilled.size(), next.size());
    for (size_t i = 0; i < refilled.size(); ++i)
        EXPECT_TRUE(refilled[i].uvMin == next[i].uvMin && refilled[i].uvMax == next[i].uvMax) << "quad " << i;
}

TEST(FontLibrary, AFullAtlasStartsAgain) {
    // An atlas of side 128, small enough that the capitals at size 40 overflow it.
    FontLibrary fonts(FontLibrary::DefaultDirectory, 128);
    if (!fonts.available()) GTEST_SKIP();
    uint64_t generation = fonts.generation();
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        fonts.glyph(FontFace::Regular, 40, c);
    EXPECT_GT(fonts.generation(), generation);
    // Asked for after the restart: the glyph must be usable again, whether it survived or has to
    // be baked once more.
    Glyph g = fonts.glyph(FontFace::Regular, 40, 'Q');
    EXPECT_TRUE(g.visible);
    EXPECT_GE(g.uvMin.x, 0);
    EXPECT_LE(g.uvMax.x, 1);
}

} // namespace
} // namespace peel

namespace peel {
namespace {

TEST(UiDraw, TurnedElementsCarryTheirAngleAndPivot) {
    test::UiFixture f;
    Canvas& canvas = f.canvas();
    Image& wheel = f.element("wheel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
    // A child of the wheel, so it inherits the wheel's turn. "still" is a sibling and must not.
    Image& mark = f.element("mark", wheel, {0.5f, 1}, {0.5f, 1}, {20, 20});
    Image& still = f.element("still", canvas, {0, 0}, {0, 0}, {10, 10});
    wheel.transform().setLocalEulerAngles({0, 0, 30});
    mark.transform().setLocalEulerAngles({0, 0, 15});
    f.h.step();
    const auto& q = f.ui->drawList().quads;
    ASSERT_EQ(q.size(), 3u);
    // The absolute value leaves open in which direction a positive angle turns on the screen.
    EXPECT_NEAR(std::fabs(q[0].angle), 30, 1e-3);
    // 30 from the parent and 15 of its own make 45, which is 1.5 times the wheel's angle.
    // Comparing with the wheel's quad also requires the same sign.
    EXPECT_NEAR(q[1].angle, q[0].angle * 1.5f, 1e-3); // the parent's turn and its own
    // The wheel is anchored at the middle of the 1000 x 2000 canvas and turns about that point.
    EXPECT_EQ(q[0].pivot, Vec2(500, 1000));
    EXPECT_EQ(q[2].angle, 0);
    (void)still;
}

} // namespace
} // namespace peel
