#pragma once
#include "engine/core/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "kit/input/touchscreen_steer_controller.h"

namespace peel {

// Draws a steering wheel under the finger, turned by the axis: SteerAngle
// degrees at full lock (positive turns counter-clockwise on the screen);
// hidden while the wheel is idle.
class TouchscreenSteerAnimator : public Component {
public:
    Ref<Graphic> Steer;
    float SteerAngle = 45;
    Ref<TouchscreenSteerController> Controller;

    void start() override;
    void update() override;

private:
    Color steerColor;
    Ref<Canvas> canvas;
    Ref<RectTransform> steerRect; // Steer's parent
};

} // namespace peel
