#pragma once
#include "engine/core/math.h"

namespace peel {

class ConfigurableJoint;

// Drives a configurable joint toward a rotation of its body. The start
// rotation is the one the body had when the joint was set up (local or
// world, matching the operation).
struct ConfigurableJointExtensions {
    enum class Space { World, Self };

    static void SetTargetRotationLocal(ConfigurableJoint& joint, const Quat& targetLocalRotation,
                                       const Quat& startLocalRotation);
    static void SetTargetRotation(ConfigurableJoint& joint, const Quat& targetWorldRotation,
                                  const Quat& startWorldRotation);
    static void SetTargetRotationInternal(ConfigurableJoint& joint, const Quat& targetRotation,
                                          const Quat& startRotation, Space space);
};

} // namespace peel
