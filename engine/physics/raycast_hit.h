#pragma once
#include <limits>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace peel {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// The result of a ray or sphere cast. Empty (no collider) when nothing was hit.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Ref<Collider> collider;

    explicit operator bool() const { return bool(collider); }
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// Layer masks.
namespace layers {
constexpr int Count = 32;
constexpr int IgnoreRaycast = 2;
constexpr uint32_t All = 0xffffffffu;
constexpr uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycast);
constexpr uint32_t bit(int layer) {
    return layer >= 0 && layer < Count ? 1u << layer : 0u;
}
} // namespace layers

inline constexpr float Infinity = std::numeric_limits<float>::infinity();

} // namespace peel
