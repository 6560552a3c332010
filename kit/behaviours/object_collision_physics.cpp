/*
 * Holds the ending half of the touch bookkeeping shared by the collision sensors, and describes
 * the record and base class to the reflection system. Sensors begin touches through beginTouch and
 * end them here, which keeps the map and the two events in step.
 */
#include "kit/behaviours/object_collision_physics.h"

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void ObjectCollisionPhysics::endTouch(ObjectId id) {
    // This shared pointer keeps the record alive through the event, even if a listener removes it
    // from the map.
    CollisionRecord record = Collisions.findId(id);
    if (!record) return;
    // Since the map is changed only afterwards, IsColliding is still true for listeners when the
    // last touch ends.
    OnCollisionExitEvent.Invoke(record);
    // Searches by id again instead of keeping an iterator, because a listener may have changed the
    // map. If the entry is already gone, nothing happens.
    Collisions.removeId(id);
}

PEEL_REFLECT(ObjectCollisionPhysics::CollisionData, "ObjectCollisionPhysics.CollisionData") {
    type.doc("One touching collider. Made when the touch begins and updated in place while it lasts: the "
             "begin event, the map and the end event share it.");
    type.field("Point", &ObjectCollisionPhysics::CollisionData::Point)
        .doc("Where the touch is.")
        .field("Distance", &ObjectCollisionPhysics::CollisionData::Distance)
        .doc("Distance from the sensor to Point, as the sensor measures it.")
        .field("Normal", &ObjectCollisionPhysics::CollisionData::Normal)
        .doc("Surface direction at the touch.")
        .field("OtherCollider", &ObjectCollisionPhysics::CollisionData::OtherCollider)
        .doc("The collider being touched.");
}

PEEL_REFLECT(ObjectCollisionPhysics, "ObjectCollisionPhysics") {
    type.doc("Base of the collision sensors: the touches in progress, each with its contact record, and the "
             "events fired when a touch begins and ends.");
    // IsColliding is registered with a getter only, as it follows from whether the map has
    // entries.
    type.base<Component>()
        .field("OnCollisionEnterEvent", &ObjectCollisionPhysics::OnCollisionEnterEvent)
        .doc("Invoked when a touch begins, with its record.")
        .field("OnCollisionExitEvent", &ObjectCollisionPhysics::OnCollisionExitEvent)
        .doc("Invoked when a touch ends, with its record (last values).")
        .property("IsColliding", &ObjectCollisionPhysics::IsColliding)
        .doc("Whether any touch is in progress.");
}

} // namespace peel
