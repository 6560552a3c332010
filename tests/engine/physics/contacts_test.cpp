/*
 * These tests check which collider pairs report contacts and triggers, who hears them, and when a
 * contact ends. ContactLog components record the callbacks while boxes fall, overlap, change layer
 * or go away, and the tests then read the counts and entries. A contact should give one enter and
 * one exit on each side, however it ends. Where a loop runs several cases, it destroys its objects
 * at the end of each round so that the next starts with an empty space.
 */
#include "physics_fixture.h"

namespace peel::test {
namespace {

using Contacts = PhysicsTest;

TEST_F(Contacts, BoxLandsRestsAndIsLifted) {
    GameObject& g = ground();
    auto& groundLog = g.addComponent<ContactLog>();
    GameObject& b = box("Box", {0, 2, 0}, Vec3(1), true);
    auto& log = b.addComponent<ContactLog>();

    // The fall of 1.5 units takes about 0.55 seconds, which leaves well over a second of resting
    // contact for the stay callbacks.
    h.stepSeconds(2.0f);
    ASSERT_EQ(log.count("enter"), 1);
    EXPECT_EQ(log.count("exit"), 0);
    EXPECT_GT(log.count("stay"), 20);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(groundLog.count("enter"), 1);

    // The reference points into the log itself, and the reads through it come before the next step
    // can add entries.
    const ContactLog::Entry& enter = log.entries.front();
    EXPECT_EQ(enter.what, "enter");
    EXPECT_EQ(enter.other.get(), g.getComponent<BoxCollider>());
    ASSERT_GT(enter.collision.contactCount(), 0);
    // Seen from the box, the ground pushes up.
    EXPECT_GT(enter.collision.getContact(0).normal.y, 0.9f);
    EXPECT_NEAR(enter.collision.getContact(0).point.y, 0.0f, 0.05f);
    // It came down at about 6 units a second (a fall of 1.5); the ground pushed it up.
    EXPECT_NEAR(enter.collision.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.5f);
    EXPECT_GT(enter.collision.impulse.y, 0.0f);
    // The ground hears the same touch with the normal the other way.
    EXPECT_LT(groundLog.entries.front().collision.getContact(0).normal.y, -0.9f);
    EXPECT_EQ(groundLog.entries.front().other.get(), b.getComponent<BoxCollider>());

    // Lifting the box (a write to its transform) ends the contact once.
    b.transform().setPosition({0, 5, 0});
    h.step();
    EXPECT_EQ(log.count("exit"), 1);
    EXPECT_EQ(groundLog.count("exit"), 1);
    // From y = 5 the box needs almost a second to land again, so these few steps must add no new
    // enter. The stays counted earlier do not appear in kinds().
    h.step(5);
    EXPECT_EQ(log.kinds(), (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(Contacts, ChildCollidersFormOneBodyAndBothObjectsHear) {
    ground();
    GameObject& body = h.scene().createObject("Body");
    body.transform().setPosition({0, 1, 0});
    body.addComponent<Rigidbody>();
    auto& bodyLog = body.addComponent<ContactLog>();
    // The leg has no Rigidbody of its own, so its collider joins the body of its parent. The
    // position is in world space: its underside starts at y = 0.4.
    GameObject& leg = box("Leg", {0.8f, 0.6f, 0}, {0.4f, 0.4f, 0.4f}, false, &body.transform());
    auto& legLog = leg.addComponent<ContactLog>();
    box("Other", {-0.8f, 0.6f, 0}, {0.4f, 0.4f, 0.4f}, false, &body.transform());

    h.stepSeconds(2.0f);
    // The child colliders moved with the body and landed as one.
    EXPECT_NEAR(leg.transform().position().y, 0.2f, 0.05f);
    // The comparison is exact because the simulation moves the body's own transform and leaves the
    // child's local position alone.
    EXPECT_EQ(leg.transform().localPosition().x, 0.8f);
    EXPECT_EQ(legLog.count("enter"), 1);
    // The body's object hears the touches of both children.
    EXPECT_EQ(bodyLog.count("enter"), 2);
    EXPECT_EQ(leg.getComponent<BoxCollider>()->attachedRigidbody(), body.getComponent<Rigidbody>());
}

TEST_F(Contacts, DisablingOrDestroyingAColliderEndsItsContact) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "disable");
        GameObject& g = ground();
        GameObject& b = box("Box", {0, 0.5f, 0}, Vec3(1), true);
        auto& log = g.addComponent<ContactLog>();
        h.step(10);
        ASSERT_EQ(log.count("enter"), 1);
        if (destroy)
            h.scene().destroyImmediate(b);
        else
            b.getComponent<BoxCollider>()->setEnabled(false);
        // The exit has to arrive within the disable or destroy call itself, before another step
        // runs. The steps after it check that it is not sent twice.
        EXPECT_EQ(log.count("exit"), 1);
        h.step(3);
        EXPECT_EQ(log.count("exit"), 1);
        EXPECT_EQ(log.count("enter"), 1);
        h.scene().destroyImmediate(g);
        // In the destroy round the box is already gone, so it must not be destroyed again.
        if (!destroy) h.scene().destroyImmediate(b);
    }
}

TEST_F(Contacts, TriggerOverlapEndsWhenTheOtherColliderGoesAway) {
    struct Case {
        const char* name;
        bool destroy;
    };
    for (Case c : {Case{"disabled", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        GameObject& zone = box("Zone", {0, 0, 0}, Vec3(4), false);
        zone.getComponent<BoxCollider>()->isTrigger = true;
        auto& zoneLog = zone.addComponent<ContactLog>();
        GameObject& visitor = box("Visitor", {0, 0, 0}, Vec3(1), true);
        visitor.getComponent<Rigidbody>()->useGravity = false;
        auto& visitorLog = visitor.addComponent<ContactLog>();
        h.step(3);
        ASSERT_EQ(zoneLog.kinds(), std::vector<std::string>{"triggerEnter"});
        ASSERT_EQ(visitorLog.kinds(), std::vector<std::string>{"triggerEnter"});
        // Both sides hear the trigger, and each is told about the other's collider.
        EXPECT_EQ(visitorLog.entries[0].other.get(), zone.getComponent<BoxCollider>());

        // After this the visitor and its log may no longer exist, so only the zone's log is read.
        if (c.destroy)
            h.scene().destroy(visitor);
        else
            visitor.getComponent<BoxCollider>()->setEnabled(false);
        h.step(2);
        EXPECT_EQ(zoneLog.kinds(), (std::vector<std::string>{"triggerEnter", "triggerExit"}));
        h.scene().destroyImmediate(zone);
        if (!c.destroy) h.scene().destroyImmediate(visitor);
    }
}

TEST_F(Contacts, WhichPairsTouch) {
    // Static and kinematic solids never touch each other; triggers need a body on one side.
    struct Case {
        const char* name;
        bool aBody, aKinematic, aTrigger;
        bool bBody, bKinematic, bTrigger;
        const char* expected; // what A hears first, "" for nothing
    };
    const Case cases[] = {
        {"dynamic on static", true, false, false, false, false, false, "enter"},
        {"kinematic on static", true, true, false, false, false, false, ""},
        {"kinematic on kinematic", true, true, false, true, true, false, ""},
        {"dynamic on kinematic", true, false, false, true, true, false, "enter"},
        {"static trigger, static solid", false, false, true, false, false, false, ""},
        {"static trigger, kinematic", false, false, true, true, true, false, "triggerEnter"},
        {"kinematic trigger, static solid", true, true, true, false, false, false, "triggerEnter"},
        {"dynamic trigger, dynamic", true, false, true, true, false, false, "triggerEnter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& a = box("A", {0, 0, 0}, Vec3(1), c.aBody);
        // Unit boxes 0.9 apart overlap by 0.1, so each pair touches from the first step unless its
        // kinds rule that out.
        GameObject& b = box("B", {0, 0.9f, 0}, Vec3(1), c.bBody);
        a.getComponent<BoxCollider>()->isTrigger = c.aTrigger;
        b.getComponent<BoxCollider>()->isTrigger = c.bTrigger;
        for (GameObject* go : {&a, &b})
            if (auto* rb = go->getComponent<Rigidbody>()) {
                rb->useGravity = false;
                rb->isKinematic = go == &a ? c.aKinematic : c.bKinematic;
            }
        auto& log = a.addComponent<ContactLog>();
        h.step(2);
        if (std::string(c.expected).empty())
            EXPECT_TRUE(log.entries.empty());
        else {
            ASSERT_FALSE(log.entries.empty());
            // Only the first entry is compared, since a touching pair may log further callbacks in
            // the second step.
            EXPECT_EQ(log.entries.front().what, c.expected);
        }
        h.scene().destroyImmediate(a);
        h.scene().destroyImmediate(b);
    }
}

TEST_F(Contacts, TheMatrixCanChangeWhileBodiesRest) {
    GameObject& g = ground();
    g.setLayer(8);
    GameObject& b = box("Box", {0, 0.5f, 0}, Vec3(1), true);
    b.setLayer(9);
    auto& log = b.addComponent<ContactLog>();
    h.step(10);
    ASSERT_EQ(log.count("enter"), 1);
    // The pair is already in contact, so the changed matrix has to end it at the next step rather
    // than apply only to new pairs.
    world.ignoreLayerCollision(8, 9);
    h.step();
    EXPECT_EQ(log.count("exit"), 1);
    h.step(25);
    // The 26 steps since the change allow a fall of about 1.3 units, from 0.5 to roughly -0.8.
    EXPECT_LT(b.transform().position().y, -0.5f);
}

TEST_F(Contacts, IgnoredLayersPassThrough) {
    world.ignoreLayerCollision(8, 9);
    // The setting is symmetric: it was made for (8, 9) and is read back as (9, 8).
    EXPECT_TRUE(world.getIgnoreLayerCollision(9, 8));
    GameObject& g = ground();
    g.setLayer(8);
    GameObject& b = box("Box", {0, 1, 0}, Vec3(1), true);
    b.setLayer(9);
    auto& log = b.addComponent<ContactLog>();
    h.stepSeconds(1.0f);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_LT(b.transform().position().y, -1.0f);
}

TEST_F(Contacts, OrderIsThatOfRegistration) {
    ground();
    std::vector<std::string> heard;
    struct Named : Component {
        // The pointer leads to the test's local vector, which has to outlive the steps that call
        // the hook.
        std::vector<std::string>* out = nullptr;
        void onCollisionEnter(const Collision&) override { out->push_back(gameObject().name()); }
    };
    for (int i = 0; i < 4; ++i) {
        // The boxes sit at x = -3, -1, 1 and 3, already resting on the ground, so the four enters
        // fall in the same step and their order can be compared.
        GameObject& b = box("Box" + std::to_string(i), {float(i) * 2 - 3, 0.5f, 0}, Vec3(1), true);
        b.addComponent<Named>().out = &heard;
    }
    h.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"Box0", "Box1", "Box2", "Box3"}));
}

TEST_F(Contacts, ManualStepping) {
    world.setAutoSimulation(false);
    GameObject& b = box("Box", {0, 10, 0}, Vec3(1), true);
    // With automatic simulation off these steps leave the physics world untouched, so the height
    // is exactly 10.
    h.step(10);
    EXPECT_EQ(b.transform().position().y, 10.0f);
    world.simulate(0.02f);
    EXPECT_LT(b.transform().position().y, 10.0f);
    // The ten harness steps are not counted; only the explicit simulate() call is.
    EXPECT_EQ(world.stepCount(), 1u);
}

} // namespace
} // namespace peel::test
