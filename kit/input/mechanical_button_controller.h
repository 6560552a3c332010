#pragma once
#include <string>

#include "kit/input/input_component_controller.h"

namespace peel {

// A key, mouse button or gamepad button as a pressed state; an axis name
// presses once its value passes Threshold (with Invert: below -Threshold).
class MechanicalButtonController : public InputComponentController {
public:
    std::string Name;
    float Threshold = 0.5f;
    bool Invert = false;

    void Process() override;

private:
    NamedControlCache control_;
};

} // namespace peel
