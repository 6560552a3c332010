/*
 * On each fixed step, hands the non-zero vectors to the Rigidbody on the same object, and does
 * nothing without one.
 */
#include "engine/physics/constant_force.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ConstantForce::fixedUpdate() {
    Rigidbody* body = gameObject().getComponent<Rigidbody>();
    if (!body) return;
    if (force != Vec3(0)) body->addForce(force);
    if (relativeForce != Vec3(0)) body->addRelativeForce(relativeForce);
    if (torque != Vec3(0)) body->addTorque(torque);
    // Turned into world axes first: on a body rotated 90 degrees about y, (1, 0, 0) becomes (0, 0,
    // -1).
    if (relativeTorque != Vec3(0)) body->addTorque(body->rotation() * relativeTorque);
}

PEEL_REFLECT(ConstantForce, "ConstantForce") {
    type.base<Component>()
        .field("force", &ConstantForce::force)
        .field("relativeForce", &ConstantForce::relativeForce)
        .field("torque", &ConstantForce::torque)
        .field("relativeTorque", &ConstantForce::relativeTorque);
}

} // namespace peel
