/*
 * Keeps two local poses of a body, the one recorded after the last physics step and the one before
 * it, and draws the body between them. start() records the first pose and joins the manager's
 * list; from then on the manager calls RevertTransform and UpdateTransform around each step and
 * Interpolate each frame. For the interpolated parts, the simulation continues from the recorded
 * pose, not the drawn one.
 */
#include "kit/foundations/rigidbody_interpolation_physics.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/manager_simulation_physics.h"

namespace peel {

void RigidbodyInterpolationPhysics::UpdateTransform() {
    // The shift must come before the read; the other way round both poses would be equal and the
    // blend would show no motion.
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform().localPosition();
    currentLocalRotation = transform().localRotation();
}

void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    // With previous x 2 and current x 4, a lerp of 0.25 draws the body at 2.5; the clamp keeps it
    // from being drawn past either pose.
    float t = std::clamp(lerp, 0.0f, 1.0f);
    if (InterpolatePosition)
        transform().setLocalPosition(previousLocalPosition +
                                     (currentLocalPosition - previousLocalPosition) * t);
    if (InterpolateRotation)
        transform().setLocalRotation(math::slerp(previousLocalRotation, currentLocalRotation, t));
}

void RigidbodyInterpolationPhysics::RevertTransform() {
    if (InterpolatePosition) transform().setLocalPosition(currentLocalPosition);
    if (InterpolateRotation) transform().setLocalRotation(currentLocalRotation);
}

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
    // Stays false when no manager was found, which lets onDestroy skip the list.
    registered_ = true;
}

void RigidbodyInterpolationPhysics::onTransformParentChanged() {
    UpdateTransform();
}

void RigidbodyInterpolationPhysics::onDestroy() {
    ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance.get();
    if (!manager || !registered_) return;
    auto& list = manager->Interpolators;
    list.erase(std::remove(list.begin(), list.end(), Ref<RigidbodyInterpolationPhysics>(this)), list.end());
}

PEEL_REFLECT(RigidbodyInterpolationPhysics, "RigidbodyInterpolationPhysics") {
    type.base<Component>()
        .field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
        .field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation)
        .operation("UpdateTransform", &RigidbodyInterpolationPhysics::UpdateTransform)
        .operation("Interpolate", &RigidbodyInterpolationPhysics::Interpolate)
        .operation("RevertTransform", &RigidbodyInterpolationPhysics::RevertTransform)
        .operation("ResetTransform", &RigidbodyInterpolationPhysics::ResetTransform);
}

} // namespace peel
