#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace peel {

// A body drawn between fixed steps: its local pose is recorded after each
// step and, every frame, the transform is placed between the last two
// recorded poses. Before the next step it goes back to the recorded pose.
class RigidbodyInterpolationPhysics : public Component {
public:
    bool InterpolatePosition = true;
    bool InterpolateRotation = false;

    // The previous pose takes the current one; the current one is read from the transform.
    void UpdateTransform();
    // Places the transform between the previous and the current pose.
    void Interpolate(float lerp);
    // Puts the transform back on the current pose (the interpolated parts).
    void RevertTransform();
    // Both poses read from the transform now: call it after a jump.
    void ResetTransform();

    void start() override;
    void onTransformParentChanged() override;
    void onDestroy() override;

    const Vec3& currentPosition() const { return currentLocalPosition; }
    const Vec3& previousPosition() const { return previousLocalPosition; }

private:
    Vec3 currentLocalPosition{0};
    Vec3 previousLocalPosition{0};
    Quat currentLocalRotation{1, 0, 0, 0};
    Quat previousLocalRotation{1, 0, 0, 0};
    bool registered_ = false;
};

} // namespace peel
