/*
 * These tests drive rigid bodies and joints through the scene and check the motion that results.
 * Most follow one pattern: build objects with box(), set component fields, advance time with
 * h.step(), then compare velocities and poses with values worked out from the step of 0.02
 * seconds. Settings and transform writes made between steps have to show up in the following step.
 * ContactLog components record the callbacks an object receives, so tests can count them. The
 * determinism test does without the fixture and builds its own harness for each run.
 */
#include "physics_fixture.h"

#include "engine/physics/constant_force.h"
#include "engine/physics/joint.h"

namespace peel::test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, ForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        float expected; // velocity after one step, for a push of 10 on a body of mass 2 (step 0.02)
    };
    // With a step of 0.02 and mass 2 the results are 0.1, 0.2, 5 and 10. Force and Acceleration
    // are scaled by the step, and Force and Impulse are divided by the mass.
    const Case cases[] = {
        {ForceMode::Force, 10 * 0.02f / 2},
        {ForceMode::Acceleration, 10 * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        GameObject& b = box("Box", {0, 0, 0}, Vec3(1), true);
        auto& rb = *b.getComponent<Rigidbody>();
        rb.mass = 2;
        // Gravity is turned off so that the push is the only thing changing the velocity.
        rb.useGravity = false;
        rb.angularDrag = 0;
        h.step();
        rb.addForce({10, 0, 0}, c.mode);
        h.step();
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f);
        // A continuous force lasts one step only.
        h.step();
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f);
        // Every case puts its box at the origin, so the old one has to be gone before the next is
        // made.
        h.scene().destroyImmediate(b);
    }
}

