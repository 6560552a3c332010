#pragma once
#include "engine/core/component.h"

namespace peel {

// The first level's lesson: a hint that pulses gently while the level waits
// for the player, and goes away for good once the player has held the press
// and let it go.
class PressHint : public Component {
public:
    float pulseAmount = 0.06f; // relative size change of the pulse
    float pulseSpeed = 4;      // radians per real second

    void update() override;

private:
    bool held_ = false;
};

} // namespace peel
