#include "kit/camera/player_camera_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void PlayerCameraController::awake() {
    UpdateControllableAvatar();
}

void PlayerCameraController::onTransformParentChanged() {
    UpdateControllableAvatar();
}

void PlayerCameraController::UpdateControllableAvatar() {
    auto avatars = gameObject().getComponentsInParent<AvatarOverallInput>();
    AvatarOverallInput* avatar = avatars.empty() ? nullptr : avatars.back();
    AvatarOverallInput* previous = ControllableAvatar.get();
    if (avatar == previous) return;
    if (GameObject* old = lastAvatarLayout.get()) {
        old->setActive(false);
        scene().destroy(*old);
    }
    lastAvatarLayout = nullptr;
    if (avatar && avatar->AvatarLayoutTemplate) {
        Transform* parent = AvatarLayoutParent ? AvatarLayoutParent.get() : &transform();
        lastAvatarLayout = Ref<GameObject>(scene().instantiate(*avatar->AvatarLayoutTemplate, parent));
    }
    // The previous avatar hears it lost the player before the new one hears it gained one.
    if (previous) previous->setHasPlayer(false);
    if (avatar) avatar->setHasPlayer(true);
    ControllableAvatar = Ref<AvatarOverallInput>(avatar);
}

struct PlayerCameraControllerAccess {
    static void describe(TypeBuilder<PlayerCameraController>& type) {
        using P = PlayerCameraController;
        type.base<Component>()
            .field("ControllableAvatar", &P::ControllableAvatar, ReadOnlyField(false))
            .field("AvatarLayoutParent", &P::AvatarLayoutParent)
            .field("PlayerIndex", &P::PlayerIndex)
            .stored("lastAvatarLayout", &P::lastAvatarLayout);
    }
};

PEEL_REFLECT(PlayerCameraController, "PlayerCameraController") {
    PlayerCameraControllerAccess::describe(type);
}

} // namespace peel
