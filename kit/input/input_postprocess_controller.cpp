/*
 * Carries a hub's value to whichever avatar the player's binding controls at the moment. awake
 * finds the hub and the binding; each fixedUpdate runs the hub first, then resolves avatar and
 * entry, then copies the one value the entry's type asks for. The entry found last is kept along
 * with the avatar and name it belongs to, which saves the lookup while both stay the same.
 */
#include "kit/input/input_postprocess_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/virtual_input_name.h"

namespace peel {

void InputPostprocessController::awake() {
    hub = Ref<InputHubController>(gameObject().getComponent<InputHubController>());
    // Only the binding is kept, not its avatar: ControllableAvatar is read at every step, so a
    // change of avatar is followed without another search.
    playerCamera = Ref<PlayerCameraController>(gameObject().getComponentInParent<PlayerCameraController>());
    // Touches are touches here: a finger must not also press and move the
    // mouse, or the mouse devices would answer to it.
    Input::of(engine()).setSimulateMouseWithTouches(false);
}

AvatarOverallInput::VirtualInputComponent* InputPostprocessController::findEntry(AvatarOverallInput& avatar) {
    // A null result is stored too, but fixedUpdate does not accept it as a hit, so a missing name
    // is looked up again at each step.
    entry_ = avatar.input(AvatarInputName);
    entryAvatar_ = Ref<AvatarOverallInput>(&avatar);
    entryName_ = AvatarInputName;
    return entry_;
}

void InputPostprocessController::reportNoBinding() {
    reportedNoBinding_ = true;
    logError(cat("InputPostprocessController on \"", gameObject().name(),
                 "\": no PlayerCameraController above it, so its input reaches no avatar"));
}

void InputPostprocessController::fixedUpdate() {
    InputHubController* h = hub.get();
    if (!h) return;
    // Runs before the avatar is checked, so the hub keeps following the player's device even while
    // no avatar is bound.
    h->Process();
    const Ref<AvatarOverallInput>* bound = boundAvatar();
    AvatarOverallInput* avatar = bound ? bound->get() : nullptr;
    if (!avatar) {
        // A missing binding is logged once per component. A binding that has no avatar just now is
        // passed over silently.
        if (!bound && !reportedNoBinding_) reportNoBinding();
        return;
    }
    // The avatar is live: the binding's handle alone tells whether it is the one found last.
    auto* entry = entry_ && entryAvatar_ == *bound && sameName(entryName_, AvatarInputName)
                      ? entry_
                      : findEntry(*avatar);
    const auto* from = h->Input.get();
    if (!entry || !from) return;
    switch (entry->Type) {
    case AvatarOverallInput::InputType::Button:
        entry->setIsPressed(from->isPressed());
        break;
    case AvatarOverallInput::InputType::Direction: {
        Vec2 d = from->Direction;
        float lengthSquared = glm::dot(d, d);
        // (3, 4) has squared length 25 and is divided by 5 to (0.6, 0.8). A half-tilted stick such
        // as (0.3, 0.4) stays as it is, and a zero vector never reaches the division.
        if (NormalizeMagnitude && lengthSquared > 1) d /= std::sqrt(lengthSquared);
        entry->Direction = d;
        break;
    }
    case AvatarOverallInput::InputType::Axis:
        // 1.5 becomes 1 and -2 becomes -1; values in between pass unchanged.
        entry->Axis = NormalizeMagnitude ? std::clamp(from->Axis, -1.0f, 1.0f) : from->Axis;
        break;
    }
}

PEEL_REFLECT(InputPostprocessController, "InputPostprocessController") {
    type.doc("Beside each hub of a player's layout: once per fixed step it runs the hub and writes the "
             "active device's value into the controlled avatar's entry named AvatarInputName, as that "
             "entry's type says.");
    using P = InputPostprocessController;
    type.base<Component>()
        .field("AvatarInputName", &P::AvatarInputName)
        .doc("Name of the avatar entry this input writes, and the label of its prompt line.")
        .mark(VirtualInputName())
        .field("NormalizeMagnitude", &P::NormalizeMagnitude)
        .doc("Clamp directions to length 1 and axes to [−1, 1] before writing.");
}

} // namespace peel
