/*
 * Feeds trigger overlaps into the touch handling of the base class. Entering begins a touch with a
 * first measurement, each fixed step measures the touches again, and leaving ends them.
 */
#include "kit/behaviours/object_trigger_physics.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectTriggerPhysics::onTriggerEnter(Collider& other) {
    beginTouch(&other, [&](CollisionData& data) { UpdateCollisionData(data, other); });
}

void ObjectTriggerPhysics::onTriggerExit(Collider& other) {
    endTouch(other.id());
}

void ObjectTriggerPhysics::fixedUpdate() {
    // The ids are gathered first and ended after the loop, so that ending a touch cannot disturb
    // the iteration over Collisions. An id still names a collider whose pointer is already null.
    UnusedColliders.clear();
    for (auto& [collider, data] : Collisions) {
        Collider* c = collider.get();
        if (!c || !c->enabled()) {
            UnusedColliders.push_back(collider.id());
            continue;
        }
        UpdateCollisionData(*data, *c);
    }
    for (ObjectId id : UnusedColliders)
        endTouch(id);
}

// Fills the contact from a ray along the object's forward axis, or, without a hit, from the
// closest point on the collider.
void ObjectTriggerPhysics::UpdateCollisionData(CollisionData& data, Collider& c) {
    data.OtherCollider = Ref<Collider>(c);
    Vec3 origin = transform().position();
    Vec3 forward = transform().forward();
    if (RaycastDistance > 0) {
        RaycastHit hit;
        if (c.raycast(origin, forward, hit, RaycastDistance)) {
            data.Normal = hit.normal;
            data.Point = hit.point;
            data.Distance = hit.distance;
            return;
        }
    }
    // The normal here is only the reversed forward axis, not a surface normal.
    data.Normal = -forward;
    data.Point = c.closestPoint(origin);
    data.Distance = glm::distance(origin, data.Point);
}

PEEL_REFLECT(ObjectTriggerPhysics, "ObjectTriggerPhysics") {
    type.doc("Turns trigger overlaps into touches, measured every fixed step.");
    type.base<ObjectCollisionPhysics>()
        .field("RaycastDistance", &ObjectTriggerPhysics::RaycastDistance)
        .doc("When above 0, the length of the probe ray used to measure each overlapping collider.");
}

} // namespace peel
