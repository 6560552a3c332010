#pragma once
#include "engine/core/component.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

class GameObject;
class Transform;
class CameraViewController;

// Binds a player's camera rig to the avatar that holds it: the outermost
// active avatar among the rig's own object and its parents. Binding clones
// that avatar's input layout under AvatarLayoutParent (the old layout goes),
// then hands the player over: the previous avatar's HasPlayer turns false,
// the new one's true. The camera keeps its mode name across avatars and
// learns the new avatar's root (its CameraCollisionController) and constant
// force. Re-parenting the rig, or any object above it, binds again.
class PlayerCameraController : public Component {
public:
    Ref<AvatarOverallInput> ControllableAvatar; // set by the binding
    Ref<Transform> AvatarLayoutParent;
    int PlayerIndex = 0;

    GameObject* avatarLayout() const { return lastAvatarLayout.get(); }

    void awake() override;
    void onTransformParentChanged() override;

private:
    PEEL_REFLECT_PRIVATE(PlayerCameraController);
    void UpdateControllableAvatar();
    Ref<GameObject> lastAvatarLayout;
    Ref<CameraViewController> camController;
};

} // namespace peel
