#pragma once
#include <string>

#include "engine/core/component.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/input_hub_controller.h"

namespace peel {

// Beside each hub of a player's layout: once per fixed step it runs the hub
// and writes the active device's value into the controlled avatar's entry
// named AvatarInputName, as that entry's type says. The only way device
// input reaches an avatar. Directions longer than 1 and axes beyond [-1, 1]
// are brought back while NormalizeMagnitude is on.
class InputPostprocessController : public Component {
public:
    std::string AvatarInputName;
    bool NormalizeMagnitude = true;

    void awake() override;
    void fixedUpdate() override;

    InputHubController* inputHub() const { return hub.get(); }

protected:
    // The avatar the player's binding controls now.
    AvatarOverallInput* input() const {
        const Ref<AvatarOverallInput>* bound = boundAvatar();
        return bound ? bound->get() : nullptr;
    }
    Ref<InputHubController> hub;

private:
    // The binding's handle to the avatar it controls; null without a binding.
    const Ref<AvatarOverallInput>* boundAvatar() const {
        PlayerCameraController* binding = playerCamera.get();
        return binding ? &binding->ControllableAvatar : nullptr;
    }
    // Looks the entry up and keeps it, with the avatar and the name it was found by.
    AvatarOverallInput::VirtualInputComponent* findEntry(AvatarOverallInput& avatar);
    [[gnu::cold]] void reportNoBinding();

    Ref<PlayerCameraController> playerCamera;
    bool reportedNoBinding_ = false;
    // The entry found last: an avatar's map never changes, so it holds
    // while the avatar and the name stay the same.
    Ref<AvatarOverallInput> entryAvatar_;
    std::string entryName_;
    AvatarOverallInput::VirtualInputComponent* entry_ = nullptr;
};

} // namespace peel
