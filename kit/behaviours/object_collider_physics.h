#pragma once
#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Turns solid contacts into touches: one record per touching collider.
class ObjectColliderPhysics : public ObjectCollisionPhysics {
public:
    void onCollisionEnter(const Collision& contact) override;
    void onCollisionStay(const Collision& contact) override;
    void onCollisionExit(const Collision& contact) override;

private:
    void UpdateCollisionData(CollisionData& data, const Collision& contact);
};

} // namespace peel
