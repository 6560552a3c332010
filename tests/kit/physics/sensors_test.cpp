#include "engine/render/particle_system.h"
#include "kit/behaviours/object_collider_physics.h"
#include "kit/behaviours/object_particle_physics.h"
#include "kit/behaviours/object_raycast_physics.h"
#include "kit/behaviours/object_trigger_physics.h"
#include "kit_physics_fixture.h"

namespace peel::test {
namespace {

using Sensors = KitPhysicsTest;

TEST_F(Sensors, ContactSensorSharesOneRecordFromBeginToEnd) {
    // The ground's top face lies at y = 0 and the crate's underside starts at 0.5, so it falls
    // half a unit and has landed well within the second stepped below.
    GameObject& ground = box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    GameObject& crate = box("Crate", {0, 1, 0}, Vec3(1), true);
    auto& sensor = crate.addComponent<ObjectColliderPhysics>();
    SensorLog log;
    log.attach(sensor);
    h.stepSeconds(1.0f);
    ASSERT_EQ(log.begins(), 1);
    EXPECT_TRUE(sensor.IsColliding());
    // Holding the record lets the test compare it with the one in the end event, after the sensor
    // has dropped it.
    auto record = log.entries[0].record;
    EXPECT_TRUE(log.entries[0].inMapDuring);
    EXPECT_EQ(record->OtherCollider.get(), ground.getComponent<BoxCollider>());
    // Updated in place while the contact lasts: the ground's normal, a point under the crate.
    EXPECT_GT(record->Normal.y, 0.9f);
    EXPECT_NEAR(record->Point.y, 0.0f, 0.05f);
    EXPECT_NEAR(record->Distance, glm::distance(crate.transform().position(), record->Point), 1e-4f);

    // Moving the crate away breaks the contact without any exit call from the test; the next step
    // has to notice it.
    crate.transform().setPosition({0, 5, 0});
    h.step();
    ASSERT_EQ(log.ends(), 1);
    EXPECT_EQ(log.entries[1].record, record);
    // During the end event the record is still in the map and the sensor still counts as
    // colliding. Both are cleared only afterwards, so a listener cannot use IsColliding to tell
    // whether this was the last touch.
    EXPECT_TRUE(log.entries[1].inMapDuring);
    EXPECT_TRUE(log.entries[1].collidingDuring);
    EXPECT_FALSE(sensor.IsColliding());
}

TEST_F(Sensors, TriggerSensorMeasuresAndPrunesGoneColliders) {
    GameObject& zone = box("Zone", {0, 0, 0}, Vec3(6), false);
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.transform().setRotation(math::euler(0, 90, 0)); // forward is world +x
    auto& sensor = zone.addComponent<ObjectTriggerPhysics>();
    SensorLog log;
    log.attach(sensor);

    // The zone reaches 3 units from the origin along each axis, so both boxes start inside it.
    // With gravity off they stay there.
    GameObject& a = box("A", {2, 0, 0}, Vec3(1), true);
    GameObject& b = box("B", {0, 0, 2}, Vec3(1), true);
    for (GameObject* g : {&a, &b})
        g->getComponent<Rigidbody>()->useGravity = false;
    h.step(2);
    ASSERT_EQ(log.begins(), 2);
    // Without a probe ray: the negated forward axis and the closest point to the sensor.
    auto ra = sensor.Collisions.find(a.getComponent<BoxCollider>());
    ASSERT_TRUE(ra);
    // Forward is +x, so the normal is -x whatever face is nearest. A spans x from 1.5 to 2.5,
    // which puts its closest point to the origin at 1.5.
    EXPECT_NEAR(glm::distance(ra->Normal, Vec3(-1, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(ra->Point, Vec3(1.5f, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(ra->Distance, 1.5f, 1e-4f);

    // With a probe ray along forward, A is measured by the ray; B beside it falls back.
    sensor.RaycastDistance = 10;
    h.step();
    EXPECT_NEAR(ra->Distance, 1.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(ra->Normal, Vec3(-1, 0, 0)), 0, 1e-4f);
    auto rb = sensor.Collisions.find(b.getComponent<BoxCollider>());
    EXPECT_NEAR(glm::distance(rb->Point, Vec3(0, 0, 1.5f)), 0, 1e-4f);

    // Disabled and destroyed colliders each end with one end event.
    a.getComponent<BoxCollider>()->setEnabled(false);
    h.scene().destroy(b);
    h.step(2);
    EXPECT_EQ(log.ends(), 2);
    EXPECT_TRUE(sensor.Collisions.empty());
    // Further steps must not report the same two colliders as ended again.
    h.step(3);
    EXPECT_EQ(log.ends(), 2);
}

TEST_F(Sensors, TriggerSensorPrunesWithoutTheEngineHelping) {
    // A record whose collider was switched off behind the engine's back still leaves at the next fixed step.
    GameObject& zone = box("Zone", {0, 0, 0}, Vec3(6), false);
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& sensor = zone.addComponent<ObjectTriggerPhysics>();
    SensorLog log;
    log.attach(sensor);
    // The box is 50 units away and never overlaps the zone, so its begin has to be called by hand
    // and physics has no exit of its own to report.
    GameObject& loose = box("Loose", {50, 0, 0}, Vec3(1), false);
    sensor.onTriggerEnter(*loose.getComponent<BoxCollider>());
    sensor.onTriggerEnter(*loose.getComponent<BoxCollider>()); // a second begin changes nothing
    EXPECT_EQ(log.begins(), 1);
    h.scene().destroyImmediate(loose);
    h.step();
    EXPECT_EQ(log.ends(), 1);
    EXPECT_FALSE(sensor.IsColliding());
}

class RaySensors : public KitPhysicsTest {
protected:
    // The sensor stays at the origin and looks along +z until a test moves it. The marker is a
    // separate root object that the sensor places through HitShot and switches on or off with the
    // touch.
    RaySensors() {
        GameObject& go = h.scene().createObject("Ray");
        sensor = &go.addComponent<ObjectRaycastPhysics>();
        log.attach(*sensor);
        marker = &h.scene().createObject("Marker");
        sensor->HitShot = Ref<Transform>(marker->transform());
    }
    ObjectRaycastPhysics* sensor;
    GameObject* marker;
    SensorLog log;
};

TEST_F(RaySensors, NothingInRange) {
    h.step();
    // Without a hit the distance reads as the full default range of 50, not as zero.
    EXPECT_EQ(sensor->Distance(), 50.0f);
    EXPECT_FALSE(sensor->IsColliding());
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(RaySensors, SweepsFromOneColliderOntoAnother) {
    GameObject& a = box("A", {0, 0, 5}, Vec3(1), false);
    // B is 3 units to the side, clear of the first ray, so only A is touched at the start. A's
    // front face is at 5 - 0.5 = 4.5.
    GameObject& b = box("B", {3, 0, 8}, Vec3(1), false);
    h.step();
    ASSERT_EQ(log.begins(), 1);
    EXPECT_EQ(log.entries[0].record->OtherCollider.get(), a.getComponent<BoxCollider>());
    EXPECT_NEAR(sensor->Distance(), 4.5f, 1e-3f);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_NEAR(glm::distance(marker->transform().position(), Vec3(0, 0, 4.5f)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(marker->transform().forward(), Vec3(0, 0, 1)), 0, 1e-4f);

    // From x = 3 the ray misses A and reaches B. One step has to report both changes, with A's end
    // before B's begin, so that two touches never overlap for the listener.
    sensor->transform().setPosition({3, 0, 0});
    h.step();
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_FALSE(log.entries[1].begin);
    EXPECT_EQ(log.entries[1].record->OtherCollider.get(), a.getComponent<BoxCollider>());
    EXPECT_TRUE(log.entries[2].begin);
    EXPECT_EQ(log.entries[2].record->OtherCollider.get(), b.getComponent<BoxCollider>());
    EXPECT_EQ(sensor->Collisions.size(), 1u);
}

TEST_F(RaySensors, MarkerTurnsByDirectionMode) {
    GameObject& wall = box("Wall", {0, 0, 5}, Vec3(1), false);
    wall.transform().setRotation(math::euler(0, 30, 0));
    struct Case {
        ObjectRaycastPhysics::HitDirectionMode mode;
        Vec3 forward;
    };
    // With the wall turned by 30 degrees the normal is about (-0.5, 0, -0.87). Reflecting (0, 0,
    // 1) about it gives (0, 0, 1) + 1.73 * n, about (-0.87, 0, -0.5), so the three modes give
    // clearly different directions.
    Vec3 n = wall.transform().rotation() * Vec3(0, 0, -1);
    Vec3 f(0, 0, 1);
    const Case cases[] = {
        {ObjectRaycastPhysics::HitDirectionMode::SameAsTransform, f},
        {ObjectRaycastPhysics::HitDirectionMode::AlongsideNormal, n},
        {ObjectRaycastPhysics::HitDirectionMode::Reflect, f - 2 * glm::dot(f, n) * n},
    };
    for (const Case& c : cases) {
        sensor->DirectionMode = c.mode;
        h.step();
        EXPECT_NEAR(glm::distance(marker->transform().forward(), c.forward), 0, 1e-3f) << int(c.mode);
    }
    // Head-on, the reflected marker faces back along the ray.
    wall.transform().setRotation(math::Identity);
    h.step();
    EXPECT_NEAR(glm::distance(marker->transform().forward(), Vec3(0, 0, -1)), 0, 1e-3f);
}

TEST_F(RaySensors, TrackingModeEndsWhenTheSensorStops) {
    box("Wall", {0, 0, 5}, {10, 10, 1}, false);
    sensor->Mode = ObjectRaycastPhysics::CastMode::TrackDeltaPosition;
    sensor->transform().setPosition({0, 0, 3});
    // Switching the sensor off and on makes its present position the start of the track. Otherwise
    // the placement at z = 3 could count as movement.
    sensor->setEnabled(false);
    sensor->setEnabled(true); // tracking starts from here
    h.step();
    EXPECT_FALSE(sensor->IsColliding());        // not moved: a miss
    // The ray covers the path from z = 3 to z = 6. The wall's near face is at 4.5, which gives the
    // distance of 1.5 checked below.
    sensor->transform().setPosition({0, 0, 6}); // crossed the wall since the last step
    h.step();
    ASSERT_EQ(log.begins(), 1);
    EXPECT_NEAR(log.entries[0].record->Distance, 1.5f, 1e-3f);
    // The sensor has not moved since the last step, so its path has no length and the touch ends,
    // even though the wall is still close by.
    h.step();
    EXPECT_EQ(log.ends(), 1);
}

TEST_F(RaySensors, DisablingDropsTheTouchSilently) {
    box("Wall", {0, 0, 5}, Vec3(1), false);
    h.step();
    ASSERT_TRUE(sensor->IsColliding());
    // All of this happens inside the call, with no step in between. Listeners get no end event, so
    // whatever they started at the begin stays as it is.
    sensor->setEnabled(false);
    EXPECT_FALSE(sensor->IsColliding());
    EXPECT_EQ(log.ends(), 0);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(sensor->Distance(), 50.0f);
}

// A listener that switches the sensor off inside an event: the sweep from A
// onto B stops there, so B's touch never begins and the marker stays hidden,
// whether the switch comes in A's end event or in a begin event.
TEST_F(RaySensors, SwitchedOffInsideItsOwnEventBeginsNothingMore) {
    for (bool inEnd : {true, false}) {
        SCOPED_TRACE(inEnd ? "off in the end event" : "off in the begin event");
        sensor->transform().setPosition({0, 0, 0});
        sensor->setEnabled(true);
        GameObject& a = box("A", {0, 0, 5}, Vec3(1), false);
        GameObject& b = box("B", {3, 0, 8}, Vec3(1), false);
        h.step();
        ASSERT_TRUE(sensor->IsColliding());
        auto& event = inEnd ? sensor->OnCollisionExitEvent : sensor->OnCollisionEnterEvent;
        int id = event.addListener([this](auto) { sensor->setEnabled(false); });
        size_t before = log.entries.size();
        sensor->transform().setPosition({3, 0, 0});
        h.step();
        event.removeListener(id);
        EXPECT_FALSE(sensor->IsColliding());
        EXPECT_FALSE(marker->activeSelf());
        // With the switch in the end event only A's end was heard; in the
        // begin event B began and was then dropped silently.
        EXPECT_EQ(log.entries.size() - before, inEnd ? 1u : 2u);
        h.step(2); // off: no further events
        EXPECT_EQ(log.entries.size() - before, inEnd ? 1u : 2u);
        h.scene().destroyImmediate(a);
        h.scene().destroyImmediate(b);
    }
}

TEST_F(RaySensors, ThickRayAndMask) {
    // The box spans x from 0.3 to 1.3, leaving a gap of 0.3 beside the ray. A thickness of 0.5
    // closes it, so it acts as a radius: half of it, 0.25, would still miss.
    GameObject& side = box("Side", {0.8f, 0, 5}, Vec3(1), false);
    side.setLayer(3);
    h.step();
    EXPECT_FALSE(sensor->IsColliding()); // a thin ray passes beside it
    sensor->Thickness = 0.5f;
    h.step();
    EXPECT_TRUE(sensor->IsColliding());
    // Clears only the bit of layer 3, so the box drops out while every other layer can still be
    // hit.
    sensor->Mask = ~int(layers::bit(3));
    h.step();
    EXPECT_FALSE(sensor->IsColliding());
}

TEST_F(Sensors, ParticleHitsBecomeBeginEventsOnly) {
    GameObject& emitter = h.scene().createObject("Emitter");
    auto& sensor = emitter.addComponent<ObjectParticlePhysics>();
    auto* particles = emitter.getComponent<ParticleSystem>();
    ASSERT_NE(particles, nullptr); // adding the sensor added the effect
    SensorLog log;
    log.attach(sensor);
    // A wall in front of the emitter takes three particles in one step.
    GameObject& wall = box("Wall", {0, 0, 2}, {10, 10, 0.5f}, false);
    particles->collision = true;
    // At 40 units a second a particle covers 0.8 per 0.02 s step and needs three steps to pass the
    // wall's face at 2 - 0.25 = 1.75. Zero angle and radius send all of them straight to the same
    // spot, and with no emission rate only the Emit call below adds particles.
    particles->startSpeed = 40;
    particles->shapeAngle = 0;
    particles->shapeRadius = 0;
    particles->emissionRate = 0;
    particles->loop = false;
    h.step();
    particles->Emit(3);
    h.step(3);
    ASSERT_EQ(log.begins(), 3);
    EXPECT_EQ(log.ends(), 0);
    // Particle hits have no end, so a record kept here would leave the sensor colliding for good.
    EXPECT_TRUE(sensor.Collisions.empty());
    for (auto& e : log.entries) {
        EXPECT_EQ(e.record->OtherCollider.get(), wall.getComponent<BoxCollider>());
        EXPECT_NEAR(e.record->Point.z, 1.75f, 0.01f);
        // Only the collider and the point are filled in; responders cannot take a direction or a
        // distance from a particle hit.
        EXPECT_EQ(e.record->Normal, Vec3(0));
        EXPECT_EQ(e.record->Distance, 0.0f);
    }
    // Records are made per event, in event order.
    EXPECT_NE(log.entries[0].record, log.entries[1].record);

    // The hook through the scene's dispatch with an object that was not hit does nothing.
    GameObject& other = h.scene().createObject("Other");
    h.scene().dispatch(emitter, Hook::ParticleCollision, [&](Component& c) { c.onParticleCollision(other); });
    EXPECT_EQ(log.begins(), 3);
}

} // namespace
} // namespace peel::test
