#pragma once
#include <functional>

#include "engine/core/math.h"

namespace peel {

class Component;
class Engine;
class GameObject;

// What a particle crossing a collider hit.
struct ParticleRayHit {
    Vec3 point{0};
    Vec3 normal{0};
    Component* collider = nullptr;
    GameObject* object = nullptr;
};

// A ray test against the world's colliders, for particles. A tool or a test
// can hand the engine one as a service; otherwise the layer that owns the
// colliders builds one through the source it installs. Without either,
// particles fly through everything.
struct ParticleCollisionWorld {
    std::function<bool(const Vec3& from, const Vec3& to, int layerMask, ParticleRayHit& hit)> raycast;
};

// Fills `out` with a ray test against `engine`'s colliders; false when the
// engine has none to test against.
using ParticleCollisionSource = bool (*)(const Engine& engine, ParticleCollisionWorld& out);
// Installed once, by a static initialiser of the layer that owns the
// colliders (physics); returns true so that it can initialise a constant.
bool installParticleCollisionSource(ParticleCollisionSource source);
// What the particles of `engine` collide with: its service if it has one,
// else the installed source's ray test, built into `scratch`; null for none.
const ParticleCollisionWorld* particleCollisionWorld(const Engine& engine, ParticleCollisionWorld& scratch);

} // namespace peel
