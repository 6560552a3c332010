/*
 * Runs the health, damage, material, impulse and snap behaviours inside a small test scene. Most
 * tests build a collision record by hand, point it at a box's collider and pass it straight to the
 * behaviour, so no sensor has to fire first. Only the continuous damage and the impulse pad need
 * the scene to be stepped, because they act during fixed steps or on a real overlap. Results are
 * read from the component's state and, for health, from a trace of event strings that also
 * captures the stored value at the moment of each event.
 */
#include "engine/physics/collider.h"
#include "kit/behaviours/collision_health_controller.h"
#include "kit/behaviours/collision_material_controller.h"
#include "kit/behaviours/object_health_controller.h"
#include "kit/behaviours/object_impulse_physics.h"
#include "kit/behaviours/object_snap_physics.h"
#include "kit_physics_fixture.h"

namespace peel::test {
namespace {

// Every event of a health controller, with the health it read at that moment.
struct HealthTrace {
    std::vector<std::string> events;
    // The listeners keep this trace's address, so it must stay alive and unmoved for as long as
    // the controller can raise events.
    void attach(ObjectHealthController& hc) {
        ObjectHealthController* c = &hc;
        // Each listener holds its own copy of this lambda, since the local is gone once attach
        // returns. Health is read when the event fires, not here, and int() cuts fractions, so
        // 79.5 would be logged as 79.
        auto seen = [this, c](const std::string& what) {
            events.push_back(what + "@" + std::to_string(int(c->Health())));
        };
        hc.OnHealthChanged.addListener([seen](float a, float b) {
            seen("changed(" + std::to_string(int(a)) + "," + std::to_string(int(b)) + ")");
        });
        hc.OnHealthIncreased.addListener([seen] { seen("increased"); });
        hc.OnHealthDecreased.addListener([seen] { seen("decreased"); });
        hc.OnDeath.addListener([seen] { seen("death"); });
        hc.OnResurrect.addListener([seen] { seen("resurrect"); });
        hc.OnMaxHealthChanged.addListener([seen](float a, float b) {
            seen("max(" + std::to_string(int(a)) + "," + std::to_string(int(b)) + ")");
        });
    }
};

using Health = KitPhysicsTest;

// The number after each @ is the old health, which proves that listeners run before the new value
// is stored. The order is fixed too: changed, then death or resurrect, then increased or
// decreased.
TEST_F(Health, ChangesAreAnnouncedBeforeTheyAreStored) {
    struct Case {
        const char* name;
        float start;
        std::function<void(ObjectHealthController&)> act;
        std::vector<std::string> events;
        float health, max;
    };
    // Values are clamped before they are compared. Setting 150 at 100 becomes 100 and raises
    // nothing, while -5 at 10 becomes 0 and reports changed(10,0). Resurrect needs a start at
    // zero, so 40 to 60 only reports an increase. A new maximum is announced first and then pulls
    // health down if needed: 80 under a maximum of 50 gives a second change to 50, but under 200
    // it stays 80.
    const Case cases[] = {
        {"clamped to the same value", 100, [](auto& c) { c.setHealth(150); }, {}, 100, 100},
        {"below zero",
         10,
         [](auto& c) { c.setHealth(-5); },
         {"changed(10,0)@10", "death@10", "decreased@10"},
         0,
         100},
        {"full from zero",
         0,
         [](auto& c) { c.SetFullHealth(); },
         {"changed(0,100)@0", "resurrect@0", "increased@0"},
         100,
         100},
        {"up from above zero",
         40,
         [](auto& c) { c.setHealth(60); },
         {"changed(40,60)@40", "increased@40"},
         60,
         100},
        {"lower maximum",
         80,
         [](auto& c) { c.setMaxHealth(50); },
         {"max(100,50)@80", "changed(80,50)@80", "decreased@80"},
         50,
         50},
        {"negative maximum",
         80,
         [](auto& c) { c.setMaxHealth(-3); },
         {"max(100,0)@80", "changed(80,0)@80", "death@80", "decreased@80"},
         0,
         0},
        {"higher maximum", 80, [](auto& c) { c.setMaxHealth(200); }, {"max(100,200)@80"}, 80, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& hc = h.scene().createObject("Health").addComponent<ObjectHealthController>();
        // Set before the trace is attached, so the events of this setup change do not end up in
        // the expected list.
        hc.setHealth(c.start);
        HealthTrace trace;
        trace.attach(hc);
        c.act(hc);
        EXPECT_EQ(trace.events, c.events);
        EXPECT_EQ(hc.Health(), c.health);
        EXPECT_EQ(hc.MaxHealth(), c.max);
    }
    auto& hc = h.scene().createObject("Health").addComponent<ObjectHealthController>();
    hc.setHealth(25);
    EXPECT_EQ(hc.NormalizedHealth(), 0.25f);
}

TEST_F(Health, OneShotAndContinuousChanges) {
    GameObject& target = h.scene().createObject("Target");
    auto& hc = target.addComponent<ObjectHealthController>();
    // The hand has a collider but no health of its own; the controller sits on its parent, so the
    // lookup has to climb. The stone has no health on itself and no parent to climb to.
    GameObject& hand = box("Hand", {0, 0, 0}, Vec3(1), false, &target.transform());
    GameObject& stone = box("Stone", {5, 0, 0}, Vec3(1), false);
    auto& damage = h.scene().createObject("Damage").addComponent<CollisionHealthController>();
    damage.HealthDelta = -10;

    // Every call makes a new record around the same collider. Adding and removing therefore cannot
    // rely on the record's identity, only on what it points to.
    auto record = [](GameObject& g) {
        auto r = std::make_shared<ObjectCollisionPhysics::CollisionData>();
        r->OtherCollider = Ref<Collider>(g.getComponent<Collider>());
        return r;
    };
    // One shot: found up the parent chain of the touched collider.
    damage.SetHealth(record(hand));
    EXPECT_EQ(hc.Health(), 90);
    damage.SetHealth(record(stone)); // no health there: ignored
    damage.SetHealth(record(hand));  // the cache still holds the hand
    EXPECT_EQ(hc.Health(), 80);
    // An absent collider meets an empty cache: nothing.
    auto& fresh = h.scene().createObject("Fresh").addComponent<CollisionHealthController>();
    fresh.HealthDelta = -10;
    fresh.SetHealth(std::make_shared<ObjectCollisionPhysics::CollisionData>());
    EXPECT_EQ(hc.Health(), 80);

    // Continuous: per fixed step, scaled by the time scale.
    damage.HealthDelta = -1;
    // The second add of the hand is a duplicate and the stone leads to no health, so a single
    // entry remains.
    damage.AddCollision(record(hand));
    damage.AddCollision(record(hand));
    damage.AddCollision(record(stone));
    EXPECT_EQ(damage.continuousCount(), 1u);
    h.time().timeScale = 0.5f;
    h.step(4); // 0.08 s of scaled time at 0.02 per step: 2 steps
    // Each of the two fixed steps takes 1 * 0.5 = 0.5, so health falls from 80 to 79.
    EXPECT_FLOAT_EQ(hc.Health(), 79);
    // The trace is attached only now, to show that a stopped clock causes no change events at all,
    // not even ones with equal old and new values.
    HealthTrace trace;
    trace.attach(hc);
    h.time().timeScale = 0;
    h.step(4);
    EXPECT_FLOAT_EQ(hc.Health(), 79);
    EXPECT_TRUE(trace.events.empty());
    // Time must run again before the removal is checked; at scale 0 health would stay at 79 even
    // if the entry were still there.
    h.time().timeScale = 1;
    damage.RemoveCollision(record(hand));
    // The entry is already gone, and removing it again must be harmless.
    damage.RemoveCollision(record(hand));
    h.step(2);
    EXPECT_FLOAT_EQ(hc.Health(), 79);
}

TEST_F(Health, MaterialEventsByName) {
    auto& mc = h.scene().createObject("Materials").addComponent<CollisionMaterialController>();
    int ice = 0, mud = 0;
    mc.MaterialEvents.resize(2);
    mc.MaterialEvents[0].name = "Ice";
    mc.MaterialEvents[0].OnCollide.addListener([&] { ++ice; });
    mc.MaterialEvents[1].name = "Mud";
    mc.MaterialEvents[1].OnCollide.addListener([&] { ++mud; });
    mc.awake(); // the table was filled after creation

    // Each touch uses a new box and a new material instance, so a repeated "Ice" can only be
    // recognised by its name.
    auto touch = [&](const char* material) {
        GameObject& g = box(material, {0, 0, 0}, Vec3(1), false);
        g.getComponent<Collider>()->sharedMaterial = std::make_shared<PhysicMaterial>(material);
        auto r = std::make_shared<ObjectCollisionPhysics::CollisionData>();
        r->OtherCollider = Ref<Collider>(g.getComponent<Collider>());
        mc.UpdateMaterial(r);
    };
    touch("Ice");
    EXPECT_EQ(mc.Material(), "Ice");
    EXPECT_EQ(ice, 1);
    // The name equals the stored one, so the event is not raised again and the count stays at 1.
    touch("Ice");
    EXPECT_EQ(ice, 1);
    touch("Sand"); // no entry, still stored
    EXPECT_EQ(mc.Material(), "Sand");
    touch("Mud");
    EXPECT_EQ(mud, 1);
    // With this flag a repeat of the stored name raises its event too, taking mud from 1 to 2.
    mc.InvokeEveryCollision = true;
    touch("Mud");
    EXPECT_EQ(mud, 2);
}

TEST_F(Health, ImpulsePadSetsTheVelocityOfEnteringBodies) {
    struct Case {
        Vec3 direction;
        float power;
        Vec3 expected;
    };
    // The expected speed is Power itself, although the direction has length 2 and the pad is
    // scaled unevenly. The velocity is replaced, not added to: nothing of the incoming -20 on y is
    // left, and a zero direction stops the body dead.
    const Case cases[] = {
        {{0, 2, 0}, 10, {0, 0, 10}}, // the pad's up axis is world +z
        {{0, 0, 0}, 10, {0, 0, 0}},  // stopped
    };
    for (const Case& c : cases) {
        GameObject& pad = box("Pad", {0, 0, 0}, {2, 2, 2}, false);
        pad.transform().setRotation(math::euler(90, 0, 0));
        pad.transform().setLocalScale({3, 0.5f, 7});
        pad.getComponent<BoxCollider>()->isTrigger = true;
        auto& impulse = pad.addComponent<ObjectImpulsePhysics>();
        impulse.Direction = c.direction;
        impulse.Power = c.power;
        GameObject& ball = box("Ball", {0, 5, 0}, Vec3(0.5f), true);
        auto& rb = *ball.getComponent<Rigidbody>();
        rb.useGravity = false;
        rb.setVelocity({0, -20, 0});
        h.step();
        // Entered at the first step: launched, and nothing else acts on it.
        for (int i = 0; i < 20 && rb.velocity().y < -1; ++i)
            h.step();
        EXPECT_NEAR(glm::distance(rb.velocity(), c.expected), 0, 1e-3f);
        // Both objects go at once, so the next case's ball meets only its own pad.
        h.scene().destroyImmediate(pad);
        h.scene().destroyImmediate(ball);
    }
}

TEST_F(Health, SnapParentsTheOutermostBodyAndLetsItGo) {
    GameObject& platform = h.scene().createObject("Platform");
    platform.transform().setPosition({0, 1, 0});
    // The platform needs a parent of its own to show where a released character goes: under the
    // holder, not to the scene root.
    GameObject& holder = h.scene().createObject("Holder");
    platform.transform().setParent(&holder.transform());
    auto& snap = platform.addComponent<ObjectSnapPhysics>();

    GameObject& character = h.scene().createObject("Character");
    character.transform().setPosition({3, 2, 0});
    character.addComponent<Rigidbody>().isKinematic = true;
    // The arm has a body as well, so stopping at the first body above the hand would attach the
    // arm and leave the character behind.
    GameObject& arm = h.scene().createObject("Arm", &character.transform());
    arm.addComponent<Rigidbody>().isKinematic = true;
    GameObject& hand = box("Hand", {3.5f, 2, 0}, Vec3(0.2f), false, &arm.transform());

    auto record = std::make_shared<ObjectCollisionPhysics::CollisionData>();
    record->OtherCollider = Ref<Collider>(hand.getComponent<Collider>());
    snap.Attach(record);
    EXPECT_EQ(character.transform().parent(), &platform.transform());
    // The world position survives the new parent. Under a platform at y = 1 the character's local
    // position has to become (3, 1, 0).
    EXPECT_NEAR(glm::distance(character.transform().position(), Vec3(3, 2, 0)), 0, 1e-5f);
    // Attaching twice keeps one entry, so one detach is enough to let go.
    snap.Attach(record);
    EXPECT_EQ(snap.attachedCount(), 1u);
    snap.Detach(record);
    EXPECT_EQ(character.transform().parent(), &holder.transform());
    EXPECT_EQ(snap.attachedCount(), 0u);

    // Re-parented elsewhere meanwhile: only forgotten.
    snap.Attach(record);
    GameObject& elsewhere = h.scene().createObject("Elsewhere");
    // Detach gives the character back to the holder only while it is still a child of the
    // platform; otherwise it would undo this later move.
    character.transform().setParent(&elsewhere.transform());
    snap.Detach(record);
    EXPECT_EQ(character.transform().parent(), &elsewhere.transform());
    EXPECT_EQ(snap.attachedCount(), 0u);

    // A collider with no body in its chain changes nothing.
    GameObject& wall = box("Wall", {9, 0, 0}, Vec3(1), false);
    record->OtherCollider = Ref<Collider>(wall.getComponent<Collider>());
    snap.Attach(record);
    EXPECT_EQ(snap.attachedCount(), 0u);
}

} // namespace
} // namespace peel::test
