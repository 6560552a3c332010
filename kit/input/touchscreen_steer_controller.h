#pragma once
#include "kit/input/touchscreen_region_controller.h"

namespace peel {

// An on-screen steering wheel: the finger's sideways offset from where it
// landed, in pixels times Sensitivity, as an axis in [-1, 1]; vertical
// motion is ignored. With the default sensitivity full lock is 100 pixels to
// either side.
class TouchscreenSteerController : public TouchscreenRegionController {
public:
    bool Invert = false;
    float Sensitivity = 0.01f;

    Vec2 StartPosition() const { return startPosition_; }

    void Process() override;

private:
    Vec2 startPosition_{0};
};

} // namespace peel
