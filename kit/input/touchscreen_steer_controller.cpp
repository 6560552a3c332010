/*
 * Turns the horizontal offset of a touch from its starting point into a clamped axis value,
 * keeping only the start between calls to Process().
 */
#include "kit/input/touchscreen_steer_controller.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenSteerController::Process() {
    const Touch* found = touchInRegion();
    // With no finger the empty touch, just begun at (0, 0), resets the start too.
    const Touch& t = found ? *found : emptyTouch();
    if (t.phase == TouchPhase::Began) startPosition_ = t.position;
    float a = Sensitivity * (t.position.x - startPosition_.x) * (Invert ? -1.0f : 1.0f);
    // At sensitivity 0.01, a finger 250 pixels left of the start gives -2.5, clamped to -1; with
    // the empty touch the offset is zero, so the axis returns to the centre.
    record().Axis = std::clamp(a, -1.0f, 1.0f);
}

PEEL_REFLECT(TouchscreenSteerController, "TouchscreenSteerController") {
    using C = TouchscreenSteerController;
    type.base<TouchscreenRegionController>()
        .field("Invert", &C::Invert)
        .field("Sensitivity", &C::Sensitivity)
        .property("StartPosition", &C::StartPosition);
}

} // namespace peel
