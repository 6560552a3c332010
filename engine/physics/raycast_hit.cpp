/*
 * Follows a hit's collider to its rigidbody and transform, giving null for both when the hit is
 * empty, so callers can ask without testing the hit first. It also registers the trigger-query
 * enum by name for reflection.
 */
#include "engine/physics/raycast_hit.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"

namespace peel {

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

PEEL_REFLECT(QueryTriggerInteraction, "QueryTriggerInteraction") {
    type.doc("Whether a cast hits trigger colliders: as the physics settings say, never or always.");
    type.enumerator("UseGlobal", QueryTriggerInteraction::UseGlobal)
        .enumerator("Ignore", QueryTriggerInteraction::Ignore)
        .enumerator("Collide", QueryTriggerInteraction::Collide);
}

} // namespace peel