TEST_F(Bodies, GravityDragKinematicAndConstantForce) {
    // The bodies stand 50 units apart, so none of them can touch and each effect is measured
    // alone.
    GameObject& a = box("Falling", {0, 100, 0}, Vec3(1), true);
    GameObject& b = box("Floating", {50, 100, 0}, Vec3(1), true);
    b.getComponent<Rigidbody>()->useGravity = false;
    GameObject& c = box("Dragged", {100, 100, 0}, Vec3(1), true);
    auto& dragged = *c.getComponent<Rigidbody>();
    dragged.useGravity = false;
    dragged.drag = 1;
    dragged.setVelocity({10, 0, 0});
    GameObject& k = box("Kinematic", {150, 100, 0}, Vec3(1), true);
    k.getComponent<Rigidbody>()->isKinematic = true;
    GameObject& f = box("Pushed", {200, 100, 0}, Vec3(1), true);
    f.getComponent<Rigidbody>()->useGravity = false;
    f.addComponent<ConstantForce>().force = {0, 0, 1};

    h.step(50); // one second
    EXPECT_NEAR(a.getComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(b.transform().position().y, 100.0f);
    // Each step divides the velocity by 1 + drag * step = 1.02, which leaves about 3.715 after 50
    // steps. Continuous decay would give 3.679, well outside the tolerance, so this pins the exact
    // formula.
    EXPECT_NEAR(dragged.velocity().x, 10 * std::pow(1 / 1.02f, 50.0f), 1e-3f);
    EXPECT_EQ(k.transform().position().y, 100.0f);
    // A force of 1 for one second giving a speed of 1 also fixes the default mass at 1. The
    // component keeps applying its force, unlike a single addForce call.
    EXPECT_NEAR(f.getComponent<Rigidbody>()->velocity().z, 1.0f, 1e-4f);

    // Gravity switched on later takes effect.
    b.getComponent<Rigidbody>()->useGravity = true;
    // Five steps are 0.1 seconds, about 0.98 units a second of fall.
    h.step(5);
    EXPECT_LT(b.getComponent<Rigidbody>()->velocity().y, -0.5f);
}

TEST_F(Bodies, KinematicMotionPushesDynamicBodies) {
    GameObject& pusher = box("Pusher", {0, 0.5f, 0}, Vec3(1), true);
    auto& kin = *pusher.getComponent<Rigidbody>();
    kin.isKinematic = true;
    ground();
    GameObject& ball = box("Ball", {1.5f, 0.5f, 0}, Vec3(1), true);
    auto& log = ball.addComponent<ContactLog>();
    for (int i = 0; i < 50; ++i) {
        // Each step moves the pusher 0.04, or 2 units a second. It meets the other box at x = 0.5
        // and ends at 1.96 with its face at 2.46, so the pushed box has to be carried along to
        // about 2.96.
        pusher.transform().setPosition({0.04f * float(i), 0.5f, 0});
        h.step();
    }
    EXPECT_GT(ball.transform().position().x, 2.4f);
    EXPECT_GE(log.count("enter"), 1);
}

TEST_F(Bodies, SleepAndWake) {
    ground();
    GameObject& b = box("Box", {0, 0.5f, 0}, Vec3(1), true);
    auto& rb = *b.getComponent<Rigidbody>();
    h.step();
    rb.sleep();
    EXPECT_TRUE(rb.isSleeping());
    h.step();
    EXPECT_TRUE(rb.isSleeping());
    rb.addForce({0, 1000, 0});
    // The force wakes the body at once, before any step has run.
    EXPECT_FALSE(rb.isSleeping());
    h.step();
    EXPECT_GT(rb.velocity().y, 1.0f);
}

TEST_F(Bodies, JointBeyondItsLimitBreaksAndCallsTheHook) {
    // A 2 kg body hangs from the world on a fixed joint that holds 30 N.
    GameObject& weight = box("Weight", {0, 5, 0}, Vec3(1), true);
    weight.getComponent<Rigidbody>()->mass = 2;
    auto& joint = weight.addComponent<FixedJoint>();
    // The weight alone loads the joint with 2 * 9.81 = 19.62 N, which is below the limit.
    joint.breakForce = 30;
    auto& log = weight.addComponent<ContactLog>();
    h.step(20);
    EXPECT_NEAR(weight.transform().position().y, 5.0f, 0.01f);
    EXPECT_NEAR(glm::length(joint.currentForce()), 2 * 9.81f, 0.5f);
    EXPECT_EQ(log.count("jointBreak"), 0);

    // Loaded beyond its limit it breaks at that step, hook first, and goes away.
    Ref<FixedJoint> ref(joint);
    // The pull adds to the weight: 40 + 19.62 is about 60 N, twice what the joint holds.
    weight.getComponent<Rigidbody>()->addForce({0, -40, 0});
    h.step();
    EXPECT_EQ(log.count("jointBreak"), 1);
    // The recorded value is the joint's limit of 30, not the load of about 60 that broke it.
    EXPECT_EQ(log.breakForce, 30.0f);
    EXPECT_FALSE(ref);
    // Half a second of free fall is about 1.2 units, enough to show that nothing holds the body
    // any more. The count below checks that the hook did not run again.
    h.step(25);
    EXPECT_LT(weight.transform().position().y, 4.0f);
    EXPECT_EQ(log.count("jointBreak"), 1);
}

TEST_F(Bodies, JointsHoldTheirBodiesTogether) {
    GameObject& anchor = box("Anchor", {0, 5, 0}, Vec3(0.5f), true);
    anchor.getComponent<Rigidbody>()->isKinematic = true;
    GameObject& arm = box("Arm", {1, 5, 0}, {1, 0.2f, 0.2f}, true);
    auto& hinge = arm.addComponent<HingeJoint>();
    hinge.connectedBody = anchor.getComponent<Rigidbody>();
    // The anchor is in the arm's own space: half a unit to the left of (1, 5, 0) puts the hinge
    // point at (0.5, 5, 0).
    hinge.anchor = {-0.5f, 0, 0};
    hinge.axis = {0, 0, 1};
    // The arm swings down about the hinge point, keeping its distance from it.
    float lowest = 5;
    for (int i = 0; i < 100; ++i) {
        h.step();
        Vec3 p = arm.transform().position();
        lowest = std::min(lowest, p.y);
        // The arm's centre must stay on a circle of radius 0.5 around the hinge, in the plane
        // across the z axis. ASSERT ends the test at the first step that drifts.
        ASSERT_NEAR(glm::distance(p, Vec3(0.5f, 5, 0)), 0.5f, 0.02f);
        ASSERT_NEAR(p.z, 0.0f, 0.01f);
    }
    // The lowest point of that circle is y = 4.5, so the arm has to swing almost all the way down.
    EXPECT_LT(lowest, 4.6f);

    // Breaking force 0: any load breaks it at the next step.
    auto& log = arm.addComponent<ContactLog>();
    hinge.breakForce = 0;
    h.step();
    EXPECT_EQ(log.count("jointBreak"), 1);
}

TEST_F(Bodies, ConfigurableJointDrivesTowardsItsTarget) {
    GameObject& body = box("Body", {0, 0, 0}, Vec3(1), true);
    auto& rb = *body.getComponent<Rigidbody>();
    rb.useGravity = false;
    auto& joint = body.addComponent<ConfigurableJoint>();
    // The locked axes hold the body in place, leaving the slerp drive to turn it. No connected
    // body is set, so the joint ties it to the world.
    joint.xMotion = joint.yMotion = joint.zMotion = ConfigurableJointMotion::Locked;
    joint.rotationDriveMode = RotationDriveMode::Slerp;
    joint.slerpDrive.positionSpring = 200;
    joint.slerpDrive.positionDamper = 20;
    h.step();
    // The target rotation is the inverse of the wanted turn in joint space.
    Quat wanted = math::euler(0, 40, 0);
    joint.targetRotation = glm::inverse(wanted);
    // A spring with a damper closes in on its target gradually, so the test gives it three seconds
    // and accepts 3 degrees of error.
    h.stepSeconds(3.0f);
    EXPECT_LT(math::angle(body.transform().rotation(), wanted), 3.0f);
    EXPECT_NEAR(glm::length(body.transform().position()), 0.0f, 1e-3f);
}

TEST_F(Bodies, TransformWritesReachTheSimulation) {
    GameObject& b = box("Box", {0, 0, 0}, Vec3(1), true);
    auto& rb = *b.getComponent<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity({1, 0, 0});
    h.step();
    // A teleport keeps the velocity and continues from the new place.
    b.transform().setPosition({10, 0, 0});
    h.step();
    // The step moves on from the written position: 10 + 1 * 0.02.
    EXPECT_NEAR(b.transform().position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
    // Re-parenting under a moved parent keeps the world pose.
    GameObject& parent = h.scene().createObject("Parent");
    parent.transform().setPosition({0, 50, 0});
    // The true argument keeps the world pose, so the local y becomes -50 under the parent at 50.
    // Raising the parent to 60 then has to carry the body to y = 10.
    b.transform().setParent(&parent.transform(), true);
    h.step();
    EXPECT_NEAR(b.transform().position().y, 0.0f, 1e-4f);
    parent.transform().setPosition({0, 60, 0});
    h.step();
    EXPECT_NEAR(b.transform().position().y, 10.0f, 1e-4f);
}

TEST_F(Bodies, MaterialInstancesAreNamedAfterTheirSource) {
    GameObject& b = box("Box", {0, 0, 0}, Vec3(1), false);
    auto* c = b.getComponent<BoxCollider>();
    EXPECT_EQ(c->material()->name, "Default (Instance)");
    // Assigning a shared material replaces the earlier instance: the next material() call makes a
    // new one from the new source.
    c->sharedMaterial = std::make_shared<PhysicMaterial>("Ice");
    EXPECT_EQ(c->material()->name, "Ice (Instance)");
    // Asking twice returns the same instance rather than a fresh copy each time.
    EXPECT_EQ(c->material(), c->material());
    EXPECT_EQ(c->sharedMaterial->name, "Ice");
}

} // namespace
} // namespace peel::test

