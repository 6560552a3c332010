/*
 * Reads the collision events of the particle system on its object and passes each to beginTouch as
 * a momentary touch. awake makes sure the system exists, and start takes the reference that the
 * collision callback needs.
 */
#include "kit/behaviours/object_particle_physics.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void ObjectParticlePhysics::awake() {
    if (!gameObject().getComponent<ParticleSystem>()) gameObject().addComponent<ParticleSystem>();
}

void ObjectParticlePhysics::start() {
    particle = Ref<ParticleSystem>(gameObject().getComponent<ParticleSystem>());
    collisionEvents.clear();
}

void ObjectParticlePhysics::onParticleCollision(GameObject& other) {
    ParticleSystem* effect = particle.get();
    if (!effect) return;
    int n = effect->getCollisionEvents(other, collisionEvents);
    // Bounded by both the returned count and the vector's size, so a count larger than the buffer
    // cannot index past its end.
    for (int i = 0; i < n && i < int(collisionEvents.size()); ++i) {
        const ParticleCollisionEvent& event = collisionEvents[size_t(i)];
        auto collider = Ref<Collider>::cast(event.colliderComponent.get());
        beginTouch(
            collider.get(),
            [&](CollisionData& data) {
                // Only the collider and the point are filled in here.
                data.OtherCollider = collider;
                data.Point = event.intersection;
            },
            Touch::Momentary);
    }
}

PEEL_REFLECT(ObjectParticlePhysics, "ObjectParticlePhysics") {
    type.doc("Turns particle hits into begin events, one per hit; it keeps no touches.");
    type.base<ObjectCollisionPhysics>();
}

} // namespace peel
