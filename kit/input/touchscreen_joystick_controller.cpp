/*
 * Computes a joystick direction from the touch found in the anchor region. Process() remembers
 * where a touch began, scales the present offset from that point and limits its length before
 * storing it in the record.
 */
#include "kit/input/touchscreen_joystick_controller.h"

#include <cmath>

#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenJoystickController::Process() {
    const Touch* t = touchInRegion();
    if (!t) {
        // Without a touch the stick springs back to centre; the start position is left as it was.
        record().Direction = Vec2(0);
        return;
    }
    if (t->phase == TouchPhase::Began) startPosition_ = t->position;
    // At sensitivity 0.01 an offset of (30, -40) pixels gives (0.3, -0.4).
    Vec2 d{HorizontalSensitivity * (t->position.x - startPosition_.x) * (HorizontalInvert ? -1.0f : 1.0f),
           VerticalSensitivity * (t->position.y - startPosition_.y) * (VerticalInvert ? -1.0f : 1.0f)};
    float lengthSquared = glm::dot(d, d);
    // Shortens to length 1 but keeps the angle, which clamping x and y separately would not: (3,
    // 4) has squared length 25 and becomes (0.6, 0.8). Shorter offsets pass unchanged, so slight
    // deflections stay analog.
    if (lengthSquared > 1) d /= std::sqrt(lengthSquared);
    record().Direction = d;
}

PEEL_REFLECT(TouchscreenJoystickController, "TouchscreenJoystickController") {
    type.doc("An on-screen joystick: the finger's offset from where it landed, in pixels times the "
             "sensitivities, as a direction no longer than 1.");
    using C = TouchscreenJoystickController;
    type.base<TouchscreenRegionController>()
        .field("HorizontalInvert", &C::HorizontalInvert)
        .doc("Negate the x deflection.")
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .doc("Factor from pixels to direction units, x.")
        .field("VerticalInvert", &C::VerticalInvert)
        .doc("Negate the y deflection.")
        .field("VerticalSensitivity", &C::VerticalSensitivity)
        .doc("Factor from pixels to direction units, y.")
        .property("StartPosition", &C::StartPosition)
        .doc("Where the current touch began, screen pixels.");
}

} // namespace peel
