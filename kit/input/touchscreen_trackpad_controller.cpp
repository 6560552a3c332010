/*
 * Copies the per-frame motion of the touch in the control's region into a direction record, scaled
 * and optionally inverted per axis. It keeps no state between calls.
 */
#include "kit/input/touchscreen_trackpad_controller.h"

#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenTrackpadController::Process() {
    const Touch* found = touchInRegion();
    Vec2 motion = found ? found->deltaPosition : Vec2(0);
    // Motion (3, 4) with a horizontal sensitivity of 2, a vertical one of 1 and VerticalInvert set
    // gives (6, -4). With no touch the motion is zero, so the last direction does not linger.
    record().Direction = {HorizontalSensitivity * (HorizontalInvert ? -1.0f : 1.0f) * motion.x,
                          (VerticalInvert ? -1.0f : 1.0f) * motion.y * VerticalSensitivity};
}

PEEL_REFLECT(TouchscreenTrackpadController, "TouchscreenTrackpadController") {
    using C = TouchscreenTrackpadController;
    type.base<TouchscreenRegionController>()
        .field("HorizontalInvert", &C::HorizontalInvert)
        .field("HorizontalSensitivity", &C::HorizontalSensitivity)
        .field("VerticalInvert", &C::VerticalInvert)
        .field("VerticalSensitivity", &C::VerticalSensitivity);
}

} // namespace peel
