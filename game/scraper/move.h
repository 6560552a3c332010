#pragma once
#include "engine/core/component.h"

namespace peel {

// Moves the object with the "Horizontal" and "Vertical" axes (a tester's mover).
class Move : public Component {
public:
    void update() override;

private:
    PEEL_REFLECT_PRIVATE(Move);
    float Speed = 5; // units per second per unit of axis input
};

} // namespace peel
