#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/reflect/event_list.h"
#include "kit/input/input_component_controller.h"

namespace peel {

// One virtual input of a player's layout ("Movement"): up to four device
// components, one per device kind. Process runs them, picks the kind the
// player is using now and exposes that device's record as Input. The last
// device used stays in charge until another one does something.
class InputHubController : public Component {
public:
    using VirtualInputComponent = AvatarOverallInput::VirtualInputComponent;
    enum class Mode { None = 0, Keyboard = 1, Mouse = 2, Gamepad = 3, Touchscreen = 4 };

    EventList<> OnInputModeChanged; // after the change: listeners read the new mode
    std::shared_ptr<VirtualInputComponent> Input = std::make_shared<VirtualInputComponent>();

    Mode inputMode() const { return InputMode; }
    // Once per fixed step, by the post-processor beside the hub.
    void Process();

    InputComponentController* device(Mode mode) const {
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
    void setDevice(Mode mode, InputComponentController* device);

private:
    PEEL_REFLECT_PRIVATE(InputHubController);
    Mode InputMode = Mode::None;
    Ref<InputComponentController> Keyboard;
    Ref<InputComponentController> Mouse;
    Ref<InputComponentController> Gamepad;
    Ref<InputComponentController> Touchscreen;
};

const char* inputModeName(InputHubController::Mode mode);

} // namespace peel
