#include <gtest/gtest.h>

#include "engine/ui/drag_handle.h"
#include "ui_test_util.h"

namespace peel {
namespace {

// A screen of 500 x 1000 pixels shows a canvas of 1000 x 2000 units: one
// pixel is two units.
TEST(DragHandle, FollowsThePressedPointerAndDropsOnRelease) {
    test::UiFixture f({500, 1000});
    Canvas& canvas = f.canvas();
    Image& knob = f.element("knob", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    auto& drag = knob.gameObject().addComponent<DragHandle>();
    std::vector<Vec2> drops;
    drag.onDrop.addListener([&](Vec2 p) { drops.push_back(p); });
    f.h.step();

    f.events->pointerDown(-100, {250, 500});
    EXPECT_TRUE(drag.dragging());
    f.events->pointerMove(-100, {300, 450});
    f.h.step();
    auto& rect = *knob.gameObject().getComponent<RectTransform>();
    EXPECT_TRUE(math::approximately(Vec3(rect.anchoredPosition, 0), Vec3(100, -100, 0)));
    f.events->pointerUp(-100, {260, 520});
    EXPECT_FALSE(drag.dragging());
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_TRUE(math::approximately(Vec3(drops[0], 0), Vec3(20, 40, 0)));
    // A pointer pressed elsewhere does not move it.
    f.events->pointerDown(-101, {10, 10});
    f.events->pointerMove(-101, {100, 100});
    f.h.step();
    EXPECT_TRUE(math::approximately(Vec3(rect.anchoredPosition, 0), Vec3(20, 40, 0)));
}

} // namespace
} // namespace peel
