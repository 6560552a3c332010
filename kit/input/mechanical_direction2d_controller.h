#pragma once
#include <string>

#include "kit/input/input_component_controller.h"

namespace peel {

// Two axes as a direction: x from the horizontal pair, y from the vertical
// pair, each read as MechanicalAxisController reads its pair.
class MechanicalDirection2DController : public InputComponentController {
public:
    std::string HorizontalNegativeName;
    std::string HorizontalPositiveName;
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 1;
    std::string VerticalNegativeName;
    std::string VerticalPositiveName;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1;

    void Process() override;

private:
    NamedAxisCache horizontal_, vertical_;
};

} // namespace peel
