/*
 * Turns a wanted body rotation into the joint's targetRotation, which is expressed in the frame of
 * the joint's own axes. Both public setters check the joint's space, then share
 * SetTargetRotationInternal.
 */
#include "kit/characters/configurable_joint_extensions.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"

namespace peel {

namespace {
// Nearly zero vectors become zero instead of being divided by a tiny length, as happens when axis
// and secondaryAxis are parallel.
Vec3 normalisedOrZero(const Vec3& v) {
    float length = glm::length(v);
    return length < 0.00001f ? Vec3(0) : v / length;
}
// The error line is read by tools as it stands; which joint it was about
// follows on a line of its own.
void reportWrongSpace(std::string_view error, const ConfigurableJoint& joint) {
    logError(error);
    logInfo(cat("  the joint is on \"", joint.gameObject().name(), "\""));
}
} // namespace

void ConfigurableJointExtensions::SetTargetRotationLocal(ConfigurableJoint& joint, const Quat& target,
                                                         const Quat& start) {
    // A mismatch is only logged: the target is still set, computed as local.
    if (joint.configuredInWorldSpace)
        reportWrongSpace(
            "SetTargetRotationLocal should not be used with joints that are configured in world space. For "
            "world space joints, use SetTargetRotation.",
            joint);
    SetTargetRotationInternal(joint, target, start, Space::Self);
}

void ConfigurableJointExtensions::SetTargetRotation(ConfigurableJoint& joint, const Quat& target,
                                                    const Quat& start) {
    if (!joint.configuredInWorldSpace)
        reportWrongSpace(
            "SetTargetRotation must be used with joints that are configured in world space. For local space "
            "joints, use SetTargetRotationLocal.",
            joint);
    SetTargetRotationInternal(joint, target, start, Space::World);
}

void ConfigurableJointExtensions::SetTargetRotationInternal(ConfigurableJoint& joint, const Quat& target,
                                                            const Quat& start, Space space) {
    Vec3 right = joint.axis;
    Vec3 forward = normalisedOrZero(glm::cross(joint.axis, joint.secondaryAxis));
    // Crossing again squares up a slanted secondary axis: axis (1,0,0) with secondary (1,1,0)
    // gives forward (0,0,1) and up (0,1,0).
    Vec3 up = normalisedOrZero(glm::cross(forward, right));
    Quat frame = math::lookRotation(forward, up);
    // This is the rotation from target back to start: 30 degrees to 90 about one axis gives -60,
    // and equal rotations give identity.
    Quat change = space == Space::Self ? glm::inverse(target) * start : start * glm::inverse(target);
    joint.targetRotation = glm::inverse(frame) * change * frame;
}

} // namespace peel
