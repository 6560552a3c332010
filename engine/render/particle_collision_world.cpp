/*
 * Picks the particles' ray test: the engine's own service first, then the installed source. A
 * result built into `scratch` is valid only while the caller keeps that object.
 */
#include "engine/render/particle_collision_world.h"

#include "engine/core/engine.h"

namespace peel {
namespace {
ParticleCollisionSource installedSource = nullptr;
}

bool installParticleCollisionSource(ParticleCollisionSource source) {
    installedSource = source;
    return true;
}

const ParticleCollisionWorld* particleCollisionWorld(const Engine& engine, ParticleCollisionWorld& scratch) {
    if (const auto* world = engine.find<ParticleCollisionWorld>()) return world;
    if (installedSource && installedSource(engine, scratch)) return &scratch;
    return nullptr;
}

} // namespace peel
