/*
 * Ends touches for the collision sensors and registers their shared data. A derived sensor calls
 * endTouch with an id, and the record passes through the exit event before it leaves the map.
 */
#include "kit/behaviours/object_collision_physics.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void ObjectCollisionPhysics::endTouch(ObjectId id) {
    CollisionRecord record = Collisions.findId(id);
    if (!record) return;
    OnCollisionExitEvent.Invoke(record);
    // Removed after the event, so IsColliding is still true for listeners. The fresh search by id
    // tolerates a listener having changed the map.
    Collisions.removeId(id);
}

PEEL_REFLECT(ObjectCollisionPhysics::CollisionData, "ObjectCollisionPhysics.CollisionData") {
    type.field("Point", &ObjectCollisionPhysics::CollisionData::Point)
        .field("Distance", &ObjectCollisionPhysics::CollisionData::Distance)
        .field("Normal", &ObjectCollisionPhysics::CollisionData::Normal)
        .field("OtherCollider", &ObjectCollisionPhysics::CollisionData::OtherCollider);
}

PEEL_REFLECT(ObjectCollisionPhysics, "ObjectCollisionPhysics") {
    type.base<Component>()
        .field("OnCollisionEnterEvent", &ObjectCollisionPhysics::OnCollisionEnterEvent)
        .field("OnCollisionExitEvent", &ObjectCollisionPhysics::OnCollisionExitEvent)
        .property("IsColliding", &ObjectCollisionPhysics::IsColliding);
}

} // namespace peel
