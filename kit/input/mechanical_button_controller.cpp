/*
 * Reads one named control and writes it to the record as a pressed state at each Process.
 */
#include "kit/input/mechanical_button_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalButtonController::Process() {
    // The control is resolved again only after Name has changed. Threshold and Invert are passed
    // in fresh each time, so changes to them need no such step.
    record().setIsPressed(button(control_(Name), Invert, Threshold));
}

PEEL_REFLECT(MechanicalButtonController, "MechanicalButtonController") {
    type.doc("A key, mouse button or gamepad button as a pressed state; an axis name presses once its value "
             "passes Threshold (with Invert: below -Threshold).");
    using C = MechanicalButtonController;
    type.base<InputComponentController>()
        .field("Name", &C::Name)
        .doc("Control name.")
        .field("Threshold", &C::Threshold)
        .doc("A control value beyond it reads as pressed.")
        .field("Invert", &C::Invert)
        .doc("Test against the negative threshold instead.");
}

} // namespace peel
