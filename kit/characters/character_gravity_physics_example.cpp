/*
 * A routine begun in start keeps replacing the constant force's vector, and update reads that
 * vector back every frame to turn the body. The two halves share nothing but the force component.
 */
#include "kit/characters/character_gravity_physics_example.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/constant_force.h"
#include "engine/reflect/type_builder.h"

namespace peel {

bool CharacterGravityPhysicsExample::IgnoreGravity() const {
    const ConstantForce* f = force.get();
    // A missing component counts as no gravity. So does the zero entry of GDirections, which keeps
    // update from normalizing a zero vector.
    return !f || glm::length(f->force) < 0.1f;
}

void CharacterGravityPhysicsExample::start() {
    force = Ref<ConstantForce>(gameObject().getComponent<ConstantForce>());
    startRoutine(changeGravity());
}

Routine CharacterGravityPhysicsExample::changeGravity() {
    while (true) {
        if (ConstantForce* f = force.get(); f && !GDirections.empty())
            f->force = GDirections[size_t(engine().random().range(0, int(GDirections.size())))];
        co_await WaitSeconds{GUpdatePeriod};
    }
}

void CharacterGravityPhysicsExample::update() {
    if (IgnoreGravity()) return;
    Transform& t = transform();
    // Each call covers SlerpPower of the angle still left, whatever the frame time: at 0.3, 90
    // degrees becomes 63, then about 44.
    t.setUp(math::slerp(t.up(), -glm::normalize(force->force), SlerpPower));
}

PEEL_REFLECT(CharacterGravityPhysicsExample, "CharacterGravityPhysicsExample") {
    using C = CharacterGravityPhysicsExample;
    type.base<Component>()
        .field("GUpdatePeriod", &C::GUpdatePeriod)
        .field("SlerpPower", &C::SlerpPower)
        .field("GDirections", &C::GDirections)
        .property("IgnoreGravity", &C::IgnoreGravity);
}

} // namespace peel
