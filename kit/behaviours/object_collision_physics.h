#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "kit/foundations/base_event.h"

namespace peel {

// Base of the collision sensors: the touches in progress, each with its
// contact record, and the events fired when a touch begins and ends.
class ObjectCollisionPhysics : public Component {
public:
    // One touching collider. Made when the touch begins and updated in place
    // while it lasts: the begin event, the map and the end event share it.
    struct CollisionData {
        Vec3 Point{0};
        float Distance = 0;
        Vec3 Normal{0};
        Ref<Collider> OtherCollider;
    };
    using CollisionRecord = std::shared_ptr<CollisionData>;
    using CollisionEvent = BaseEvent<CollisionRecord>;

    // The touches in progress by collider, in the order they began.
    class CollisionMap {
    public:
        CollisionRecord find(const Collider* c) const {
            for (auto& [k, v] : items_)
                if (k.id() == idOf(c)) return v;
            return nullptr;
        }
        bool contains(const Collider* c) const { return find(c) != nullptr; }
        void add(Collider* c, CollisionRecord r) { items_.emplace_back(Ref<Collider>(c), std::move(r)); }
        bool remove(const Collider* c) { return removeId(idOf(c)); }
        bool removeId(ObjectId id) {
            for (auto it = items_.begin(); it != items_.end(); ++it)
                if (it->first.id() == id) {
                    items_.erase(it);
                    return true;
                }
            return false;
        }
        void clear() { items_.clear(); }
        size_t size() const { return items_.size(); }
        bool empty() const { return items_.empty(); }
        auto begin() const { return items_.begin(); }
        auto end() const { return items_.end(); }
        const std::pair<Ref<Collider>, CollisionRecord>& front() const { return items_.front(); }

    private:
        static ObjectId idOf(const Collider* c) { return c ? c->id() : ObjectId{}; }
        std::vector<std::pair<Ref<Collider>, CollisionRecord>> items_;
    };

    CollisionEvent OnCollisionEnterEvent;
    CollisionEvent OnCollisionExitEvent;
    CollisionMap Collisions;

    bool IsColliding() const { return !Collisions.empty(); }
};

} // namespace peel