namespace peel::test {
namespace {

TEST_F(Bodies, LeavingKinematicTakesTheVelocityGivenWithIt) {
    GameObject& b = box("Limb", {0, 0, 0}, Vec3(1), true);
    auto& rb = *b.getComponent<Rigidbody>();
    rb.useGravity = false;
    rb.isKinematic = true;
    h.step(2);
    rb.setVelocity({5, 0, 0}); // ignored while kinematic
    h.step();
    EXPECT_EQ(b.transform().position().x, 0.0f);
    // Switched to physical with a start velocity in the same breath.
    rb.isKinematic = false;
    // No step runs between the switch and this call, so the velocity must be accepted as soon as
    // the flag is cleared. The result has to be 3, with nothing left of the earlier 5.
    rb.setVelocity({3, 0, 0});
    h.step();
    EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.transform().position().x, 0.06f, 1e-4f);
}

TEST_F(Bodies, SleepingBodyNoticesATriggerMovedOntoIt) {
    GameObject& g = box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    (void)g;
    GameObject& b = box("Box", {0, 0.5f, 0}, Vec3(1), true);
    auto& rb = *b.getComponent<Rigidbody>();
    h.step();
    rb.sleep();
    h.step(3);
    ASSERT_TRUE(rb.isSleeping());
    // The zone reaches from x = 9 to 11, clear of the box at the origin, so nothing is heard until
    // it moves.
    GameObject& zone = box("Zone", {10, 0.5f, 0}, Vec3(2), false);
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& log = zone.addComponent<ContactLog>();
    h.step();
    EXPECT_TRUE(log.entries.empty());
    zone.transform().setPosition({0, 0.5f, 0});
    h.step();
    // The moved zone overlaps the ground as well, but neither of those has a body, so the sleeping
    // box accounts for the single entry.
    EXPECT_EQ(log.kinds(), std::vector<std::string>{"triggerEnter"});
}

} // namespace
} // namespace peel::test

