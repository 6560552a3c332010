#pragma once
#include <string>

#include "engine/core/component.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

class Collider;
class InteractionReceiverController;

// Belongs to an avatar: each frame it casts a ray (or a sphere) from its
// origin towards the point the player looks at and focuses the receiver it
// hits; the avatar's interact button performs the interaction on it.
class InteractionSenderController : public Component {
public:
    std::string InteractButton = "Interact";
    Ref<Transform> RayOrigin;
    float RayLength = 0;
    float RayThickness = 0;

    bool HasReceiver() const { return bool(receiver); }
    InteractionReceiverController* focused() const { return receiver.get(); }

    void start() override;
    void update() override;
    void onDisable() override;

private:
    PEEL_REFLECT_PRIVATE(InteractionSenderController);
    void setReceiver(InteractionReceiverController* r);

    Ref<AvatarOverallInput> input;
    Ref<Collider> receiverCollider;
    Ref<InteractionReceiverController> receiver;
};

} // namespace peel
