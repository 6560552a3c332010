#pragma once
#include <vector>

#include "engine/render/particle_system.h"
#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Turns particle hits into begin events, one per hit; it keeps no touches.
// Needs a particle effect on its object (adding the sensor adds one).
class ObjectParticlePhysics : public ObjectCollisionPhysics {
public:
    void awake() override;
    void start() override;
    void onParticleCollision(GameObject& other) override;

private:
    Ref<ParticleSystem> particle;
    std::vector<ParticleCollisionEvent> collisionEvents;
};

} // namespace peel
