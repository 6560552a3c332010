#include "kit/input/input_hub_controller.h"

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
    return "?";
}

InputComponentController* InputHubController::device(Mode mode) const {
    switch (mode) {
    case Mode::Keyboard:
        return Keyboard.get();
    case Mode::Mouse:
        return Mouse.get();
    case Mode::Gamepad:
        return Gamepad.get();
    case Mode::Touchscreen:
        return Touchscreen.get();
    case Mode::None:
        break;
    }
    return nullptr;
}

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
    // Touch first: on a phone the screen wins over a pad that rests in a
    // stand, and a pad over the keyboard beside it.
    constexpr Mode order[] = {Mode::Touchscreen, Mode::Gamepad, Mode::Mouse, Mode::Keyboard};
    InputComponentController* devices[4] = {Touchscreen.get(), Gamepad.get(), Mouse.get(), Keyboard.get()};
    for (InputComponentController* d : devices)
        if (d) d->Process(); // enabled or not
    int chosen = -1;
    for (int i = 0; i < 4 && chosen < 0; ++i)
        if (devices[i] && devices[i]->IsActive()) chosen = i;
    bool changed = chosen >= 0 && order[chosen] != InputMode;
    if (changed) {
        InputMode = order[chosen];
        OnInputModeChanged.invoke();
    }
    // After a change the listeners may have rewired the hub: look the device up again.
    InputComponentController* active = chosen >= 0 && !changed ? devices[chosen] : device(InputMode);
    // Compared first: copying the shared record every step costs two atomic counts.
    if (active && Input != active->VirtualInput) Input = active->VirtualInput;
}

struct InputHubControllerAccess {
    static void describe(TypeBuilder<InputHubController>& type) {
        using H = InputHubController;
        type.base<Component>()
            .stored("InputMode", &H::InputMode, ReadOnlyField(false))
            .field("OnInputModeChanged", &H::OnInputModeChanged)
            .field("Input", &H::Input)
            .stored("Keyboard", &H::Keyboard)
            .stored("Mouse", &H::Mouse)
            .stored("Gamepad", &H::Gamepad)
            .stored("Touchscreen", &H::Touchscreen)
            .property("inputMode", &H::inputMode);
    }
};

PEEL_REFLECT(InputHubController::Mode, "InputHubController.Mode") {
    using M = InputHubController::Mode;
    type.enumerator("None", M::None)
        .enumerator("Keyboard", M::Keyboard)
        .enumerator("Mouse", M::Mouse)
        .enumerator("Gamepad", M::Gamepad)
        .enumerator("Touchscreen", M::Touchscreen);
}

PEEL_REFLECT(InputHubController, "InputHubController") {
    InputHubControllerAccess::describe(type);
}

} // namespace peel
