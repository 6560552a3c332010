#pragma once
#include <vector>

#include "engine/core/component.h"

namespace peel {

class Collider;

// On an avatar's root: the avatar's own colliders, which the camera's casts
// pass through.
class CameraCollisionController : public Component {
public:
    const std::vector<Ref<Collider>>& avatarColliders() const { return avatarColliders_; }
    // Every collider on this object and its descendants, inactive ones included.
    void UpdateAvatarColliders();

    void start() override { UpdateAvatarColliders(); }
    void onTransformChildrenChanged() override { UpdateAvatarColliders(); }

private:
    PEEL_REFLECT_PRIVATE(CameraCollisionController);
    std::vector<Ref<Collider>> avatarColliders_;
};

} // namespace peel
