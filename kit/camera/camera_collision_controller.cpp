#include "kit/camera/camera_collision_controller.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void CameraCollisionController::UpdateAvatarColliders() {
    avatarColliders_.clear();
    for (Collider* c : gameObject().getComponentsInChildren<Collider>(true))
        avatarColliders_.emplace_back(c);
}

PEEL_REFLECT(CameraCollisionController, "CameraCollisionController") {
    using C = CameraCollisionController;
    type.base<Component>()
        .property("avatarColliders", &C::avatarColliders, nullptr, ReadOnlyField(false))
        .operation("UpdateAvatarColliders", &C::UpdateAvatarColliders);
}

} // namespace peel
