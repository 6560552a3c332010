#include "kit/input/mechanical_direction2d_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void MechanicalDirection2DController::Process() {
    float x = axis(horizontalNegative_(HorizontalNegativeName), horizontalPositive_(HorizontalPositiveName),
                   HorizontalNegativeName == HorizontalPositiveName, HorizontalInvert, HorizontalSensitivity);
    float y = axis(verticalNegative_(VerticalNegativeName), verticalPositive_(VerticalPositiveName),
                   VerticalNegativeName == VerticalPositiveName, VerticalInvert, VerticalSensitivity);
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
