/*
 * Passes the frame-to-frame motion of the touch in the anchor region to the input record as a
 * direction. Unlike the joystick and the wheel it keeps no start position, so it has no state of
 * its own between calls.
 */
#include "kit/input/touchscreen_trackpad_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenTrackpadController::Process() {
    const Touch* found = touchInRegion();
    // No touch counts as no motion, so the last direction does not linger after the finger lifts.
    Vec2 motion = found ? found->deltaPosition : Vec2(0);
    // The result is motion per frame, not a speed, and is not limited to length 1: with both
    // sensitivities 1 and VerticalInvert set, a motion of (12, -5) gives (12, 5).
    record().Direction = {HorizontalSensitivity * (HorizontalInvert ? -1.0f : 1.0f) * motion.x,
                          (VerticalInvert ? -1.0f : 1.0f) * motion.y * VerticalSensitivity};
}

PEEL_REFLECT(TouchscreenTrackpadController, "TouchscreenTrackpadController") {
    type.doc("An on-screen trackpad: the finger's motion since the previous frame, in pixels times the "
             "sensitivities, unbounded; a resting finger reads zero.");
    using C = TouchscreenTrackpadController;
    type.base<TouchscreenRegionController>()
        .field("HorizontalInvert", &C::HorizontalInvert)
        .doc("Negate x.")
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .doc("Factor from pixels of motion per frame to x.")
        .field("VerticalInvert", &C::VerticalInvert)
        .doc("Negate y.")
        .field("VerticalSensitivity", &C::VerticalSensitivity)
        .doc("Factor from pixels of motion per frame to y.");
}

} // namespace peel
