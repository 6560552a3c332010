/*
 * Keeps a camera rig bound to one avatar and moves everything that depends on the binding when
 * that avatar changes. Both the wake-up and a change of parent run the same update, which compares
 * the avatar found now with ControllableAvatar and stops if they are equal. Otherwise it replaces
 * the input layout, carries the camera mode over, rewires the view controller and reports the
 * handover, in that order.
 */
#include "kit/camera/player_camera_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/constant_force.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/camera_collision_controller.h"
#include "kit/camera/camera_view_configuration.h"
#include "kit/camera/camera_view_controller.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void PlayerCameraController::awake() {
    // The view controller must be looked up first: the update wires it only when the avatar
    // changes, so a binding made without it would not be repaired by a later call that finds the
    // same avatar.
    camController = Ref<CameraViewController>(gameObject().getComponent<CameraViewController>());
    UpdateControllableAvatar();
}

void PlayerCameraController::onTransformParentChanged() {
    UpdateControllableAvatar();
}

void PlayerCameraController::UpdateControllableAvatar() {
    // The outermost enabled avatar on an active object at or above the rig.
    AvatarOverallInput* avatar = nullptr;
    // There is no break, so a later enabled avatar replaces an earlier one: with the rig under A
    // and A under B, both enabled, B is bound.
    for (AvatarOverallInput* a : gameObject().getComponentsInParent<AvatarOverallInput>())
        if (a->enabled()) avatar = a;
    AvatarOverallInput* previous = ControllableAvatar.get();
    if (avatar == previous) return;
    if (GameObject* old = lastAvatarLayout.get()) {
        old->setActive(false);
        scene().destroy(*old);
    }
    // Cleared even when no new layout follows, so avatarLayout() does not go on naming the
    // destroyed one.
    lastAvatarLayout = nullptr;
    if (avatar && avatar->AvatarLayoutTemplate) {
        Transform* parent = AvatarLayoutParent ? AvatarLayoutParent.get() : &transform();
        lastAvatarLayout = Ref<GameObject>(scene().instantiate(*avatar->AvatarLayoutTemplate, parent));
    }
    // The camera mode carries over by name: the new avatar applies it when it
    // has that mode, else its stored mode, else its first.
    std::string mode;
    // With no previous avatar, or none with a view configuration, the name stays empty and is
    // still passed on.
    if (previous)
        if (auto* config = previous->gameObject().getComponent<CameraViewConfiguration>())
            mode = config->activeMode();
    if (avatar)
        if (auto* config = avatar->gameObject().getComponent<CameraViewConfiguration>())
            config->setActiveMode(mode);
    // An avatar without a collision controller clears both references. When no avatar is found,
    // the view keeps the ones it had.
    if (CameraViewController* view = camController.get(); view && avatar) {
        CameraCollisionController* collision =
            avatar->gameObject().getComponentInParent<CameraCollisionController>();
        view->Collision = Ref<CameraCollisionController>(collision);
        view->constantForce =
            Ref<ConstantForce>(collision ? collision->gameObject().getComponent<ConstantForce>() : nullptr);
    }
    // The previous avatar hears it lost the player before the new one hears it gained one.
    if (previous) previous->setHasPlayer(false);
    if (avatar) avatar->setHasPlayer(true);
    // Written last, so code that runs inside the two setHasPlayer calls still reads the previous
    // avatar here.
    ControllableAvatar = Ref<AvatarOverallInput>(avatar);
}

PEEL_REFLECT(PlayerCameraController, "PlayerCameraController") {
    type.doc("Binds a player's camera rig to the avatar that holds it: the outermost active avatar among the "
             "rig's own object and its parents.");
    using P = PlayerCameraController;
    type.base<Component>()
        .field("ControllableAvatar", &P::ControllableAvatar, ReadOnlyField(false))
        .doc("The bound avatar; set by the binding.")
        .field("AvatarLayoutParent", &P::AvatarLayoutParent)
        .doc("Where the player's input layout is cloned.")
        .field("PlayerIndex", &P::PlayerIndex)
        .doc("The player's number; read by the input configuration.")
        .stored("lastAvatarLayout", &P::lastAvatarLayout)
        .doc("The current input layout clone.")
        .stored("camController", &P::camController, HideInInspector())
        .doc("The controller on the same scene object, found at creation.");
}

} // namespace peel
