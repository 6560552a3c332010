#pragma once
#include "engine/input/touch.h"
#include "engine/ui/rect_transform.h"
#include "kit/input/input_component_controller.h"

namespace peel {

// Base of the on-screen controls that read the touch list (joystick,
// steering wheel, trackpad): each claims the part of the screen given by its
// own rect's anchors (its anchor region), so its touch area is set by
// anchoring, not by its drawn size. The parent is expected to cover the screen.
class TouchscreenRegionController : public InputComponentController {
public:
    void awake() override;

protected:
    // The first touch, in the platform's list order, inside the anchor
    // region (right and top edges excluded); null when none is. No memory of
    // fingers: one that slides out stops driving the control, and another
    // one inside takes over.
    const Touch* touchInRegion() const;
    // What a control reads when no touch qualifies: at (0, 0), unmoved, just begun.
    static const Touch& emptyTouch();

private:
    Ref<RectTransform> rectTransform;
};

} // namespace peel
