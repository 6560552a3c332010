#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

// Launches bodies entering its trigger: their velocity becomes Direction
// (in this object's axes, normalised) times Power.
class ObjectImpulsePhysics : public Component {
public:
    Vec3 Direction{0};
    float Power = 0;

    void onTriggerEnter(Collider& other) override;
};

} // namespace peel
