/*
 * Stores one axis value in the record on each Process call; both names are passed to the cache
 * every time, so a changed binding reaches it without extra notice.
 */
#include "kit/input/mechanical_axis_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalAxisController::Process() {
    record().Axis = axis(controls_(NegativeName, PositiveName), Invert, Sensitivity);
}

PEEL_REFLECT(MechanicalAxisController, "MechanicalAxisController") {
    using C = MechanicalAxisController;
    type.base<InputComponentController>()
        .field("NegativeName", &C::NegativeName)
        .field("PositiveName", &C::PositiveName)
        .field("Invert", &C::Invert)
        .field("Sensitivity", &C::Sensitivity);
}

} // namespace peel
