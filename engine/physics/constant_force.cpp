/*
 * Feeds constant forces and torques to the Rigidbody on the same object at each fixed step.
 */
#include "engine/physics/constant_force.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ConstantForce::fixedUpdate() {
    // Looked up every step, so a body added or removed later is taken into account; without one
    // the step does nothing.
    Rigidbody* body = gameObject().getComponent<Rigidbody>();
    if (!body) return;
    if (force != Vec3(0)) body->addForce(force);
    if (relativeForce != Vec3(0)) body->addRelativeForce(relativeForce);
    if (torque != Vec3(0)) body->addTorque(torque);
    // The torque is turned from body axes to world axes before addTorque. For a body rotated 90
    // degrees about z, a relative torque of (1, 0, 0) becomes (0, 1, 0).
    if (relativeTorque != Vec3(0)) body->addTorque(body->rotation() * relativeTorque);
}

PEEL_REFLECT(ConstantForce, "ConstantForce") {
    type.doc("Adds the same force and torque to the rigid body on its object every step (world axes, and the "
             "relative ones in the body's own axes).");
    type.base<Component>()
        .field("force", &ConstantForce::force)
        .doc("Force added every step, world axes.")
        .field("relativeForce", &ConstantForce::relativeForce)
        .doc("Force added every step, in the body's own axes.")
        .field("torque", &ConstantForce::torque)
        .doc("Torque added every step, world axes.")
        .field("relativeTorque", &ConstantForce::relativeTorque)
        .doc("Torque added every step, in the body's own axes.");
}

} // namespace peel
