/*
 * Copies virtual input values from one avatar to another. setOtherAvatar makes the link: it
 * releases the old target, collects the names both avatars have and switches the component on or
 * off. update then walks that list and copies entry by entry. Which avatar is source and which is
 * target depends on mode at the moment of the call.
 */
#include "kit/input/input_transfer_controller.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

// Must run before an avatar is linked: without thisAvatar, setOtherAvatar cannot build the list of
// shared names.
void InputTransferController::awake() {
    thisAvatar = Ref<AvatarOverallInput>(gameObject().getComponent<AvatarOverallInput>());
}

AvatarOverallInput* InputTransferController::target() const {
    return mode == TransferMode::Send ? OtherAvatar.get() : thisAvatar.get();
}

AvatarOverallInput* InputTransferController::source() const {
    return mode == TransferMode::Send ? thisAvatar.get() : OtherAvatar.get();
}

void InputTransferController::setOtherAvatar(AvatarOverallInput* avatar) {
    if (avatar == OtherAvatar.get()) return;
    if (OtherAvatar && connected_) {
        // Has to happen before OtherAvatar and ConnectedInputs are replaced, as both still
        // describe the old link here. Without it a button held at the moment of the change would
        // stay pressed, since update no longer writes to it. In Receive mode the target is this
        // avatar itself.
        if (AvatarOverallInput* t = target())
            for (const std::string& name : ConnectedInputs) {
                auto* entry = t->inputs().find(name);
                if (!entry) continue;
                // All three values are reset whatever the entry's type, so no switch is needed.
                entry->Axis = 0;
                entry->Direction = Vec2(0);
                entry->setIsPressed(false);
            }
    }
    OtherAvatar = Ref<AvatarOverallInput>(avatar);
    AvatarOverallInput* self = thisAvatar.get();
    // Linking none, or the avatar to itself, switches the component off.
    setEnabled(avatar && avatar != self);
    if (!enabled() || !self) return;
    ConnectedInputs.clear();
    const auto& other = avatar->inputs();
    // With "Move" and "Jump" here and "Jump" and "Fire" there, only "Jump" is connected.
    for (const auto& e : self->inputs())
        if (other.contains(e.key)) ConnectedInputs.push_back(e.key);
    connected_ = true;
}

void InputTransferController::update() {
    AvatarOverallInput* to = target();
    AvatarOverallInput* from = source();
    if (!to || !from) return;
    // The list holds names common to both avatars, so it serves either direction and need not be
    // rebuilt when mode changes.
    for (const std::string& name : ConnectedInputs) {
        auto* t = to->inputs().find(name);
        auto* s = from->inputs().find(name);
        if (!t || !s) continue;
        // The target's type decides which value is read. If the target is an Axis and the source a
        // Button, the source's Axis is copied, not its pressed state.
        switch (t->Type) {
        case AvatarOverallInput::InputType::Button:
            t->setIsPressed(s->isPressed());
            break;
        case AvatarOverallInput::InputType::Direction:
            t->Direction = s->Direction;
            break;
        case AvatarOverallInput::InputType::Axis:
            t->Axis = s->Axis;
            break;
        }
    }
}

PEEL_REFLECT(InputTransferController::TransferMode, "InputTransferController.TransferMode") {
    type.doc(
        "Which way values flow between the two avatars: Send drives the other one, Receive is driven by it.");
    using M = InputTransferController::TransferMode;
    type.enumerator("Send", M::Send).enumerator("Receive", M::Receive);
}

PEEL_REFLECT(InputTransferController, "InputTransferController") {
    type.doc(
        "Links this avatar to another: every frame the virtual inputs both have, by name, flow from the "
        "source to the target (Send: this avatar drives the other; Receive: the other drives this one).");
    using C = InputTransferController;
    // Writing the otherAvatar property goes through setOtherAvatar, so the release, the name list
    // and the enabled state follow.
    type.base<Component>()
        .stored("OtherAvatar", &C::OtherAvatar, ReadOnlyField(false))
        .doc("The linked avatar; read and written through otherAvatar.")
        .field("mode", &C::mode)
        .doc("Send = 0: this avatar's values drive the other avatar; Receive = 1: the other avatar's "
             "values drive this avatar.")
        .property(
            "otherAvatar", [](const C& c) { return Ref<AvatarOverallInput>(c.otherAvatar()); },
            [](C& c, Ref<AvatarOverallInput> a) { c.setOtherAvatar(a.get()); })
        .doc("The linked avatar; setting another (or none) links it instead.");
}

} // namespace peel
