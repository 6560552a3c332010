#pragma once
#include "engine/core/component.h"

namespace peel {

// Sets the target frame rate when created.
class ApplicationFramerateController : public Component {
public:
    int MaxFPS = 30;
    void awake() override;
};

} // namespace peel
