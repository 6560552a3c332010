// The kit's inspector attributes as the in-game inspector honours them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/inspector/inspector.h"
#include "engine/reflect/reflect.h"
#include "kit/foundations/inspector_attributes.h"
#include "support/harness.h"

namespace peel {
namespace {

// Has a field for each kind of mark. The start values differ from those written in the test, so an
// accepted write is visible when read back.
struct MarkedCamera : Component {
    Vec2 XLimit{-90, 90};
    int ActiveMode = 0;
    float health = 10;
    float zoom = 1;
};

PEEL_REFLECT(MarkedCamera, "KitMarksTestCamera") {
    type.base<Component>()
        .field("XLimit", &MarkedCamera::XLimit, MinMaxField(-180, 180))
        .field("ActiveMode", &MarkedCamera::ActiveMode, ReadOnlyField(false))
        .field("health", &MarkedCamera::health, ReadOnlyField(true))
        .field("zoom", &MarkedCamera::zoom, LockableField());
}

TEST(KitInspectorMarks, ReadOnlyLockableAndMinMaxFieldsAreHonoured) {
    test::Harness h;
    Inspector inspector(h.engine());
    auto& camera = h.scene().createObject("Rig").addComponent<MarkedCamera>();

    // The limits are inclusive: -180 passes and -181 does not. A refused write changes neither
    // component, so 45 stays as well.
    EXPECT_TRUE(inspector.set(camera, "XLimit", Value(Vec2(-180, 45))).ok);
    EXPECT_FALSE(inspector.set(camera, "XLimit", Value(Vec2(-181, 45))).ok);
    EXPECT_EQ(camera.XLimit, Vec2(-180, 45));

    EXPECT_FALSE(inspector.set(camera, "ActiveMode", Value(1)).ok) << "run-time state";
    EXPECT_FALSE(inspector.set(camera, "health", Value(4)).ok) << "read-only while the game runs";
    inspector.setPaused(true);
    // Pausing separates the two read-only marks: ReadOnlyField(false) refuses even now, while
    // ReadOnlyField(true) refuses only while the game runs.
    EXPECT_FALSE(inspector.set(camera, "ActiveMode", Value(1)).ok);
    EXPECT_TRUE(inspector.set(camera, "health", Value(4)).ok) << "set before play";
    EXPECT_EQ(camera.health, 4);

    // The lock is set through the inspector for one field of one component, and the field can be
    // written again once it is lifted.
    inspector.setLocked(camera, "zoom", true);
    EXPECT_FALSE(inspector.set(camera, "zoom", Value(2.0f)).ok);
    inspector.setLocked(camera, "zoom", false);
    EXPECT_TRUE(inspector.set(camera, "zoom", Value(2.0f)).ok);
    EXPECT_EQ(camera.zoom, 2);
}

} // namespace
} // namespace peel
