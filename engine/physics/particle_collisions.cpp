// Particles bounce off the physics world's colliders: the ray test the
// renderer's particles ask for, answered by the physics world.
#include "engine/physics/particle_collisions.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_collision_world.h"

namespace peel {

void installParticleCollisions(Engine& engine, PhysicsWorld& physics) {
    if (engine.find<ParticleCollisionWorld>()) return; // a tool's or a test's own
    auto world = std::make_unique<ParticleCollisionWorld>();
    // Rays against the physics world's colliders, triggers left out.
    world->raycast = [&physics](const Vec3& from, const Vec3& to, int mask, ParticleRayHit& hit) {
        Vec3 d = to - from;
        float len = glm::length(d);
        RaycastHit found;
        if (!physics.raycast(from, d / len, found, len, uint32_t(mask), QueryTriggerInteraction::Ignore))
            return false;
        Collider* c = found.collider.get();
        if (!c) return false;
        hit.point = found.point;
        hit.normal = found.normal;
        hit.collider = c;
        hit.object = &c->gameObject();
        return true;
    };
    engine.own(std::move(world));
}

} // namespace peel
