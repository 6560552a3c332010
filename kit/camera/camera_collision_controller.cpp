/*
 * Gathers the colliders on a component's object and its descendants into a list, from the start
 * and children-changed callbacks, and reflects that list along with an operation that gathers it
 * again.
 */
#include "kit/camera/camera_collision_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void CameraCollisionController::UpdateAvatarColliders() {
    // Emptied first because every run walks the whole hierarchy again; appending alone would list
    // each collider twice after a second run.
    avatarColliders_.clear();
    for (Collider* c : gameObject().getComponentsInChildren<Collider>(true))
        avatarColliders_.emplace_back(c);
}

PEEL_REFLECT(CameraCollisionController, "CameraCollisionController") {
    type.doc("On an avatar's root: the avatar's own colliders, which the camera's casts pass through.");
    using C = CameraCollisionController;
    type.base<Component>()
        .property("avatarColliders", &C::avatarColliders, nullptr, ReadOnlyField(false))
        .doc("Every collider on the avatar root and its descendants, inactive ones included.")
        .operation("UpdateAvatarColliders", &C::UpdateAvatarColliders)
        .doc("Collects again every collider on this object and below it, inactive ones included.");
}

} // namespace peel
