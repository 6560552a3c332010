#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

class ConstantForce;

// An example of a body with its own gravity: every few seconds the object's
// constant force switches to one of a few fixed pulls, picked at random, and
// the object turns its up axis away from the pull a fraction every frame.
class CharacterGravityPhysicsExample : public Component {
public:
    float GUpdatePeriod = 3;
    float SlerpPower = 0.3f;
    std::vector<Vec3> GDirections = {{0, 0, 0},     {1000, 0, 0}, {-1000, 0, 0}, {0, 1000, 0},
                                     {0, -1000, 0}, {0, 0, 1000}, {0, 0, -1000}};

    bool IgnoreGravity() const;

    void start() override;
    void update() override;

private:
    PEEL_REFLECT_PRIVATE(CharacterGravityPhysicsExample);
    Routine changeGravity();
    Ref<ConstantForce> force;
};

} // namespace peel
