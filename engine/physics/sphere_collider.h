#pragma once
#include "engine/physics/collider.h"

namespace peel {

// A sphere of `radius` around `center`; the largest scale axis scales it.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderKind kind() const override { return ColliderKind::Sphere; }
    ColliderShapeKey shapeKey() const override;
    float worldRadius(const Vec3& scale) const;

protected:
    Vec3 closestPointLocal(const Vec3& local, const Vec3& scale) const override;
    Bounds localBounds(const Vec3& scale) const override;
};

} // namespace peel
