/*
 * Holds pressed states and player presence that announce their changes through events, and looks
 * up virtual inputs by name. The first lookup turns the authored list into a map whose entries
 * share their records with that list, so a write through either is seen by both. Later lookups go
 * straight to the map, and a name it lacks gives null and one logged error. Both state setters
 * invoke their event before they store the new value.
 */
#include "kit/input/avatar_overall_input.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

// Reached from setIsPressed() only when the state differs, so repeating a state fires nothing. The
// store comes last on purpose: during OnPress a listener still reads isPressed() as false, and
// during OnRelease as true.
void AvatarOverallInput::VirtualInputComponent::changePressed(bool pressed) {
    if (pressed)
        OnPress.invoke();
    else
        OnRelease.invoke();
    lastIsPressed = pressed;
}

AvatarOverallInput::VirtualInputComponent* AvatarOverallInput::InputMap::find(std::string_view name) const {
    // A linear scan in authored order. Null means absent, which holds only because inputs() gives
    // each entry a record before adding it; an entry with a null record would look missing here
    // and would also slip past the duplicate check.
    for (const InputEntry& e : entries_)
        if (e.key == name) return e.value.get();
    return nullptr;
}

// Setting the value it already has is silent, so enter and exit events alternate. Listeners that
// ask HasPlayer() during the event get the state being left.
void AvatarOverallInput::setHasPlayer(bool value) {
    if (value == hasPlayer) return;
    if (value)
        OnPlayerEnter.invoke();
    else
        OnPlayerExit.invoke();
    hasPlayer = value;
}

// The returned reference stays good for the component's life, since the map is emplaced once and
// not reset. The authored list has to be complete before the first call.
const AvatarOverallInput::InputMap& AvatarOverallInput::inputs() {
    if (inputsMap) return *inputsMap;
    // In place before it is filled, so a failure part way leaves the entries
    // before it and the map is never built again.
    InputMap& map = inputsMap.emplace();
    for (size_t i = 0; i < Inputs.size(); ++i) {
        InputEntry& e = Inputs[i];
        // With the keys Jump, Fire, Jump, Move the map ends up with Jump and Fire: the second Jump
        // stops the loop, and Move is dropped with it although its own name is unique.
        if (map.contains(e.key)) {
            logError(cat("AvatarOverallInput on \"", gameObject().name(), "\": the virtual input \"", e.key,
                         "\" is listed twice (Inputs/", i, "); it and the entries after it are left out"));
            break;
        }
        // An entry authored without a record gets one, so every name in the map can be written.
        if (!e.value) e.value = std::make_shared<VirtualInputComponent>();
        // Copies the key and the shared pointer, not the record. As e refers into Inputs, a record
        // made just above is in the authored list too, while pointing an authored entry at another
        // record later does not reach the map.
        map.entries_.push_back(e);
    }
    return map;
}

// The pointer is borrowed from the map, which keeps the record alive; callers test it for null and
// do not delete it.
AvatarOverallInput::VirtualInputComponent* AvatarOverallInput::input(std::string_view name) {
    if (VirtualInputComponent* found = inputs().find(name)) return found;
    // Searched only after a failed lookup, so names that exist pay nothing for it. Without this
    // list, a consumer asking on every step would log the same error every step.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.emplace_back(name);
        logError(cat("AvatarOverallInput on \"", gameObject().name(), "\": no virtual input is named \"",
                     name, "\""));
    }
    return nullptr;
}

PEEL_REFLECT(AvatarOverallInput::InputType, "AvatarOverallInput.InputType") {
    type.doc("Which value a virtual input carries: a pressed state, an axis or a 2D direction.");
    using T = AvatarOverallInput::InputType;
    type.enumerator("Button", T::Button).enumerator("Axis", T::Axis).enumerator("Direction", T::Direction);
}

PEEL_REFLECT(AvatarOverallInput::VirtualInputComponent, "AvatarOverallInput.VirtualInputComponent") {
    type.doc("One virtual input: a button, an axis or a direction. Shared by reference: a device writes its "
             "record, and whoever holds the same record sees the write at once.");
    using V = AvatarOverallInput::VirtualInputComponent;
    // The property isPressed goes through the setter and so fires the events, whereas the stored
    // IsPressed is a separate flag with no effect on the pressed state.
    type.field("Type", &V::Type)
        .doc("Which value the record carries: Button = 0, Axis = 1, Direction = 2.")
        .field("Direction", &V::Direction)
        .doc("Value of a direction input; x is horizontal, y is vertical.")
        .field("Axis", &V::Axis)
        .doc("Value of an axis input.")
        .field("OnPress", &V::OnPress)
        .doc("Invoked when the pressed state goes from released to pressed.")
        .field("OnRelease", &V::OnRelease)
        .doc("Invoked when the pressed state goes from pressed to released.")
        .stored("IsPressed", &V::IsPressed)
        .doc("A stored flag that no operation reads or writes.")
        .property("isPressed", &V::isPressed, &V::setIsPressed)
        .doc("The pressed state; a change fires OnPress or OnRelease first.");
}

PEEL_REFLECT(AvatarOverallInput::InputEntry, "AvatarOverallInput.InputEntry") {
    type.doc("One named virtual input of an avatar.");
    using E = AvatarOverallInput::InputEntry;
    type.field("key", &E::key)
        .doc("Name of the virtual input, unique within the avatar.")
        .field("value", &E::value)
        .doc("The virtual input itself, shared by reference.");
}

PEEL_REFLECT(AvatarOverallInput, "AvatarOverallInput") {
    type.doc("An avatar's control surface: its named virtual inputs, the view that the controlling player's "
             "camera publishes for it, the input layout a player receives when taking control, and whether a "
             "player controls it now.");
    using A = AvatarOverallInput;
    // The stored hasPlayer names the member itself and so passes by the events; HasPlayer goes
    // through the setter and fires them.
    type.base<Component>()
        .stored("hasPlayer", &A::hasPlayer, ReadOnlyField(false))
        .doc("Whether a player controls the avatar; read and written through HasPlayer.")
        .field("OnPlayerEnter", &A::OnPlayerEnter)
        .doc("Invoked when HasPlayer becomes true.")
        .field("OnPlayerExit", &A::OnPlayerExit)
        .doc("Invoked when HasPlayer becomes false.")
        .field("CameraPosition", &A::CameraPosition)
        .doc("World position of the controlling player's camera, before the camera rig's PositionOffset "
             "is added; written by the camera view controller in its late frame update.")
        .field("LookRotation", &A::LookRotation, QuaternionField())
        .doc("The player's view rotation, written by the camera view controller every frame.")
        .field("LookPosition", &A::LookPosition)
        .doc("The world point the player's view aims at; written by the camera view controller in its "
             "frame update.")
        .field("AvatarLayoutTemplate", &A::AvatarLayoutTemplate)
        .doc("The input layout cloned for a player that takes control of this avatar.")
        .stored("Inputs", &A::Inputs)
        .doc("The avatar's virtual inputs as authored.")
        .property("HasPlayer", &A::HasPlayer, &A::setHasPlayer)
        .doc("Whether a player controls the avatar; a change fires OnPlayerEnter or OnPlayerExit first.");
}

} // namespace peel
