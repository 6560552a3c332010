/*
 * Offers device components string-based readings of controls and finds the engine's input for
 * them. Each call parses its names again and hands over to the inline versions in the header,
 * which take controls already resolved.
 */
#include "kit/input/input_component_controller.h"

#include "engine/core/component.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// Const because the readers are; the pointer it fills is mutable and is kept for later reads.
void InputComponentController::findInput() const {
    input_ = &Input::of(engine());
}

float InputComponentController::GetAnalogButton(const std::string& name, bool invert) const {
    return NamedControl::parse(name).read(input(), invert);
}

bool InputComponentController::GetButton(const std::string& name, bool invert, float threshold) const {
    return button(NamedControl::parse(name), invert, threshold);
}

float InputComponentController::GetAxis(const std::string& negative, const std::string& positive, bool invert,
                                        float sensitivity) const {
    // Equal names mean one control that carries its own sign. Two names are subtracted: negative
    // 0.25 and positive 1 at sensitivity 2 give 1.5, or -1.5 inverted.
    return axis(NamedControl::parse(negative), NamedControl::parse(positive), negative == positive, invert,
                sensitivity);
}

PEEL_REFLECT(InputComponentController, "InputComponentController") {
    type.doc(
        "A device component: turns one control of one device kind into a virtual input record of its own.");
    using C = InputComponentController;
    type.base<Component>()
        .field("DeviceIndex", &C::DeviceIndex)
        .doc("Number of the device the component stands for; copied by the configuration; no kit operation "
             "reads it.")
        .field("VirtualInput", &C::VirtualInput)
        .doc("The record that Process writes.");
}

} // namespace peel