namespace peel::test {
namespace {

// Two runs of the same scene give the same poses, bit for bit.
TEST(PhysicsDeterminism, SameSceneSameRun) {
    // Each call builds a fresh engine and scene, so no state carries over from the first run to
    // the second.
    auto run = [] {
        Harness h(0.02f);
        installPhysics(h.engine());
        GameObject& ground = h.scene().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {20, 1, 20};
        std::vector<Transform*> boxes;
        for (int i = 0; i < 30; ++i) {
            GameObject& b = h.scene().createObject("Box");
            // The offsets and the 17 degree turns make the boxes land off centre and tumble,
            // giving many contacts whose solving order could change the result.
            b.transform().setPosition({float(i % 3) * 0.7f, 0.5f + float(i) * 1.1f, float(i % 2) * 0.3f});
            b.transform().setRotation(math::euler(0, float(i) * 17, 0));
            b.addComponent<BoxCollider>();
            b.addComponent<Rigidbody>();
            boxes.push_back(&b.transform());
        }
        h.step(150);
        std::vector<Vec3> out;
        for (Transform* t : boxes)
            out.push_back(t->position());
        return out;
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // The comparison is exact on purpose; a tolerance would hide small differences that grow in
    // longer runs.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(Bodies, CharacterJointKeepsItsTwistWithinLimits) {
    GameObject& upper = box("Upper", {0, 5, 0}, Vec3(0.3f), true);
    upper.getComponent<Rigidbody>()->isKinematic = true;
    GameObject& lower = box("Lower", {0, 4.5f, 0}, {0.3f, 0.7f, 0.3f}, true);
    auto& joint = lower.addComponent<CharacterJoint>();
    joint.connectedBody = upper.getComponent<Rigidbody>();
    joint.anchor = {0, 0.35f, 0};
    joint.axis = {0, 1, 0};
    joint.swingAxis = {1, 0, 0};
    joint.lowTwistLimit.limit = -10;
    joint.highTwistLimit.limit = 10;
    // At 20 radians a second a free body would turn about 690 degrees in these 0.6 seconds. The
    // limits are 10 degrees each way, and the check below leaves room for overshoot.
    lower.getComponent<Rigidbody>()->setAngularVelocity({0, 20, 0}); // a hard twist
    h.step(30);
    float twist = math::angle(lower.transform().rotation(), math::Identity);
    EXPECT_LT(twist, 20.0f);
    EXPECT_NEAR(glm::distance(lower.transform().position(), Vec3(0, 4.5f, 0)), 0.0f, 0.05f);
}

TEST_F(Bodies, WorldGravityCanChange) {
    world.setGravity({0, 0, 5});
    GameObject& b = box("Box", {0, 0, 0}, Vec3(1), true);
    h.step(50);
    EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().z, 5.0f, 1e-3f);
    // The new gravity replaces the default one, so nothing pulls along y any more.
    EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().y, 0.0f, 1e-5f);
}

} // namespace
} // namespace peel::test

namespace peel::test {
namespace {

TEST_F(Bodies, HingeLimitsAndMotor) {
    // A door hanging on a vertical hinge, pushed sideways: the limit stops it at 30 degrees.
    GameObject& door = box("Door", {0.5f, 1, 0}, {1, 2, 0.1f}, true);
    door.getComponent<Rigidbody>()->useGravity = false;
    auto& hinge = door.addComponent<HingeJoint>();
    hinge.anchor = {-0.5f, 0, 0};
    hinge.axis = {0, 1, 0};
    hinge.useLimits = true;
    hinge.limits = {-30, 30};
    h.step();
    door.getComponent<Rigidbody>()->addForce({0, 0, 3}, ForceMode::Impulse);
    // The peak is tracked over the whole swing because the door may bounce back from the limit
    // before the loop ends.
    float widest = 0;
    for (int i = 0; i < 50; ++i) {
        h.step();
        widest = std::max(widest, math::angle(door.transform().rotation(), math::Identity));
    }
    EXPECT_LE(std::abs(hinge.angle()), 31.0f);
    // The lower bound proves that the door really swung, and the upper one allows a small
    // overshoot past 30.
    EXPECT_GT(widest, 20.0f);
    EXPECT_LT(widest, 34.0f);

    // A motor turns it the other way at its target speed.
    hinge.useLimits = false;
    auto& spinner = box("Spinner", {5.5f, 1, 0}, {1, 2, 0.1f}, true);
    spinner.getComponent<Rigidbody>()->useGravity = false;
    // Without angular drag nothing slows the spinner away from the motor's target speed.
    spinner.getComponent<Rigidbody>()->angularDrag = 0;
    auto& motor = spinner.addComponent<HingeJoint>();
    motor.anchor = {-0.5f, 0, 0};
    motor.axis = {0, 1, 0};
    motor.useMotor = true;
    motor.motor = {90, 1000}; // degrees a second
    h.step(50);
    // The motor speed is set in degrees, but angularVelocity() is in radians: 90 degrees is about
    // 1.571. Only the size is compared, not the direction.
    EXPECT_NEAR(glm::length(spinner.getComponent<Rigidbody>()->angularVelocity()), 90 * math::Deg2Rad, 0.05f);
}

} // namespace
} // namespace peel::test
