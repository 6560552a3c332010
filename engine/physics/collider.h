#pragma once
#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/bounds.h"

namespace peel {

class PhysicsWorld;
class Rigidbody;

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

// What the simulation needs to know about a collider's shape; when it
// changes, the shape is rebuilt before the next step.
struct ColliderShapeKey {
    std::array<float, 8> values{};
    const void* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool operator==(const ColliderShapeKey&) const = default;
};

// Base of the colliders. A collider without a rigid body in its parent chain
// is static; the colliders under one body form that body's compound shape.
// Switching the collider off (or destroying it) ends its contacts and
// trigger overlaps at once, with exit notifications on both sides.
class Collider : public Component {
public:
    bool isTrigger = false;
    // The designer's surface material, shared between colliders.
    std::shared_ptr<PhysicMaterial> sharedMaterial;

    virtual ColliderKind kind() const = 0;
    virtual ColliderShapeKey shapeKey() const = 0;

    // This collider's own material instance, made on first use from the
    // shared material (named "<name> (Instance)"). Without a shared material
    // the instance is "Default (Instance)".
    std::shared_ptr<PhysicMaterial> material();
    void setMaterial(std::shared_ptr<PhysicMaterial> m);
    // The shared material, or the instance once one was made.
    std::shared_ptr<PhysicMaterial> surface() const { return instance_ ? instance_ : sharedMaterial; }

    // The rigid body this collider moves with: the nearest in its parent chain.
    Rigidbody* attachedRigidbody() const;

    // The point of this collider nearest to `position` (the position itself
    // when it lies inside). World space.
    Vec3 closestPoint(const Vec3& position) const;
    // A ray against this collider alone.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const;
    // World-space box around the collider.
    Bounds bounds() const;

    // The shape's centre in world space.
    Vec3 worldCenter() const;

    void onEnable() override;
    void onDisable() override;
    void onTransformParentChanged() override;

    Vec3 center{0};

protected:
    // Closest point in the collider's unscaled local frame, given its scale.
    virtual Vec3 closestPointLocal(const Vec3& local, const Vec3& scale) const = 0;
    virtual Bounds localBounds(const Vec3& scale) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    void* record_ = nullptr;
    std::shared_ptr<PhysicMaterial> instance_;
    const PhysicMaterial* instanceSource_ = nullptr;
};

} // namespace peel
