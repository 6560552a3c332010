#pragma once
#include "kit/input/touchscreen_region_controller.h"

namespace peel {

// An on-screen joystick: the finger's offset from where it landed, in pixels
// times the sensitivities, as a direction no longer than 1. With the default
// sensitivity full deflection is 100 pixels away.
class TouchscreenJoystickController : public TouchscreenRegionController {
public:
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 0.01f;
    bool VerticalInvert = false;
    float VerticalSensitivity = 0.01f;

    // Where the current touch began, in screen pixels.
    Vec2 StartPosition() const { return startPosition_; }

    void Process() override;

private:
    Vec2 startPosition_{0};
};

} // namespace peel
