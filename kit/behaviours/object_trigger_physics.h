#pragma once
#include <vector>

#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Turns trigger overlaps into touches, measured every fixed step. Colliders
// that are switched off or destroyed while inside leave with an end event at
// the next fixed step at the latest.
class ObjectTriggerPhysics : public ObjectCollisionPhysics {
public:
    float RaycastDistance = 0;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void fixedUpdate() override;

private:
    void UpdateCollisionData(CollisionData& data, Collider& c);
    std::vector<ObjectId> UnusedColliders;
};

} // namespace peel
