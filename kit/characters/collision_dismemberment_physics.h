#pragma once
#include "engine/core/component.h"
#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Wired to a sensor's begin event: cuts the ragdoll bone whose collider was
// touched, and cuts that limb loose from the ragdoll's pose copy.
class CollisionDismembermentPhysics : public Component {
public:
    void Dismember(ObjectCollisionPhysics::CollisionRecord record);
};

} // namespace peel
