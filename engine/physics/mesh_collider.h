#pragma once
#include <memory>

#include "engine/physics/collider.h"

namespace peel {

class Mesh;

// A triangle mesh. Static colliders use the triangles as they are; a collider
// that moves with a rigid body needs `convex` and uses the convex hull of the
// vertices (a concave one on a body is treated as convex, with a warning).
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    ColliderKind kind() const override { return ColliderKind::Mesh; }
    ColliderShapeKey shapeKey() const override;

protected:
    Vec3 closestPointLocal(const Vec3& local, const Vec3& scale) const override;
    Bounds localBounds(const Vec3& scale) const override;
};

} // namespace peel
