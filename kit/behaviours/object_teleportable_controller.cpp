/*
 * Moves an object to a pose chosen by Mode when Teleport is called. The pose recorded in awake is
 * the fallback for every mode, and onTriggerEnter keeps a reference to the last teleport point
 * entered, whichever mode is set. Teleport picks the destination, sets the pose, resets
 * interpolation and then fires OnTeleport, in that order.
 */
#include "kit/behaviours/object_teleportable_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "kit/behaviours/object_teleport_controller.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/foundations/rigidbody_interpolation_physics.h"

namespace peel {

// Until this has run, the initial pose is the zero position and the identity rotation, and that is
// where a fallback would lead.
void ObjectTeleportableController::awake() {
    InitialPosition = transform().position();
    InitialRotation = transform().rotation();
}

void ObjectTeleportableController::onTriggerEnter(Collider& other) {
    // Leaving the volume keeps it: the point entered last is the destination.
    if (other.gameObject().getComponent<ObjectTeleportController>())
        activeTeleport = Ref<Transform>(other.transform());
}

void ObjectTeleportableController::Teleport() {
    // Starting from the initial pose means that an empty list, or no point entered yet, needs no
    // branch of its own.
    Vec3 position = InitialPosition;
    Quat rotation = InitialRotation;
    const Transform* destination = nullptr;
    // The pick indexes the list directly: with three entries it must be 0, 1 or 2, so the code
    // relies on range leaving out its upper bound.
    if (Mode == TeleportMode::Random && !Teleports.empty())
        destination = Teleports[size_t(engine().random().range(0, int(Teleports.size())))].get();
    else if (Mode == TeleportMode::ActiveTeleport)
        destination = activeTeleport.get();
    // A destroyed point in the list sends the object home, as no point does.
    if (destination) {
        // Read at the moment of the jump, so a point that has moved since it was entered counts
        // where it is now.
        position = destination->position();
        rotation = destination->rotation();
    }
    transform().setPositionAndRotation(position, rotation);
    // Has to follow the new pose, since the reset is meant to take the place just set.
    if (auto* interpolation = gameObject().getComponent<RigidbodyInterpolationPhysics>())
        interpolation->ResetTransform();
    // Fired last, so listeners find the object at its destination.
    OnTeleport.Invoke();
}

PEEL_REFLECT(ObjectTeleportableController::TeleportMode, "ObjectTeleportableController.TeleportMode") {
    type.doc("Where Teleport sends the object: where it started, to the teleport point entered last, or to a "
             "random one of Teleports.");
    using M = ObjectTeleportableController::TeleportMode;
    type.enumerator("InitialPosition", M::InitialPosition)
        .enumerator("ActiveTeleport", M::ActiveTeleport)
        .enumerator("Random", M::Random);
}

PEEL_REFLECT(ObjectTeleportableController, "ObjectTeleportableController") {
    type.doc("Moves its object to where it started, to the teleport point it entered last, or to one of a "
             "list of points at random.");
    using T = ObjectTeleportableController;
    type.base<Component>()
        .field("Mode", &T::Mode)
        .doc("Where Teleport sends the object.")
        .field("Teleports", &T::Teleports)
        .doc("Candidate destinations for Random.")
        .stored("activeTeleport", &T::activeTeleport, ReadOnlyField(false))
        .doc("The teleport point entered last.")
        .field("OnTeleport", &T::OnTeleport)
        .doc("Invoked after each teleport.")
        .operation("Teleport", &T::Teleport)
        .doc("Moves the object as Mode says; an interpolated body is told of the jump, and a body keeps its "
             "velocity.");
}

} // namespace peel
