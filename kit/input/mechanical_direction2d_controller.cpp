/*
 * Reads two axes and stores them in the record as one direction. Each pair has its own cache,
 * inversion and sensitivity, so turning the vertical axis round leaves the horizontal one alone.
 */
#include "kit/input/mechanical_direction2d_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalDirection2DController::Process() {
    float x = axis(horizontal_(HorizontalNegativeName, HorizontalPositiveName), HorizontalInvert,
                   HorizontalSensitivity);
    float y =
        axis(vertical_(VerticalNegativeName, VerticalPositiveName), VerticalInvert, VerticalSensitivity);
    // Stored as read, without normalising here: x and y both at 1 make a vector about 1.41 long.
    record().Direction = Vec2(x, y);
}

PEEL_REFLECT(MechanicalDirection2DController, "MechanicalDirection2DController") {
    using C = MechanicalDirection2DController;
    type.base<InputComponentController>()
        .field("HorizontalNegativeName", &C::HorizontalNegativeName)
        .field("HorizontalPositiveName", &C::HorizontalPositiveName)
        .field("HorizontalInvert", &C::HorizontalInvert)
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .field("VerticalNegativeName", &C::VerticalNegativeName)
        .field("VerticalPositiveName", &C::VerticalPositiveName)
        .field("VerticalInvert", &C::VerticalInvert)
        .field("VerticalSensitivity", &C::VerticalSensitivity);
}

} // namespace peel
