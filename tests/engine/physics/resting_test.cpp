#include "engine/core/game_object.h"
#include "physics_fixture.h"

namespace peel::test {
namespace {

using Resting = PhysicsTest;

TEST_F(Resting, AStackFallsAsleepAndStillHearsItsTouches) {
    ground();
    GameObject& bottom = box("Bottom", {0, 0.5f, 0}, Vec3(1), true);
    GameObject& top = box("Top", {0, 1.5f, 0}, Vec3(1), true);
    auto& log = bottom.addComponent<ContactLog>();
    auto& bottomBody = *bottom.getComponent<Rigidbody>();
    auto& topBody = *top.getComponent<Rigidbody>();

    h.stepSeconds(1.0f);
    EXPECT_FALSE(bottomBody.isSleeping()); // still counting its time at rest
    h.stepSeconds(3.0f);
    ASSERT_TRUE(bottomBody.isSleeping());
    ASSERT_TRUE(topBody.isSleeping());
    ASSERT_EQ(log.count("enter"), 2);

    // Asleep, both touches are heard every step with the points they had.
    const size_t before = log.entries.size();
    const Collision lastAwake = log.entries.back().collision;
    h.step(5);
    ASSERT_EQ(log.entries.size(), before + 10);
    for (size_t i = before; i < log.entries.size(); ++i) {
        EXPECT_EQ(log.entries[i].what, "stay");
        EXPECT_GT(log.entries[i].collision.contactCount(), 0);
    }
    const Collision& asleep = log.entries.back().collision;
    ASSERT_EQ(asleep.contactCount(), lastAwake.contactCount());
    EXPECT_EQ(asleep.getContact(0).point, lastAwake.getContact(0).point);

    // Lifting the top box away wakes the stack and ends that touch only.
    top.transform().setPosition({0, 6, 0});
    h.step();
    EXPECT_EQ(log.kinds(), (std::vector<std::string>{"enter", "enter", "exit"}));
    EXPECT_EQ(log.entries.back().other.get(), top.getComponent<BoxCollider>());
}

TEST_F(Resting, AListenerAddedToASleepingTouchHearsItWithItsPoints) {
    ground();
    GameObject& b = box("Box", {0, 0.5f, 0}, Vec3(1), true);
    h.stepSeconds(4.0f);
    ASSERT_TRUE(b.getComponent<Rigidbody>()->isSleeping());

    auto& log = b.addComponent<ContactLog>();
    h.step(2);
    // The touch began before anyone listened: it goes on, it does not begin again.
    ASSERT_EQ(log.entries.size(), 2u);
    for (const auto& e : log.entries) {
        EXPECT_EQ(e.what, "stay");
        ASSERT_GT(e.collision.contactCount(), 0);
        EXPECT_NEAR(e.collision.getContact(0).point.y, 0.0f, 0.05f);
        EXPECT_GT(e.collision.getContact(0).normal.y, 0.9f);
    }
}

// Touches nobody hears are left alone while both sides rest; one still ends
// when a side starts to move, awake or not, and a listener that comes later
// hears only what still touches.
TEST_F(Resting, AnUnheardRestingTouchStillEndsWhenASideMoves) {
    ground();
    GameObject& platform = box("Platform", {5, 0.5f, 0}, {2, 1, 2}, false);
    GameObject& onGround = box("OnGround", {0, 0.5f, 0}, Vec3(1), true);
    GameObject& onPlatform = box("OnPlatform", {5, 1.5f, 0}, Vec3(1), true);
    h.stepSeconds(4.0f);
    ASSERT_TRUE(onGround.getComponent<Rigidbody>()->isSleeping());
    ASSERT_TRUE(onPlatform.getComponent<Rigidbody>()->isSleeping());

    // The platform leaves from under the sleeping box.
    platform.transform().setPosition({40, 0.5f, 0});
    h.step();
    auto& platformLog = onPlatform.addComponent<ContactLog>();
    auto& groundLog = onGround.addComponent<ContactLog>();
    h.step(2);
    for (const auto& e : platformLog.entries)
        EXPECT_NE(e.other.get(), platform.getComponent<BoxCollider>()) << e.what;
    // The box that kept its ground goes on touching it, heard from now on.
    ASSERT_EQ(groundLog.entries.size(), 2u);
    EXPECT_EQ(groundLog.count("stay"), 2);
}

// A body whose one collider sits on its own object, centred, uses that shape
// directly; every other body wraps its colliders. Both must behave alike.
TEST_F(Resting, ABodyWithOneShapeTurnsCollidesAndIsFoundLikeACompound) {
    world.setGravity(Vec3(0));
    GameObject& direct = box("Direct", {0, 0, 0}, {1, 2, 3}, true);
    GameObject& wrapped = h.scene().createObject("Wrapped");
    wrapped.transform().setPosition({10, 0, 0});
    wrapped.addComponent<Rigidbody>();
    box("Shape", {10, 0, 0}, {1, 2, 3}, false, &wrapped.transform());
    for (GameObject* g : {&direct, &wrapped}) {
        g->getComponent<Rigidbody>()->angularDrag = 0;
        g->getComponent<Rigidbody>()->addTorque({1, 2, 3}, ForceMode::Impulse);
    }
    h.step();
    EXPECT_EQ(direct.getComponent<Rigidbody>()->angularVelocity(),
              wrapped.getComponent<Rigidbody>()->angularVelocity());

    // Queries name the collider of either kind of body.
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0, 0, -5}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &direct);
    auto near = world.overlapSphere({0, 0, 0}, 0.2f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(&near[0]->gameObject(), &direct);
    auto nearWrapped = world.overlapSphere({10, 0, 0}, 0.2f);
    ASSERT_EQ(nearWrapped.size(), 1u);
    EXPECT_EQ(nearWrapped[0]->gameObject().name(), "Shape");
}

TEST_F(Resting, ABodyGainingAndLosingShapesLandsOnWhatItHas) {
    ground();
    GameObject& b = box("Box", {0, 3, 0}, Vec3(1), true);
    // A second shape below the first: the body now rests on it.
    GameObject& foot = box("Foot", {0, 2, 0}, Vec3(1), false, &b.transform());
    h.stepSeconds(2.0f);
    EXPECT_NEAR(b.transform().position().y, 1.5f, 0.05f);

    // Without the foot the body falls onto its own box again.
    h.scene().destroyImmediate(foot);
    h.stepSeconds(2.0f);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);

    // A centre moved off the object's origin is honoured as well.
    b.getComponent<BoxCollider>()->center = {0, 1, 0};
    h.stepSeconds(2.0f);
    EXPECT_NEAR(b.transform().position().y, -0.5f, 0.05f);
}

} // namespace
} // namespace peel::test
