#include "engine/physics/bounds_world.h"

namespace peel::physics_detail {

BoundsWorld::BoundsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), broadphase_(broadphase) {
    setForceUpdateAllAabbs(false);
}

void BoundsWorld::setRefreshAll(bool on) {
    if (!on && getForceUpdateAllAabbs()) {
        // Nothing was tracked meanwhile: the next step refreshes everything once.
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            markBounds(m_collisionObjects[i]);
    }
    setForceUpdateAllAabbs(on);
}

void BoundsWorld::refreshBounds(btCollisionObject* o) {
    updateSingleAabb(o);
    markBounds(o);
}

void BoundsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    // The box Bullet makes at the start leaves out the contact margin that
    // every later refresh adds.
    markBounds(o);
}

void BoundsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // The broadphase moves a box left alone for a step out of its tree of
    // moving objects, where boxes keep a margin, into its tree of resting
    // ones, where they do not: pairs would form at other distances and in
    // another order. With every box refreshed nothing ever moves there. It
    // moves the list of the stage it is about to enter; refreshing puts a box
    // in the current stage's list, so holding the stage at one value leaves
    // the other list empty (whatever was placed between steps is refreshed
    // in this one).
    broadphase_->m_stageCurrent = 0;
    // A refresh more than needed is harmless (the full update does it too),
    // so the count may start over.
    step_ = step_ == INT_MAX ? 1 : step_ + 1;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        const int stamp = o->getUserIndex2();
        if (o->isActive() || stamp == Pending) {
            updateSingleAabb(o);
            o->setUserIndex2(step_);
        } else if (stamp == step_ - 1) {
            updateSingleAabb(o);
        }
    }
}

} // namespace peel::physics_detail
