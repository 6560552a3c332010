/*
 * Computes a steering axis from the touch found in the anchor region. Process() stores the point
 * where a touch began and turns the sideways distance from it into the record's axis.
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
    // The empty touch has just reset the start to its own position, so without a finger the offset
    // is 0 and the wheel centres itself.
    float a = Sensitivity * (t.position.x - startPosition_.x) * (Invert ? -1.0f : 1.0f);
    // At sensitivity 0.01, 50 pixels give 0.5, while 150 pixels give 1.5 and are cut to 1.
    record().Axis = std::clamp(a, -1.0f, 1.0f);
}

PEEL_REFLECT(TouchscreenSteerController, "TouchscreenSteerController") {
    type.doc("An on-screen steering wheel: the finger's sideways offset from where it landed, in pixels "
             "times Sensitivity, as an axis in [-1, 1]; vertical motion is ignored.");
    using C = TouchscreenSteerController;
    type.base<TouchscreenRegionController>()
        .field("Invert", &C::Invert)
        .doc("Negate the axis.")
        .field("Sensitivity", &C::Sensitivity)
        .doc("Factor from pixels of sideways offset to axis units.")
        .property("StartPosition", &C::StartPosition)
        .doc("Where the current touch began, screen pixels.");
}

} // namespace peel
