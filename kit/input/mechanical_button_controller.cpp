/*
 * Stores one control's pressed state in the record on each Process call, handing the current name
 * to the cache so a rebinding reaches it.
 */
#include "kit/input/mechanical_button_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalButtonController::Process() {
    record().setIsPressed(button(control_(Name), Invert, Threshold));
}

PEEL_REFLECT(MechanicalButtonController, "MechanicalButtonController") {
    using C = MechanicalButtonController;
    type.base<InputComponentController>()
        .field("Name", &C::Name)
        .field("Threshold", &C::Threshold)
        .field("Invert", &C::Invert);
}

} // namespace peel
