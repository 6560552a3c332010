#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/behaviours/object_collision_physics.h"

namespace peel {

// Fires a designer-defined event when the touched collider's surface
// material changes (or on every report, with InvokeEveryCollision).
class CollisionMaterialController : public Component {
public:
    using CollisionRecord = ObjectCollisionPhysics::CollisionRecord;

    struct MaterialEvent {
        std::string name;
        BaseEvent<> OnCollide;
    };

    bool InvokeEveryCollision = false;
    std::vector<MaterialEvent> MaterialEvents;
    static inline const std::string instanceSuffix = " (Instance)";

    const std::string& Material() const { return material; }
    void UpdateMaterial(CollisionRecord record);

    void awake() override;

private:
    PEEL_REFLECT_PRIVATE(CollisionMaterialController);
    void setMaterial(const std::string& name);
    std::string material;
    std::unordered_map<std::string, size_t> eventMap;
};

} // namespace peel
