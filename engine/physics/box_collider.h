#pragma once
#include "engine/physics/collider.h"

namespace peel {

// A box of `size` around `center`, in the object's local axes.
class BoxCollider : public Collider {
public:
    Vec3 size{1};

    ColliderKind kind() const override { return ColliderKind::Box; }
    ColliderShapeKey shapeKey() const override;

protected:
    Vec3 closestPointLocal(const Vec3& local, const Vec3& scale) const override;
    Bounds localBounds(const Vec3& scale) const override;
};

} // namespace peel
