#pragma once
#include "engine/core/math.h"

namespace peel {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as this frame sees it. Positions are pixels from
// the bottom-left corner of the screen.
struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 rawPosition{0};   // where the finger first landed
    Vec2 deltaPosition{0}; // motion since the previous frame
    float deltaTime = 0;   // real seconds since the touch last changed
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;

    bool onScreen() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

const char* touchPhaseName(TouchPhase phase);

} // namespace peel
