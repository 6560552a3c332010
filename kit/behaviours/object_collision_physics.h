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
        CollisionRecord find(const Collider* c) const { return findId(idOf(c)); }
        // By the collider's id, which still names a collider that is gone.
        CollisionRecord findId(ObjectId id) const {
            for (auto& [k, v] : items_)
                if (k.id() == id) return v;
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

    // The collider a record touches: null for no record or a collider that is gone.
    static Collider* otherColliderOf(const CollisionRecord& r) {
        return r ? r->OtherCollider.get() : nullptr;
    }
    static ObjectId otherIdOf(const CollisionRecord& r) { return r ? r->OtherCollider.id() : ObjectId{}; }

protected:
    // How long a begun touch is kept: until its end (in `Collisions`), or only
    // for the begin event (a particle hit).
    enum class Touch { Lasting, Momentary };

    // A touch with `other` begins: a fresh record joins `Collisions` (a lasting
    // touch only), is filled by `fill(CollisionData&)` and goes to the begin
    // event, whose listeners already find a lasting touch in the map. A lasting
    // touch with a collider that already has a record changes nothing.
    template <class Fill> void beginTouch(Collider* other, Fill&& fill, Touch touch = Touch::Lasting) {
        if (touch == Touch::Lasting && Collisions.contains(other)) return;
        auto record = std::make_shared<CollisionData>();
        if (touch == Touch::Lasting) Collisions.add(other, record);
        fill(*record);
        OnCollisionEnterEvent.Invoke(record);
    }

    // The touch with the collider `id` ends: the end event gets its record
    // while the map still holds it, then it leaves the map. Nothing happens
    // for a collider without a record.
    void endTouch(ObjectId id);
};

} // namespace peel
