#pragma once
#include <utility>
#include <vector>

#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Parents touching bodies to itself (Attach) and lets them go (Detach).
class ObjectSnapPhysics : public Component {
public:
    using CollisionRecord = ObjectCollisionPhysics::CollisionRecord;

    void Attach(CollisionRecord record);
    void Detach(CollisionRecord record);

    size_t attachedCount() const { return children.size(); }

private:
    std::vector<std::pair<Ref<Collider>, Ref<Transform>>> children;
};

} // namespace peel
