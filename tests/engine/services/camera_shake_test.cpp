/*
 * Checks that CameraShake wobbles the camera for what is drawn while scripts keep seeing and
 * moving its true position. The offset is there after a step but gone again by the time components
 * update, so it never mixes into their movement. Small components play the scripts that place the
 * camera, and the camera is found by its MainCamera tag unless one is registered.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/services/camera_shake.h"
#include "support/harness.h"

namespace peel {
namespace {

// Places the camera at a fixed point every frame, as a follow script does.
class Pinned : public Component {
public:
    Vec3 at{0, 5, -10};
    // Read before the position is set, so it holds what the rest of the last frame left behind.
    Vec3 seenInUpdate{0};
    void update() override {
        seenInUpdate = transform().position();
        transform().setPosition(at);
    }
};

// Moves the camera on by a step every frame.
class Walker : public Component {
public:
    void update() override { transform().translate(Vec3(0, 0, 0.1f), Space::World); }
};

class CameraShakeTest : public ::testing::Test {
protected:
    CameraShakeTest() : shake(h.engine().addStage(std::make_unique<CameraShake>())) {
        camera = &h.scene().createObject("Main Camera");
        camera->setTag("MainCamera");
    }
    test::Harness h;
    CameraShake& shake;
    GameObject* camera = nullptr;
};

TEST_F(CameraShakeTest, ShakesTheMainCameraAndLeavesItWhereItWas) {
    camera->transform().setPosition(Vec3(1, 2, 3));
    shake.shakeOnce(0.5f, 10);
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        h.step();
        // The offset varies and may be near zero in any one frame, so the largest distance over
        // the whole shake is kept.
        largest = std::max(largest, glm::length(camera->transform().position() - Vec3(1, 2, 3)));
    }
    EXPECT_GT(largest, 0.02f); // it moved
    EXPECT_LT(largest, glm::length(CameraShake::DefaultAmount) + 1e-3f);
    h.step(2);
    EXPECT_TRUE(math::approximately(camera->transform().position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(shake.shakes().empty());
}

TEST_F(CameraShakeTest, CodeThatPlacesTheCameraNeverSeesTheWobbleAndNothingDrifts) {
    auto& pin = camera->addComponent<Pinned>();
    shake.shakeOnce(1.0f, 10);
    shake.shakeOnce(0.7f, 5); // overlapping shakes add up
    for (int i = 0; i < 50; ++i) {
        h.step();
        // In the first frame the camera has not been placed yet: the script sees the origin
        // instead of (0, 5, -10), hence the exception for i == 0.
        EXPECT_TRUE(math::approximately(pin.seenInUpdate, pin.at) || i == 0);
    }
    h.step(20);
    EXPECT_TRUE(math::approximately(camera->transform().position(), pin.at));
}

TEST_F(CameraShakeTest, ACameraMovedStepByStepKeepsItsPath) {
    camera->addComponent<Walker>();
    shake.shakeOnce(0.3f, 10);
    h.step(60);
    // Sixty steps of 0.1 make 6. Putting back an old position after a shake would lose some of
    // them, and a leftover offset would show in x.
    EXPECT_NEAR(camera->transform().position().z, 6.0f, 1e-3f);
    EXPECT_NEAR(camera->transform().position().x, 0.0f, 1e-5f);
}

TEST_F(CameraShakeTest, ARegisteredCameraWinsAndNoCameraIsHarmless) {
    GameObject& other = h.scene().createObject("Other");
    shake.setCamera(&other.transform());
    shake.shakeOnce(0.5f, 10);
    h.step(5);
    EXPECT_EQ(camera->transform().position(), Vec3(0));
    EXPECT_NE(shake.currentOffset(), Vec3(0));
    // With the registered camera destroyed and the tag removed, neither way of finding a camera is
    // left.
    h.scene().destroyImmediate(other);
    camera->setTag("Untagged");
    shake.shakeOnce(0.5f, 10);
    h.step(5); // nothing to shake: no crash
    EXPECT_EQ(camera->transform().position(), Vec3(0));
}

TEST_F(CameraShakeTest, FrozenTimeHoldsTheShake) {
    h.time().timeScale = 0;
    shake.shakeOnce(0.2f, 10);
    // Shakes age by scaled time, so a hundred frozen steps use up none of the 0.2 s.
    h.step(100);
    EXPECT_EQ(shake.shakes().size(), 1u);
    h.time().timeScale = 1;
    h.step(13);
    EXPECT_TRUE(shake.shakes().empty());
}

} // namespace
} // namespace peel
