#pragma once
#include <functional>

#include "engine/core/math.h"

namespace peel {

class Component;
class GameObject;

// What a particle crossing a collider hit.
struct ParticleRayHit {
    Vec3 point{0};
    Vec3 normal{0};
    Component* collider = nullptr;
    GameObject* object = nullptr;
};

// A ray test against the world's colliders, for particles: a service of the
// engine (engine.find<ParticleCollisionWorld>()). installPhysics gives one
// that tests the physics world's colliders; a tool or a test may give its
// own instead. Without one, particles fly through everything.
struct ParticleCollisionWorld {
    std::function<bool(const Vec3& from, const Vec3& to, int layerMask, ParticleRayHit& hit)> raycast;
};

} // namespace peel
