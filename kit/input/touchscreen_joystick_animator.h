#pragma once
#include "engine/core/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "kit/input/touchscreen_joystick_controller.h"

namespace peel {

// Draws a joystick under the finger: the base ring where the touch began,
// the knob pushed by the deflection; both hidden while the joystick is idle.
class TouchscreenJoystickAnimator : public Component {
public:
    Ref<Graphic> Base;
    Ref<Graphic> Button;
    Ref<TouchscreenJoystickController> Controller;

    void start() override;
    void update() override;

private:
    Color baseColor;
    Color buttonColor;
    Ref<RectTransform> joystickRect; // Base's parent: the space Base is placed in
    Ref<Canvas> canvas;
};

} // namespace peel
