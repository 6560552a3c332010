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
    for (int i = 0; i < n && i < int(collisionEvents.size()); ++i) {
        auto data = std::make_shared<CollisionData>();
        data->OtherCollider = Ref<Collider>::cast(collisionEvents[size_t(i)].colliderComponent.get());
        data->Point = collisionEvents[size_t(i)].intersection;
        OnCollisionEnterEvent.Invoke(data);
    }
}

PEEL_REFLECT(ObjectParticlePhysics, "ObjectParticlePhysics") {
    type.base<ObjectCollisionPhysics>();
}

} // namespace peel
