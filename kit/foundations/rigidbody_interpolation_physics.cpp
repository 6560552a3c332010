/*
 * Keeps a body's last two recorded local poses and draws it between them, so motion looks smooth
 * when frames and fixed steps do not line up. ManagerSimulationPhysics drives it: RevertTransform
 * before each physics step, UpdateTransform after it, and Interpolate every frame. Between steps
 * the transform therefore holds a blended pose, and the body is drawn up to one step behind the
 * simulation.
 */
#include "kit/foundations/rigidbody_interpolation_physics.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/manager_simulation_physics.h"

namespace peel {

// Call it only while the transform holds the simulated pose: after Interpolate without a revert,
// the blended pose would be recorded as current.
void RigidbodyInterpolationPhysics::UpdateTransform() {
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform().localPosition();
    currentLocalRotation = transform().localRotation();
}

// With previous x 2, current x 4 and lerp 0.25 the body is drawn at x 2.5. The clamp keeps it from
// running past either recorded pose.
void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    float t = std::clamp(lerp, 0.0f, 1.0f);
    if (InterpolatePosition)
        transform().setLocalPosition(previousLocalPosition +
                                     (currentLocalPosition - previousLocalPosition) * t);
    if (InterpolateRotation)
        transform().setLocalRotation(math::slerp(previousLocalRotation, currentLocalRotation, t));
}

// A channel whose switch is off is not written, so it keeps whatever the transform holds.
void RigidbodyInterpolationPhysics::RevertTransform() {
    if (InterpolatePosition) transform().setLocalPosition(currentLocalPosition);
    if (InterpolateRotation) transform().setLocalRotation(currentLocalRotation);
}

// With both poses equal, Interpolate gives that same pose for any lerp, so a jump is not drawn as
// a slide.
void RigidbodyInterpolationPhysics::ResetTransform() {
    currentLocalPosition = previousLocalPosition = transform().localPosition();
    currentLocalRotation = previousLocalRotation = transform().localRotation();
}

void RigidbodyInterpolationPhysics::start() {
    ResetTransform();
    // Without a manager the body is simply not interpolated.
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.get();
    if (!manager) return;
    manager->Interpolators.push_back(Ref<RigidbodyInterpolationPhysics>(this));
    registered_ = true;
}

void RigidbodyInterpolationPhysics::onTransformParentChanged() {
    UpdateTransform();
}

// A body that never registered has nothing to remove, and the manager may already be gone.
void RigidbodyInterpolationPhysics::onDestroy() {
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.get();
    if (!manager || !registered_) return;
    auto& list = manager->Interpolators;
    list.erase(std::remove(list.begin(), list.end(), Ref<RigidbodyInterpolationPhysics>(this)), list.end());
}

PEEL_REFLECT(RigidbodyInterpolationPhysics, "RigidbodyInterpolationPhysics") {
    type.doc("A body drawn between fixed steps: its local pose is recorded after each step and, every frame, "
             "the transform is placed between the last two recorded poses.");
    type.base<Component>()
        .field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
        .doc("The local position is blended and restored.")
        .field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation)
        .doc("The local rotation is blended and restored.")
        .operation("UpdateTransform", &RigidbodyInterpolationPhysics::UpdateTransform)
        .doc(
            "Records a new pose: the previous one takes the current, the current is read from the transform.")
        .operation("Interpolate", &RigidbodyInterpolationPhysics::Interpolate)
        .doc("Places the transform between the previous and the current pose.")
        .operation("RevertTransform", &RigidbodyInterpolationPhysics::RevertTransform)
        .doc("Puts the transform back on the current recorded pose.")
        .operation("ResetTransform", &RigidbodyInterpolationPhysics::ResetTransform)
        .doc("Reads both poses from the transform now: call it after a jump in position.");
}

} // namespace peel
