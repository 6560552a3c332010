/*
 * Reads two pairs of named controls and writes them to the record as one two-dimensional direction
 * at each Process. Each pair has its own cache, inversion and sensitivity, so the horizontal and
 * vertical halves can be bound and tuned apart.
 */
#include "kit/input/mechanical_direction2d_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalDirection2DController::Process() {
    // Changing a horizontal name makes only this cache parse again; the vertical pair keeps what
    // it has resolved.
    float x = axis(horizontal_(HorizontalNegativeName, HorizontalPositiveName), HorizontalInvert,
                   HorizontalSensitivity);
    float y =
        axis(vertical_(VerticalNegativeName, VerticalPositiveName), VerticalInvert, VerticalSensitivity);
    // Both components are stored together and the length is not limited here: x = 1 with y = 1
    // gives (1, 1), about 1.41 long.
    record().Direction = Vec2(x, y);
}

PEEL_REFLECT(MechanicalDirection2DController, "MechanicalDirection2DController") {
    type.doc("Two axes as a direction: x from the horizontal pair, y from the vertical pair, each read as "
             "MechanicalAxisController reads its pair.");
    using C = MechanicalDirection2DController;
    type.base<InputComponentController>()
        .field("HorizontalNegativeName", &C::HorizontalNegativeName)
        .doc("Control that drives x towards -1 (one name given twice: that control's own signed value).")
        .field("HorizontalPositiveName", &C::HorizontalPositiveName)
        .doc("Control that drives x towards +1.")
        .field("HorizontalInvert", &C::HorizontalInvert)
        .doc("Negate x.")
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .doc("Factor applied to x.")
        .field("VerticalNegativeName", &C::VerticalNegativeName)
        .doc("Control that drives y towards -1 (one name given twice: that control's own signed value).")
        .field("VerticalPositiveName", &C::VerticalPositiveName)
        .doc("Control that drives y towards +1.")
        .field("VerticalInvert", &C::VerticalInvert)
        .doc("Negate y.")
        .field("VerticalSensitivity", &C::VerticalSensitivity)
        .doc("Factor applied to y.");
}

} // namespace peel
