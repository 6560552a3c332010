/*
 * Checks how anchors, pivot, position and size delta become a rectangle on the screen, how canvas
 * scale and parents change it, and how a screen point maps back into an element. The tests place
 * elements through the fixture and compare screenRect() in pixels, with the origin at the bottom
 * left and y pointing up. rect(), the offsets and local points are in the element's own units,
 * which differ from pixels once a scale is not 1. Rects are read straight after a value is set;
 * only the change of screen size is injected and needs a frame step.
 */
#include <gtest/gtest.h>

#include "ui_test_util.h"

namespace peel {
namespace {

// Compares with a tolerance of a thousandth of a pixel, since the rects come out of float
// arithmetic.
void expectRect(const UiRect& r, Vec2 min, Vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3);
    EXPECT_NEAR(r.min.y, min.y, 1e-3);
    EXPECT_NEAR(r.size.x, size.x, 1e-3);
    EXPECT_NEAR(r.size.y, size.y, 1e-3);
}

// The size is the anchor span times the parent's size plus sizeDelta. The pivot point lies at the
// same fraction of the anchor span, moved by the position, and the lower corner is that point
// minus pivot times size.
TEST(RectTransform, AnchorsPivotAndSizeGiveTheComputedRect) {
    // Canvas at scale 1 on a 1000 x 2000 screen.
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Vec2 screenMin, screenSize;
    };
    // For the margin case the size is 1000 - 40 = 960 by 2000 - 60 = 1940, and its lower corner is
    // 500 - 480 = 20 and 1000 - 970 = 30. For the top band the pivot is at y = 2000 - 10 = 1990,
    // and with the pivot at the top the band starts at 1990 - 150 = 1840.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {400, 950}, {200, 100}},
        {"moved from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {50, -30},
         {200, 100},
         {450, 920},
         {200, 100}},
        {"bottom-left corner, pivot there", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {100, 50}},
        {"top-right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {890, 1930},
         {100, 50}},
        {"stretched over everything", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 2000}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30}, {960, 1940}},
        {"left half", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {500, 2000}},
        {"top band, pivot at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 150}, {0, 1840}, {1000, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so no element of an earlier case shares the canvas.
        test::UiFixture f;
        Canvas& canvas = f.canvas();
        Image& img = f.element("e", canvas, c.anchorMin, c.anchorMax, c.sizeDelta, c.position, c.pivot);
        RectTransform& rt = *img.rectTransform();
        expectRect(rt.screenRect(), c.screenMin, c.screenSize);
        // Holds the lower corner relative to the pivot in x and y, and the size in z and w. At
        // canvas scale 1 units equal pixels, so the screen size serves as the expected value.
        Vec4 r = rt.rect();
        EXPECT_NEAR(r.x, -c.pivot.x * c.screenSize.x, 1e-3);
        EXPECT_NEAR(r.y, -c.pivot.y * c.screenSize.y, 1e-3);
        EXPECT_NEAR(r.z, c.screenSize.x, 1e-3);
        EXPECT_NEAR(r.w, c.screenSize.y, 1e-3);
    }
}

// The offsets are the distances of the two corners from their anchors. The pivot is off centre on
// purpose: position and size both have to change to keep the opposite corner still, and how much
// depends on the pivot.
TEST(RectTransform, OffsetsMoveOneCornerAndKeepTheOther) {
    test::UiFixture f;
    Canvas& canvas = f.canvas();
    Image& img = f.element("e", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.25f, 0.75f});
    RectTransform& rt = *img.rectTransform();
    rt.setOffsetMin({20, 30});
    rt.setOffsetMax({-40, -50});
    // The width is 1000 - 20 - 40 = 940 and the height 2000 - 30 - 50 = 1920.
    expectRect(rt.screenRect(), {20, 30}, {940, 1920});
    EXPECT_NEAR(rt.offsetMin().x, 20, 1e-4);
    EXPECT_NEAR(rt.offsetMax().y, -50, 1e-4);
    // The upper corner stays at (960, 1950), so the size grows by exactly the 20 and 30 given
    // back.
    rt.setOffsetMin({0, 0});
    expectRect(rt.screenRect(), {0, 0}, {960, 1950});
}

TEST(RectTransform, TheCanvasScalesToItsReferenceResolution) {
    // Screen 540 x 960 against 1080 x 1920: half size either way.
    test::UiFixture f({540, 960});
    Canvas& canvas = f.canvas("Canvas", {1080, 1920});
    EXPECT_FLOAT_EQ(canvas.effectiveScale({540, 960}), 0.5f);
    Image& img = f.element("e", canvas, {0, 0}, {0, 0}, {200, 100}, {100, 100}, {0, 0});
    expectRect(img.rectTransform()->screenRect(), {50, 50}, {100, 50});
    EXPECT_FLOAT_EQ(img.rectTransform()->rect().z, 200); // its own units stay unscaled

    // A wider screen: matchWidthOrHeight blends the two ratios logarithmically.
    canvas.matchWidthOrHeight = 0;
    // The width ratio is 2160 / 1080 = 2 and the height ratio 1920 / 1920 = 1; a match of 0 takes
    // the width, 1 the height.
    EXPECT_FLOAT_EQ(canvas.effectiveScale({2160, 1920}), 2.0f);
    canvas.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas.effectiveScale({2160, 1920}), 1.0f);
    canvas.matchWidthOrHeight = 0.5f;
    // Halfway in logarithms is 2^0.5 * 1^0.5, about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas.effectiveScale({2160, 1920}), std::sqrt(2.0f), 1e-5);
    // In this mode the scale factor is returned as it is, whatever the screen or reference size.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 3;
    EXPECT_FLOAT_EQ(canvas.effectiveScale({2160, 1920}), 3.0f);
}

