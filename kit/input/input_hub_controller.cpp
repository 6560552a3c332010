/*
 * Merges up to four device components into one virtual input. Process runs the devices, picks one
 * by a fixed priority and points Input at that device's shared record, so readers see its values
 * without a copy. InputMode carries over from step to step and decides alone while no device is
 * active.
 */
#include "kit/input/input_hub_controller.h"

#include <iterator>

#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

const char* inputModeName(InputHubController::Mode mode) {
    switch (mode) {
    case InputHubController::Mode::None:
        return "None";
    case InputHubController::Mode::Keyboard:
        return "Keyboard";
    case InputHubController::Mode::Mouse:
        return "Mouse";
    case InputHubController::Mode::Gamepad:
        return "Gamepad";
    case InputHubController::Mode::Touchscreen:
        return "Touchscreen";
    }
    // Reached only by a value outside the enum, such as an integer cast to Mode. With no default
    // case, a compiler can warn when a new kind lacks a name.
    return "?";
}

// Only the slot changes: InputMode and Input stay as they are until the next Process. Mode::None
// has no slot, so the call then does nothing.
void InputHubController::setDevice(Mode mode, InputComponentController* d) {
    Ref<InputComponentController> ref(d);
    switch (mode) {
    case Mode::Keyboard:
        Keyboard = ref;
        break;
    case Mode::Mouse:
        Mouse = ref;
        break;
    case Mode::Gamepad:
        Gamepad = ref;
        break;
    case Mode::Touchscreen:
        Touchscreen = ref;
        break;
    case Mode::None:
        break;
    }
}

void InputHubController::Process() {
    InputComponentController* touch = Touchscreen.get();
    InputComponentController* pad = Gamepad.get();
    InputComponentController* mouse = Mouse.get();
    InputComponentController* keys = Keyboard.get();
    // Enabled or not.
    if (touch) touch->Process();
    // Every device present runs before the first IsActive call, so the choice is not made between
    // devices of which only some have been processed.
    if (pad) pad->Process();
    if (mouse) mouse->Process();
    if (keys) keys->Process();
    // Touch first: on a phone the screen wins over a pad that rests in a
    // stand, and a pad over the keyboard beside it.
    InputComponentController* active = nullptr;
    Mode chosen = Mode::None;
    // The first active device in the order touchscreen, gamepad, mouse, keyboard wins. With pad
    // and mouse both active, chosen becomes Gamepad and the mouse is not even asked.
    if (touch && touch->IsActive())
        active = touch, chosen = Mode::Touchscreen;
    else if (pad && pad->IsActive())
        active = pad, chosen = Mode::Gamepad;
    else if (mouse && mouse->IsActive())
        active = mouse, chosen = Mode::Mouse;
    else if (keys && keys->IsActive())
        active = keys, chosen = Mode::Keyboard;
    if (chosen == Mode::None) {
        // Nothing active: the last device used stays in charge.
        InputComponentController* const byMode[] = {nullptr, keys, mouse, pad, touch};
        // byMode is indexed by the enum's numbers, so its order must match them: Gamepad is 3 and
        // byMode[3] is pad. The unsigned cast turns a negative mode into a large number, so one
        // comparison rejects both ends. An empty slot, or None, leaves active null and Input as it
        // was.
        if (unsigned(InputMode) < std::size(byMode)) active = byMode[int(InputMode)];
    } else if (chosen != InputMode) {
        InputMode = chosen;
        // Input still refers to the earlier record while the listeners run; it is switched only at
        // the end of Process.
        OnInputModeChanged.invoke();
        // The listeners may have rewired the hub: look the device up again.
        active = device(InputMode);
    }
    // Compared first: copying the shared record every step costs two atomic counts.
    if (active && Input != active->VirtualInput) Input = active->VirtualInput;
}

PEEL_REFLECT(InputHubController::Mode, "InputHubController.Mode") {
    type.doc("The device kind a hub follows: none yet, keyboard, mouse, gamepad or touchscreen.");
    using M = InputHubController::Mode;
    // The same words as in inputModeName. A new kind needs an entry in both, as well as in device,
    // setDevice and byMode.
    type.enumerator("None", M::None)
        .enumerator("Keyboard", M::Keyboard)
        .enumerator("Mouse", M::Mouse)
        .enumerator("Gamepad", M::Gamepad)
        .enumerator("Touchscreen", M::Touchscreen);
}

PEEL_REFLECT(InputHubController, "InputHubController") {
    type.doc("One virtual input of a player's layout (\"Movement\"): up to four device components, one per "
             "device kind.");
    using H = InputHubController;
    type.base<Component>()
        .stored("InputMode", &H::InputMode, ReadOnlyField(false))
        .doc("The active device kind; read through inputMode.")
        .field("OnInputModeChanged", &H::OnInputModeChanged)
        .doc("Invoked after InputMode changes.")
        .field("Input", &H::Input)
        .doc("The active device component's record; replaced by every Process while a mode is active.")
        .stored("Keyboard", &H::Keyboard)
        .doc("Keyboard device component, may be absent.")
        .stored("Mouse", &H::Mouse)
        .doc("Mouse device component, may be absent.")
        .stored("Gamepad", &H::Gamepad)
        .doc("Gamepad device component, may be absent.")
        .stored("Touchscreen", &H::Touchscreen)
        .doc("Touchscreen device component, may be absent.")
        .property("inputMode", &H::inputMode)
        .doc("The device kind in charge now.");
}

} // namespace peel
