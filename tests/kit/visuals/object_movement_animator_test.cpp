/*
 * Checks that movement of a body under its parent turns into velocity along the body's own axes
 * and from there into the animator's DX, DY and DZ floats. The fixture puts a body with an
 * animator and the mover under a platform. Tests shift the transforms by hand, step a frame, then
 * read the measured velocity or the damped floats. A step before the first shift gives the mover a
 * position to measure from.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "kit/behaviours/object_movement_animator.h"
#include "support/harness.h"

namespace peel {
namespace {

// Frames of 0.02 s, one fixed step each.
class ObjectMovementAnimatorTest : public ::testing::Test {
protected:
    ObjectMovementAnimatorTest() : h(0.02f) {}
    void SetUp() override {
        platform = &h.scene().createObject("Platform");
        body = &h.scene().createObject("Body", &platform->transform());
        animator = &body->addComponent<Animator>();
        // The mover writes the first three floats and reads MovementDamp as its damping time.
        for (const char* n : {"DX", "DY", "DZ", "MovementDamp"})
            animator->addParameter(n, AnimatorParameterType::Float);
        mover = &body->addComponent<ObjectMovementAnimator>();
        mover->RootTransform = Ref<Transform>(body->transform());
    }
    test::Harness h;
    GameObject* platform = nullptr;
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    ObjectMovementAnimator* mover = nullptr;
};

TEST_F(ObjectMovementAnimatorTest, StandingStillOnAMovingPlatformIsNoMotion) {
    platform->transform().setPosition({5, 0, 0});
    h.step();
    // Not even the first step, measured against the local position taken at
    // the first frame, reports the platform's offset as motion.
    EXPECT_NEAR(glm::length(mover->measuredVelocity()), 0, 1e-3f);
    for (int i = 0; i < 20; ++i) {
        platform->transform().translate({0.1f, 0, 0.05f}, Space::World);
        platform->transform().rotate({0, 3, 0});
        h.step();
        EXPECT_NEAR(glm::length(mover->measuredVelocity()), 0, 1e-3f);
    }
    EXPECT_NEAR(animator->getFloat("DZ"), 0, 1e-3f);
}

TEST_F(ObjectMovementAnimatorTest, WalkingForwardFeedsTheForwardFloatWhateverTheHeading) {
    for (float heading : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(heading);
        body->transform().setEulerAngles({0, heading, 0});
        // The same body serves all headings, so the float is cleared to keep the last heading's
        // value from passing for this one.
        animator->setFloat("DZ", 0);
        h.step();
        for (int i = 0; i < 60; ++i) {
            // 0.04 units in 0.02 s. At heading 90 the body travels along world x, yet DZ must read
            // 2 and DX 0.
            body->transform().translate({0, 0, 2 * 0.02f},
                                        Space::Self); // 2 units per second along its forward
            h.step();
        }
        EXPECT_NEAR(animator->getFloat("DZ"), 2, 1e-3f);
        EXPECT_NEAR(animator->getFloat("DX"), 0, 1e-3f);
        EXPECT_NEAR(animator->getFloat("DY"), 0, 1e-3f);
    }
}

TEST_F(ObjectMovementAnimatorTest, TheDampingTimeComesFromTheAnimator) {
    animator->setFloat("MovementDamp", 0.5f);
    h.step();
    body->transform().translate({0, 0, 0.04f});
    h.step();
    float first = animator->getFloat("DZ");
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1); // damped, not set to 2 at once
    // 200 frames are 4 s, eight times the damping time, so the float has settled on 0.04 / 0.02 =
    // 2.
    for (int i = 0; i < 200; ++i) {
        body->transform().translate({0, 0, 0.04f});
        h.step();
    }
    EXPECT_NEAR(animator->getFloat("DZ"), 2, 0.01f);
}

TEST_F(ObjectMovementAnimatorTest, AMoveToAnotherParentIsNotAJump) {
    GameObject& other = h.scene().createObject("Other");
    other.transform().setPosition({100, 0, 0});
    h.step();
    // The world pose is kept, so the local x goes from 0 to -100. Taken as movement, that would be
    // 5000 units a second in one frame.
    body->transform().setParent(&other.transform(), true);
    h.step();
    EXPECT_NEAR(glm::length(mover->measuredVelocity()), 0, 1e-3f);
}

} // namespace
} // namespace peel
