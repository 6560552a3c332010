/*
 * Gives an object a changing pull and keeps turning it upright against that pull. A routine begun
 * in start writes the ConstantForce at intervals, and update reads the same force every frame, so
 * the two meet only in that component.
 */
#include "kit/characters/character_gravity_physics_example.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/constant_force.h"
#include "engine/reflect/type_builder.h"

namespace peel {

// True with no force component or a pull shorter than 0.1: the zero entry of GDirections gives
// true, (1000, 0, 0) gives false.
bool CharacterGravityPhysicsExample::IgnoreGravity() const {
    const ConstantForce* f = force.get();
    return !f || glm::length(f->force) < 0.1f;
}

void CharacterGravityPhysicsExample::start() {
    force = Ref<ConstantForce>(gameObject().getComponent<ConstantForce>());
    startRoutine(changeGravity());
}

Routine CharacterGravityPhysicsExample::changeGravity() {
    while (true) {
        // The index relies on range leaving out its upper bound: seven entries need 0 to 6. The
        // same pull may come up twice running.
        if (ConstantForce* f = force.get(); f && !GDirections.empty())
            f->force = GDirections[size_t(engine().random().range(0, int(GDirections.size())))];
        co_await WaitSeconds{GUpdatePeriod};
    }
}

void CharacterGravityPhysicsExample::update() {
    if (IgnoreGravity()) return;
    Transform& t = transform();
    // The early return above guarantees a force that exists and is long enough to normalize. The
    // step is per frame, not per second: at 0.3 a 90 degree error shrinks to 63, then 44.1.
    t.setUp(math::slerp(t.up(), -glm::normalize(force->force), SlerpPower));
}

PEEL_REFLECT(CharacterGravityPhysicsExample, "CharacterGravityPhysicsExample") {
    type.doc("An example of a body with its own gravity: every few seconds the object's constant force "
             "switches to one of a few fixed pulls, picked at random, and the object turns its up axis away "
             "from the pull a fraction every frame.");
    using C = CharacterGravityPhysicsExample;
    type.base<Component>()
        .field("GUpdatePeriod", &C::GUpdatePeriod)
        .doc("Seconds between gravity changes (scaled time).")
        .field("SlerpPower", &C::SlerpPower)
        .doc("Fraction of the turn toward the new up direction made each frame.")
        .field("GDirections", &C::GDirections)
        .doc("The gravity forces to choose from.")
        .property("IgnoreGravity", &C::IgnoreGravity)
        .doc("Whether the world's gravity is switched off for the body (its own pull replaces it).");
}

} // namespace peel
