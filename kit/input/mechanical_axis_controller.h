#pragma once
#include <string>

#include "kit/input/input_component_controller.h"

namespace peel {

// Two controls as one axis: the negative one towards -1, the positive one
// towards +1; one name given twice reads that control's own signed value
// (a mouse or stick axis).
class MechanicalAxisController : public InputComponentController {
public:
    std::string NegativeName;
    std::string PositiveName;
    bool Invert = false;
    float Sensitivity = 1;

    void Process() override;

private:
    NamedAxisCache controls_;
};

} // namespace peel