TEST(RectTransform, ChildrenFollowTheirParentsRectAndScale) {
    test::UiFixture f;
    Canvas& canvas = f.canvas();
    Image& panel = f.element("panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    // The 400 x 200 panel becomes 800 x 400 around its centre, so its lower corner is (500 - 400,
    // 1000 - 200) = (100, 800).
    panel.transform().setLocalScale({2, 2, 1}); // about its pivot, the centre (500, 1000)
    Image& child = f.element("child", panel, {1, 0}, {1, 0}, {50, 50}, {0, 0}, {1, 0});
    expectRect(panel.rectTransform()->screenRect(), {100, 800}, {800, 400});
    // The child's bottom-right corner sits on the panel's: (900, 800); 50 units are 100 pixels.
    expectRect(child.rectTransform()->screenRect(), {800, 800}, {100, 100});
    // A plain object in between passes the rect through.
    GameObject& group = f.h.scene().createObject("group", &panel.transform());
    // Stretched over its parent, which has no rect of its own, so it must come out the same as the
    // panel, scale included.
    Image& deep = f.element("deep", group.transform(), {0, 0}, {1, 1}, {0, 0});
    expectRect(deep.rectTransform()->screenRect(), {100, 800}, {800, 400});
}

TEST(RectTransform, ScreenPointsBecomePointsAroundThePivot) {
    test::UiFixture f({540, 960});
    Canvas& canvas = f.canvas("Canvas", {1080, 1920});
    Image& pad = f.element("pad", canvas, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f});
    // The pad covers (0, 0) - (270, 480) on screen; its pivot is at (135, 240), 1 unit = 0.5 pixel.
    Vec2 local;
    ASSERT_TRUE(screenPointToLocalPointInRectangle(*pad.rectTransform(), {135, 240}, nullptr, local));
    EXPECT_EQ(local, Vec2(0, 0));
    // The point is 50 pixels right of the pivot and 100 below it; at half a pixel per unit that
    // gives (100, -200).
    ASSERT_TRUE(screenPointToLocalPointInRectangle(*pad.rectTransform(), {185, 140}, nullptr, local));
    EXPECT_EQ(local, Vec2(100, -200));
    // The lower edge belongs to the rectangle and the upper one does not, so two elements side by
    // side do not both claim the pixel they share.
    EXPECT_TRUE(rectangleContainsScreenPoint(*pad.rectTransform(), {0, 0}));
    EXPECT_FALSE(rectangleContainsScreenPoint(*pad.rectTransform(), {270, 10})); // the far edge is outside
}

TEST(RectTransform, AFullScreenChangeReflowsAnchoredElements) {
    test::UiFixture f({1000, 2000});
    Canvas& canvas = f.canvas();
    // Keeps one unit at one pixel on both screens, so the bar stays 100 high while its stretched
    // width follows the screen from 1000 to 2000.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    Image& bar = f.element("bar", canvas, {0, 1}, {1, 1}, {0, 100}, {0, 0}, {0.5f, 1});
    expectRect(bar.rectTransform()->screenRect(), {0, 1900}, {1000, 100});
    f.stage().inject(InputEvent::screenSize({2000, 1000}));
    f.h.step();
    // The bar hangs from the top edge, now at y = 1000, so it starts at 900.
    expectRect(bar.rectTransform()->screenRect(), {0, 900}, {2000, 100});
    EXPECT_EQ(f.ui->drawList().screenSize, Vec2(2000, 1000));
}

} // namespace
} // namespace peel

namespace peel {
namespace {

TEST(RectTransform, AClonedElementKeepsOneRectWithItsValues) {
    test::UiFixture f;
    Canvas& canvas = f.canvas();
    Image& img = f.element("e", canvas, {0, 0}, {0, 0}, {120, 80}, {60, 40}, {0.5f, 0.5f});
    img.gameObject().addComponent<Button>();
    GameObject& copy = f.h.scene().instantiate(img.gameObject(), &canvas.transform());
    // getComponent() would hide a second RectTransform by returning just one, so they are counted.
    EXPECT_EQ(copy.getComponents<RectTransform>().size(), 1u);
    RectTransform* rt = copy.getComponent<RectTransform>();
    ASSERT_TRUE(rt);
    // The pivot is the centre, so the corner is (60 - 60, 40 - 40).
    EXPECT_EQ(rt->screenRect().min, Vec2(0, 0));
    EXPECT_EQ(rt->screenRect().size, Vec2(120, 80));
    // The copy lies exactly over the original, so the click arrives only if the copy is in front
    // and takes pointers itself.
    EXPECT_TRUE(f.events->clickButton(*copy.getComponent<Button>()));
}

} // namespace
} // namespace peel
