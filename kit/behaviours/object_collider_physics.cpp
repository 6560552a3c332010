/*
 * Feeds the physics engine's solid contacts into the touch bookkeeping of the base class. Enter
 * opens a record and announces it, stay refreshes that record silently, and exit announces the end
 * and drops it.
 */
#include "kit/behaviours/object_collider_physics.h"

#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectColliderPhysics::onCollisionEnter(const Collision& contact) {
    // The record is filled through the callback before the begin event fires, so listeners receive
    // the contact's values and not the defaults.
    beginTouch(contact.collider.get(), [&](CollisionData& data) { UpdateCollisionData(data, contact); });
}

void ObjectColliderPhysics::onCollisionStay(const Collision& contact) {
    // Updates the shared record in place, so whoever kept it from the begin event sees the new
    // values. A collider without a record is ignored; no touch is begun here.
    if (auto data = Collisions.find(contact.collider.get())) UpdateCollisionData(*data, contact);
}

void ObjectColliderPhysics::onCollisionExit(const Collision& contact) {
    endTouch(contact.collider.id());
}

void ObjectColliderPhysics::UpdateCollisionData(CollisionData& data, const Collision& contact) {
    data.OtherCollider = contact.collider;
    // A contact without points keeps the last known point, normal and distance.
    if (contact.contactCount() == 0) return;
    // Only the first contact point is used, however many there are. Distance runs from this
    // object's position: at (0, 1, 0) with a point at the origin it is 1.
    const ContactPoint& p = contact.getContact(0);
    data.Normal = p.normal;
    data.Point = p.point;
    data.Distance = glm::distance(transform().position(), p.point);
}

PEEL_REFLECT(ObjectColliderPhysics, "ObjectColliderPhysics") {
    type.doc("Turns solid contacts into touches: one record per touching collider.");
    type.base<ObjectCollisionPhysics>();
}

} // namespace peel
