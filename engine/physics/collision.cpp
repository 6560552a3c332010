/*
 * Reaches the other object through the stored collider reference, giving null when that is empty.
 */
#include "engine/physics/collision.h"

#include "engine/core/game_object.h"

namespace peel {

GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    return collider ? &collider->transform() : nullptr;
}

} // namespace peel
