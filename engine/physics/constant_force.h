#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

// Adds the same force and torque to the rigid body on its object every step
// (world axes, and the relative ones in the body's own axes).
class ConstantForce : public Component {
public:
    Vec3 force{0};
    Vec3 relativeForce{0};
    Vec3 torque{0};
    Vec3 relativeTorque{0};

    void fixedUpdate() override;
};

} // namespace peel
