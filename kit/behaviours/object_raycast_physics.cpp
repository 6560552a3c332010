/*
 * Casts once per fixed step and turns the result into touches for the collision base class. The
 * hit field carries the result from the cast to the touch record, the marker and Distance(). Touch
 * events come before the marker is moved, since a listener may switch the sensor off. LastPosition
 * links one step to the next for tracking mode, and onEnable and onDisable reset the state around
 * each active period.
 */
#include "kit/behaviours/object_raycast_physics.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectRaycastPhysics::fixedUpdate() {
    Vec3 position = transform().position();
    Vec3 origin = position, direction = transform().forward();
    float length = MaxDistance;
    // Tracking casts from the previous position to the present one, so a fast sensor does not skip
    // what lies between. Moving from z 0 to z 3 gives a cast of length 3, and MaxDistance plays no
    // part.
    if (Mode == CastMode::TrackDeltaPosition) {
        origin = LastPosition;
        direction = position - LastPosition;
        length = glm::length(direction);
    }
    // Cleared every step, so a skipped cast reads as a miss and not as the previous hit.
    hit = RaycastHit{};
    PhysicsWorld* world = physicsWorldOf(engine());
    // Not moving in tracking mode is a miss.
    if (world && length > 0 && glm::length(direction) > 0) {
        uint32_t mask = uint32_t(Mask);
        if (Thickness > 0)
            world->sphereCast(origin, Thickness, direction, hit, length, mask, TriggerOption);
        else
            world->raycast(origin, direction, hit, length, mask, TriggerOption);
    }

    Collider* target = hit.collider.get();
    auto fill = [this](CollisionData& data) {
        data.Distance = hit.distance;
        data.Normal = hit.normal;
        data.OtherCollider = hit.collider;
        data.Point = hit.point;
    };
    // The same collider as in the last step only has its record refreshed; no touch begins or
    // ends. On a miss target is null, so the other branch ends any touch still held.
    if (CollisionRecord data = target ? Collisions.find(target) : nullptr) {
        fill(*data);
    } else {
        // The map holds at most one touch: the collider under the ray. A
        // listener may switch the sensor off inside either event; a sensor
        // that is off begins nothing and shows no marker.
        if (!Collisions.empty()) endTouch(Collisions.front().first.id());
        // Both early returns skip the LastPosition update; onEnable takes a fresh position when
        // the sensor comes back on.
        if (!isActiveAndEnabled()) return;
        if (target) beginTouch(target, fill);
        if (!isActiveAndEnabled()) return;
    }
    // Stored in either mode, so a switch to tracking starts from the last step. It is the position
    // read before the events, so a move made by a listener counts in the next step's path.
    LastPosition = position;

    Transform* marker = HitShot.get();
    if (!marker) return;
    GameObject& shot = marker->gameObject();
    // The activeSelf tests here and below call setActive only when the state really changes.
    if (!hit) {
        if (shot.activeSelf()) shot.setActive(false);
        return;
    }
    if (!shot.activeSelf()) shot.setActive(true);
    marker->setPosition(hit.point);
    // The sensor's forward axis is used even in tracking mode, where the cast may have run in
    // another direction.
    Vec3 f = transform().forward();
    switch (DirectionMode) {
    case HitDirectionMode::SameAsTransform:
        marker->setForward(f);
        break;
    case HitDirectionMode::AlongsideNormal:
        marker->setForward(hit.normal);
        break;
    case HitDirectionMode::Reflect:
        // Forward (0.6, -0.8, 0) on a floor with normal (0, 1, 0) turns the marker to (0.6, 0.8,
        // 0).
        marker->setForward(math::reflect(f, hit.normal));
        break;
    }
}

// Without this, the first tracked cast after enabling would sweep from wherever the sensor was
// last active.
void ObjectRaycastPhysics::onEnable() {
    LastPosition = transform().position();
}

// Hides the marker and clears hit, so Distance() gives MaxDistance while the sensor is off. The
// touch is dropped by emptying the map, not through endTouch.
void ObjectRaycastPhysics::onDisable() {
    if (Transform* marker = HitShot.get())
        if (marker->gameObject().activeSelf()) marker->gameObject().setActive(false);
    hit = RaycastHit{};
    Collisions.clear();
}

PEEL_REFLECT(ObjectRaycastPhysics::CastMode, "ObjectRaycastPhysics.CastMode") {
    type.doc("How the cast is aimed: along the forward axis for MaxDistance, or along the path travelled "
             "since the last fixed step.");
    type.enumerator("Default", ObjectRaycastPhysics::CastMode::Default)
        .enumerator("TrackDeltaPosition", ObjectRaycastPhysics::CastMode::TrackDeltaPosition);
}

PEEL_REFLECT(ObjectRaycastPhysics::HitDirectionMode, "ObjectRaycastPhysics.HitDirectionMode") {
    type.doc("Where the hit marker's forward axis points: as the sensor's, along the hit normal, or along "
             "the sensor's forward axis mirrored by the surface.");
    type.enumerator("SameAsTransform", ObjectRaycastPhysics::HitDirectionMode::SameAsTransform)
        .enumerator("AlongsideNormal", ObjectRaycastPhysics::HitDirectionMode::AlongsideNormal)
        .enumerator("Reflect", ObjectRaycastPhysics::HitDirectionMode::Reflect);
}

PEEL_REFLECT(ObjectRaycastPhysics, "ObjectRaycastPhysics") {
    type.doc("A ray (or sphere) cast every fixed step, along the forward axis or along the path travelled "
             "since the previous step; the collider under the ray is the one touch, and an optional marker "
             "shows the hit point.");
    type.base<ObjectCollisionPhysics>()
        .field("Mask", &ObjectRaycastPhysics::Mask, HeaderAttribute("Ray parameters"))
        .doc("Layers the cast can hit, one bit per layer (-1: all).")
        .field("TriggerOption", &ObjectRaycastPhysics::TriggerOption)
        .doc("Passed to the cast.")
        .field("Thickness", &ObjectRaycastPhysics::Thickness)
        .doc("Radius of a sphere cast; 0 or less means a thin ray.")
        .field("MaxDistance", &ObjectRaycastPhysics::MaxDistance)
        .doc("Cast length in Default mode; also the Distance reported when nothing is hit.")
        .field("Mode", &ObjectRaycastPhysics::Mode)
        .doc("How the cast is aimed.")
        .field("HitShot", &ObjectRaycastPhysics::HitShot, HeaderAttribute("Hit shot parameters"))
        .doc("A marker object that is shown at the hit point.")
        .field("DirectionMode", &ObjectRaycastPhysics::DirectionMode)
        .doc("How HitShot is turned.")
        .property("Distance", &ObjectRaycastPhysics::Distance)
        .doc("The latest hit's distance, or MaxDistance when the latest cast missed.");
}

} // namespace peel
