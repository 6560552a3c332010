#pragma once
#include <utility>
#include <vector>

#include "kit/behaviours/object_collision_physics.h"

namespace peel {

class ObjectHealthController;

// Changes the health of what it touches: once per begin event (SetHealth), or
// every fixed step while a touch lasts (AddCollision to RemoveCollision).
class CollisionHealthController : public Component {
public:
    using CollisionRecord = ObjectCollisionPhysics::CollisionRecord;

    float HealthDelta = 0;

    void SetHealth(CollisionRecord record);
    void AddCollision(CollisionRecord record);
    void RemoveCollision(CollisionRecord record);

    void fixedUpdate() override;

    size_t continuousCount() const { return healthControllers.size(); }

private:
    Ref<ObjectHealthController> cachedController;
    Ref<Collider> cachedCollider;
    std::vector<std::pair<Ref<Collider>, Ref<ObjectHealthController>>> healthControllers;
};

} // namespace peel
