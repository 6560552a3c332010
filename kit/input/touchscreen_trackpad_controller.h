#pragma once
#include "kit/input/touchscreen_region_controller.h"

namespace peel {

// An on-screen trackpad: the finger's motion since the previous frame, in
// pixels times the sensitivities, unbounded; a resting finger reads zero.
class TouchscreenTrackpadController : public TouchscreenRegionController {
public:
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 1;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1;

    void Process() override;
};

} // namespace peel
