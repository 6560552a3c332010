#pragma once
// Bullet's world with bounding boxes kept for what moved. Bullet's own rule
// recomputes every object's box every step; here a box is recomputed only
// for an object that is awake, that was awake or moved in the step before
// (its box settles once: a body that fell asleep drops its predicted motion),
// or that was added or moved since the last step. Every other box is what
// recomputing it would give, so pairs, contacts and queries come out
// exactly as with the full update, which stays selectable.
#include <climits>

#include "engine/physics/bullet_convert.h"

namespace peel::physics_detail {

class BoundsWorld : public btDiscreteDynamicsWorld {
public:
    BoundsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);

    // Every box every step (Bullet's own rule), or only those that can have changed.
    void setRefreshAll(bool on);
    bool refreshAll() const { return getForceUpdateAllAabbs(); }

    // An object code placed, reshaped or woke: its box now, for the queries
    // before the next step, and again in that step.
    void refreshBounds(btCollisionObject* o);
    // An object whose box can change at the next step though it rests (a
    // sleeping body given a new velocity): refreshed in that step.
    void markBounds(btCollisionObject* o) { o->setUserIndex2(Pending); }

    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void updateAabbs() override;

private:
    // In an object's second user index: the step its box was last refreshed
    // for being awake, or this until the next step has refreshed it.
    static constexpr int Pending = INT_MIN;
    btDbvtBroadphase* broadphase_;
    int step_ = 0;
};

} // namespace peel::physics_detail
