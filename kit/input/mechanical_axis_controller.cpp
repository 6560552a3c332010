/*
 * Reads a pair of named controls and writes them to the record as one signed axis value at each
 * Process.
 */
#include "kit/input/mechanical_axis_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalAxisController::Process() {
    // The cache parses the names again only when one of them differs from the last call, so a
    // rebinding that rewrites the fields takes effect here without further notice.
    record().Axis = axis(controls_(NegativeName, PositiveName), Invert, Sensitivity);
}

PEEL_REFLECT(MechanicalAxisController, "MechanicalAxisController") {
    type.doc("Two controls as one axis: the negative one towards -1, the positive one towards +1; one name "
             "given twice reads that control's own signed value (a mouse or stick axis).");
    using C = MechanicalAxisController;
    type.base<InputComponentController>()
        .field("NegativeName", &C::NegativeName)
        .doc("Control that drives the axis towards -1.")
        .field("PositiveName", &C::PositiveName)
        .doc("Control that drives the axis towards +1.")
        .field("Invert", &C::Invert)
        .doc("Negate the result.")
        .field("Sensitivity", &C::Sensitivity)
        .doc("Factor applied to the result.");
}

} // namespace peel
