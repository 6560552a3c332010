/*
 * Overwrites the velocity of a rigidbody that enters the trigger, so its earlier motion is lost;
 * colliders without a body are ignored.
 */
#include "kit/behaviours/object_impulse_physics.h"

#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectImpulsePhysics::onTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    // Normalising a zero vector would divide by zero, so a tiny Direction becomes zero. Direction
    // (0, 3, 4) with Power 10 gives (0, 6, 8) before rotation.
    Vec3 d = glm::length(Direction) <= 1e-5f ? Vec3(0) : glm::normalize(Direction);
    body->setVelocity(transform().rotation() * d * Power);
}

PEEL_REFLECT(ObjectImpulsePhysics, "ObjectImpulsePhysics") {
    type.doc("Launches bodies entering its trigger: their velocity becomes Direction (in this object's axes, "
             "normalised) times Power.");
    type.base<Component>()
        .field("Direction", &ObjectImpulsePhysics::Direction)
        .doc("Launch direction in this object's axes (normalised; zero stops the body).")
        .field("Power", &ObjectImpulsePhysics::Power)
        .doc("Launch speed, world units per second.");
}

} // namespace peel
