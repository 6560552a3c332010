/*
 * Finds the touch that belongs to an on-screen control. awake() caches the control's rect, and
 * touchInRegion() compares touch positions, as fractions of the screen, with that rect's anchors.
 */
#include "kit/input/touchscreen_region_controller.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void TouchscreenRegionController::awake() {
    rectTransform = Ref<RectTransform>(gameObject().getComponent<RectTransform>());
}

const Touch* TouchscreenRegionController::touchInRegion() const {
    const RectTransform* rect = rectTransform.get();
    const Input& in = input();
    Vec2 screen = in.screenSize();
    // A screen size of zero would make the division below meaningless, so it counts as no touch.
    if (!rect || screen.x <= 0 || screen.y <= 0) return nullptr;
    Vec2 lo = rect->anchorMin, hi = rect->anchorMax;
    for (const Touch& t : in.touches()) {
        // On a 1000 by 500 screen a touch at (250, 400) becomes (0.25, 0.8), which lies inside
        // anchors from (0, 0) to (0.5, 1).
        Vec2 p = t.position / screen;
        if (p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y) return &t;
    }
    return nullptr;
}

// The touch is static, so the returned reference stays valid after the call.
const Touch& TouchscreenRegionController::emptyTouch() {
    static const Touch none;
    return none;
}

PEEL_REFLECT(TouchscreenRegionController, "TouchscreenRegionController") {
    type.doc("Base of the on-screen controls that read the touch list (joystick, steering wheel, trackpad): "
             "each claims the part of the screen given by its own rect's anchors (its anchor region), so its "
             "touch area is set by anchoring, not by its drawn size.");
    type.base<InputComponentController>().abstract();
}

} // namespace peel
