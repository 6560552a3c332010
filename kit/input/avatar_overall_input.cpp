#include "kit/input/avatar_overall_input.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void AvatarOverallInput::VirtualInputComponent::setIsPressed(bool pressed) {
    if (pressed && !lastIsPressed)
        OnPress.invoke();
    else if (!pressed && lastIsPressed)
        OnRelease.invoke();
    lastIsPressed = pressed;
}

AvatarOverallInput::VirtualInputComponent* AvatarOverallInput::InputMap::find(std::string_view name) const {
    for (const InputEntry& e : entries_)
        if (e.key == name) return e.value.get();
    return nullptr;
}

void AvatarOverallInput::setHasPlayer(bool value) {
    if (value == hasPlayer) return;
    if (value)
        OnPlayerEnter.invoke();
    else
        OnPlayerExit.invoke();
    hasPlayer = value;
}

const AvatarOverallInput::InputMap& AvatarOverallInput::inputs() {
    if (inputsMap) return *inputsMap;
    // In place before it is filled, so a failure part way leaves the entries
    // before it and the map is never built again.
    InputMap& map = inputsMap.emplace();
    for (size_t i = 0; i < Inputs.size(); ++i) {
        InputEntry& e = Inputs[i];
        if (map.contains(e.key)) {
            logError(cat("AvatarOverallInput on \"", gameObject().name(), "\": the virtual input \"", e.key,
                         "\" is listed twice (Inputs/", i, "); it and the entries after it are left out"));
            break;
        }
        // An entry authored without a record gets one, so every name in the map can be written.
        if (!e.value) e.value = std::make_shared<VirtualInputComponent>();
        map.entries_.push_back(e);
    }
    return map;
}

AvatarOverallInput::VirtualInputComponent* AvatarOverallInput::input(std::string_view name) {
    if (VirtualInputComponent* found = inputs().find(name)) return found;
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.emplace_back(name);
        logError(cat("AvatarOverallInput on \"", gameObject().name(), "\": no virtual input is named \"",
                     name, "\""));
    }
    return nullptr;
}

PEEL_REFLECT(AvatarOverallInput::InputType, "AvatarOverallInput.InputType") {
    using T = AvatarOverallInput::InputType;
    type.enumerator("Button", T::Button).enumerator("Axis", T::Axis).enumerator("Direction", T::Direction);
}

PEEL_REFLECT(AvatarOverallInput::VirtualInputComponent, "AvatarOverallInput.VirtualInputComponent") {
    using V = AvatarOverallInput::VirtualInputComponent;
    type.field("Type", &V::Type)
        .field("Direction", &V::Direction)
        .field("Axis", &V::Axis)
        .field("OnPress", &V::OnPress)
        .field("OnRelease", &V::OnRelease)
        .stored("IsPressed", &V::IsPressed)
        .property("isPressed", &V::isPressed, &V::setIsPressed);
}

PEEL_REFLECT(AvatarOverallInput::InputEntry, "AvatarOverallInput.InputEntry") {
    using E = AvatarOverallInput::InputEntry;
    type.field("key", &E::key).field("value", &E::value);
}

PEEL_REFLECT(AvatarOverallInput, "AvatarOverallInput") {
    using A = AvatarOverallInput;
    type.base<Component>()
        .stored("hasPlayer", &A::hasPlayer, ReadOnlyField(false))
        .field("OnPlayerEnter", &A::OnPlayerEnter)
        .field("OnPlayerExit", &A::OnPlayerExit)
        .field("CameraPosition", &A::CameraPosition)
        .field("LookRotation", &A::LookRotation, QuaternionField())
        .field("LookPosition", &A::LookPosition)
        .field("AvatarLayoutTemplate", &A::AvatarLayoutTemplate)
        .stored("Inputs", &A::Inputs)
        .property("HasPlayer", &A::HasPlayer, &A::setHasPlayer);
}

} // namespace peel
