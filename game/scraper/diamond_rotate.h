#pragma once
#include "engine/core/component.h"

namespace peel {

// A decoration spinning about its local y axis.
class DiamondRotate : public Component {
public:
    float speed = 50; // degrees per second

    void update() override;
};

} // namespace peel
