/*
 * Turns the touch inside the control's region into a direction measured from its starting point.
 * Only that starting point is kept between calls to Process().
 */
#include "kit/input/touchscreen_joystick_controller.h"

#include <cmath>

#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenJoystickController::Process() {
    const Touch* t = touchInRegion();
    if (!t) {
        record().Direction = Vec2(0);
        return;
    }
    // The origin moves only in the Began phase, so later calls measure the whole offset since
    // then, not the motion between two frames.
    if (t->phase == TouchPhase::Began) startPosition_ = t->position;
    Vec2 d{HorizontalSensitivity * (t->position.x - startPosition_.x) * (HorizontalInvert ? -1.0f : 1.0f),
           VerticalSensitivity * (t->position.y - startPosition_.y) * (VerticalInvert ? -1.0f : 1.0f)};
    float lengthSquared = glm::dot(d, d);
    // Only longer vectors are scaled, which keeps partial deflection and avoids dividing by zero.
    // At sensitivity 0.01, 150 pixels right and 200 up give (1.5, 2), of length 2.5, which becomes
    // (0.6, 0.8).
    if (lengthSquared > 1) d /= std::sqrt(lengthSquared);
    record().Direction = d;
}

PEEL_REFLECT(TouchscreenJoystickController, "TouchscreenJoystickController") {
    using C = TouchscreenJoystickController;
    type.base<TouchscreenRegionController>()
        .field("HorizontalInvert", &C::HorizontalInvert)
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .field("VerticalInvert", &C::VerticalInvert)
        .field("VerticalSensitivity", &C::VerticalSensitivity)
        .property("StartPosition", &C::StartPosition);
}

} // namespace peel
