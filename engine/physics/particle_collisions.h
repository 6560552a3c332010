#pragma once

namespace peel {

class Engine;
class PhysicsWorld;

// Gives the engine's particles the physics world's colliders to bounce off
// (the engine's ParticleCollisionWorld), unless a tool or a test gave it
// one of its own first. installPhysics calls it.
void installParticleCollisions(Engine& engine, PhysicsWorld& physics);

} // namespace peel
