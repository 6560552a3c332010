#include "kit/input/input_component_controller.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

const Input& InputComponentController::input() const {
    if (!input_) input_ = &Input::of(engine());
    return *input_;
}

float InputComponentController::GetAnalogButton(const std::string& name, bool invert) const {
    return NamedControl::parse(name).read(input(), invert);
}

bool InputComponentController::GetButton(const std::string& name, bool invert, float threshold) const {
    return button(NamedControl::parse(name), invert, threshold);
}

float InputComponentController::GetAxis(const std::string& negative, const std::string& positive, bool invert,
                                        float sensitivity) const {
    return axis(NamedControl::parse(negative), NamedControl::parse(positive), negative == positive, invert,
                sensitivity);
}

bool InputComponentController::button(const NamedControl& control, bool invert, float threshold) const {
    if (control.empty) return false;
    float v = control.read(input(), invert);
    return invert ? v < -threshold : v > threshold;
}

namespace {
bool touchOnScreen(const Input& in) {
    for (const Touch& t : in.touches())
        if (t.onScreen()) return true;
    return false;
}
} // namespace

float InputComponentController::axis(const NamedControl& negative, const NamedControl& positive,
                                     bool sameName, bool invert, float sensitivity) const {
    if (negative.empty || positive.empty) return 0;
    const Input& in = input();
    // A finger on the screen moves the mouse on phones: it is not mouse motion.
    if ((negative.mouseMotion || positive.mouseMotion) && touchOnScreen(in)) return 0;
    if (sameName) return positive.read(in, invert) * sensitivity;
    float n = std::clamp(negative.read(in, false), 0.0f, 1.0f);
    float p = std::clamp(positive.read(in, false), 0.0f, 1.0f);
    return (invert ? -1.0f : 1.0f) * (p - n) * sensitivity;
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
