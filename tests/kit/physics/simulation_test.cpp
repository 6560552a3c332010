#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "kit/foundations/application_framerate_controller.h"
#include "kit/foundations/manager_simulation_physics.h"
#include "kit/foundations/rigidbody_interpolation_physics.h"
#include "kit/foundations/world_time_controller.h"
#include "support/harness.h"

namespace peel {
namespace {

// Frames of 0.01 s against fixed steps of 0.02 s: a step every other frame.
class Simulation : public ::testing::Test {
protected:
    Simulation() : world(installPhysics(h.engine())) { h.time().fixedDeltaTime = 0.02f; }

    GameObject& movingBody(const std::string& name, const Vec3& velocity) {
        GameObject& go = h.scene().createObject(name);
        go.addComponent<BoxCollider>();
        auto& rb = go.addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.angularDrag = 0;
        rb.setVelocity(velocity);
        return go;
    }

    test::Harness h{0.01f};
    PhysicsWorld& world;
};

TEST_F(Simulation, ManagerStepsTheWorldAndBodiesAreDrawnBetweenSteps) {
    auto& manager = h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
    EXPECT_EQ(ManagerSimulationPhysics::Instance.get(), &manager);
    EXPECT_FALSE(world.autoSimulation());

    GameObject& body = movingBody("Body", {1, 0, 0});
    auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
    h.step(); // 0.01: first frame, registered, no step yet
    ASSERT_EQ(manager.Interpolators.size(), 1u);
    EXPECT_EQ(manager.Interpolators[0].get(), &interp);

    // Frames at 0.02 (on a step) and 0.03 (half way): the drawn pose runs one step behind.
    std::vector<float> drawn;
    for (int i = 0; i < 6; ++i) {
        h.step();
        drawn.push_back(body.transform().position().x);
    }
    // Steps at 0.02, 0.04, 0.06 move the body 0.02 each; the frame on a step shows the previous pose.
    const float expected[] = {0.00f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(drawn[size_t(i)], expected[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(world.stepCount(), 3u);
    // The simulation itself is at the recorded pose, not the drawn one.
    EXPECT_NEAR(interp.currentPosition().x, 0.06f, 1e-5f);
}

TEST_F(Simulation, BlendingGoesOnAfterALongFrame) {
    h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
    GameObject& body = movingBody("Body", {1, 0, 0});
    auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
    h.step(4);
    // A frame longer than the cap of fixed steps per frame (a scene load on a phone).
    h.engine().step(0.3f);
    // Frames of 0.01 s again: every other one lies half way between two recorded poses.
    int blended = 0;
    for (int i = 0; i < 6; ++i) {
        h.step();
        float drawn = body.transform().position().x;
        float from = interp.previousPosition().x, to = interp.currentPosition().x;
        ASSERT_LT(from, to);
        if (std::abs(drawn - (from + to) / 2) < 1e-4f)
            ++blended;
        else
            EXPECT_NEAR(drawn, from, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(blended, 3);
}

TEST_F(Simulation, BodyWithBothFlagsOffIsSteppedButNeverMoved) {
    h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
    GameObject& body = movingBody("Body", {1, 0, 0});
    auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
    interp.InterpolatePosition = false;
    h.step(4);
    // No blending: the transform shows the simulated pose as it is, and the poses are still recorded.
    EXPECT_NEAR(body.transform().position().x, 0.04f, 1e-5f);
    EXPECT_NEAR(interp.currentPosition().x, 0.04f, 1e-5f);
    EXPECT_NEAR(interp.previousPosition().x, 0.02f, 1e-5f);
}

TEST_F(Simulation, ResetTransformPreventsAGlideAcrossATeleport) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "with reset" : "without reset");
        auto& manager = h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
        GameObject& body = movingBody("Body", {0, 0, 0});
        auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
        h.step(3);
        body.transform().setPosition({10, 0, 0});
        if (reset) interp.ResetTransform();
        h.step(); // a frame between steps
        // Without the reset the blend draws the old place, and the revert before the next
        // step even undoes the jump.
        EXPECT_NEAR(body.transform().position().x, reset ? 10.0f : 0.0f, 1e-5f);
        h.step(2);
        EXPECT_NEAR(body.transform().position().x, reset ? 10.0f : 0.0f, 1e-4f);
        h.scene().destroyImmediate(body);
        h.scene().destroyImmediate(manager.gameObject());
    }
    EXPECT_TRUE(world.autoSimulation()); // back to the engine's own stepping
}

TEST_F(Simulation, RotationIsBlendedWhenAsked) {
    h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
    GameObject& body = movingBody("Body", {0, 0, 0});
    body.getComponent<Rigidbody>()->setAngularVelocity({0, math::Pi, 0}); // 180 degrees a second
    auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
    interp.InterpolateRotation = true;
    h.step(4); // steps at 0.02 and 0.04; this frame lies on the second
    EXPECT_NEAR(body.transform().eulerAngles().y, 3.6f, 0.05f);
    h.step(); // half way to the next
    EXPECT_NEAR(body.transform().eulerAngles().y, 5.4f, 0.05f);
}

TEST_F(Simulation, ReparentedBodyRecordsItsPoseInTheNewParent) {
    h.scene().createObject("Manager").addComponent<ManagerSimulationPhysics>();
    GameObject& body = movingBody("Body", {0, 0, 0});
    body.getComponent<Rigidbody>()->isKinematic = true;
    auto& interp = body.addComponent<RigidbodyInterpolationPhysics>();
    h.step(2);
    GameObject& parent = h.scene().createObject("Parent");
    parent.transform().setPosition({5, 0, 0});
    body.transform().setParent(&parent.transform(), true);
    EXPECT_NEAR(interp.currentPosition().x, -5.0f, 1e-5f);
    EXPECT_NEAR(interp.previousPosition().x, 0.0f, 1e-5f);
}

TEST_F(Simulation, TimeScaleAndFixedStep) {
    auto& clock = h.scene().createObject("Clock").addComponent<WorldTimeController>();
    struct Case {
        float write, stored, fixed;
    };
    const Case cases[] = {
        {1.5f, 1, 0.02f}, {-1, 0, 0.004f}, {0.5f, 0.5f, 0.01f}, {0.1f, 0.1f, 0.004f}, {0.2f, 0.2f, 0.004f}};
    for (const Case& c : cases) {
        clock.setTimeScale(c.write);
        EXPECT_EQ(clock.TimeScale(), c.stored);
        h.step();
        EXPECT_EQ(h.time().timeScale, c.stored);
        EXPECT_NEAR(h.time().fixedDeltaTime, c.fixed, 1e-7f);
    }
}

TEST_F(Simulation, FrameRateIsSetAtCreation) {
    auto& go = h.scene().createObject("Rate");
    go.addComponent<ApplicationFramerateController>();
    EXPECT_EQ(h.time().targetFrameRate, 30);
}

} // namespace
} // namespace peel
