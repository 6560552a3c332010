#pragma once
#include "engine/physics/collider.h"

namespace peel {

// A capsule around `center`: `height` end to end (caps included) along the
// axis `direction` (0 = x, 1 = y, 2 = z), of `radius`.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    ColliderKind kind() const override { return ColliderKind::Capsule; }
    ColliderShapeKey shapeKey() const override;
    // Radius and half the distance between the cap centres, after scaling.
    void worldDimensions(const Vec3& scale, float& r, float& halfSegment) const;
    int axis() const { return direction < 0 || direction > 2 ? 1 : direction; }

protected:
    Vec3 closestPointLocal(const Vec3& local, const Vec3& scale) const override;
    Bounds localBounds(const Vec3& scale) const override;
};

} // namespace peel
