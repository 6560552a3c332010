#pragma once
#include "engine/core/component.h"

namespace peel {

// A saw swinging back and forth along x: from its start to 2.5 units left and back, 0.5 s a leg.
class saw : public Component {
public:
    void start() override;

    static constexpr float Swing = 2.5f;
    static constexpr float Leg = 0.5f;
};

} // namespace peel
