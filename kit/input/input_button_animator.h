#pragma once
#include "engine/anim/animator.h"
#include "kit/input/input_hub_controller.h"

namespace peel {

// Drives the animator's bool "IsPressed" from a hub's active input, so a
// drawn button follows whichever device presses it.
class InputButtonAnimator : public Component {
public:
    Ref<InputHubController> hub;

    void start() override;
    void update() override;

private:
    Ref<Animator> animator;
};

} // namespace peel
