/*
 * Runs the life of a physics world: building and tearing down the Bullet objects, filtering
 * broadphase pairs, keeping the layer matrix and ordering a step. The PhysicsWorld object keeps
 * gravity, the matrix and the bounds setting, while Impl holds what belongs to one scene and is
 * replaced when a scene starts. A step first syncs pending changes into Bullet, then applies
 * forces, drives joints, advances, writes poses back and delivers contacts. Removed objects go
 * into graves stamped with the sync count and are freed at the end of a step.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/misuse.h"
#include "engine/physics/joint.h"
#include "engine/physics/particle_collisions.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace peel {

using namespace physics_detail;

// Bullet's pools of contact manifolds and collision algorithms, smaller than
// its 4096 each: those are four megabytes written through when the world is
// made, a large share of the game's start, for worlds that hold some dozens
// of touching pairs. Past the pool Bullet takes the same objects from the
// heap, so nothing it computes changes.
btDefaultCollisionConstructionInfo physics_detail::poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// Bullet keeps a raw pointer to the filter member, so an Impl must stay at one address; the
// owner's unique_ptr sees to that. Gravity and the bounds setting are read from the owner, which
// lets them carry over when a scene replaces the Impl.
PhysicsWorld::Impl::Impl(PhysicsWorld& w) : owner(w) {
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(toBt(w.gravity()));
    world.setRefreshAll(w.refreshAllBounds_);
}

// The record lists are declared after the Bullet world and so die before it. Everything is taken
// out first, or the world would be left pointing at freed objects. Constraints go before the
// bodies they refer to.
PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j->constraint) world.removeConstraint(j->constraint.get());
    for (auto& r : recs)
        if (r->own && r->own->inWorld) world.removeCollisionObject(r->own->object.get());
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->rb);
}

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // The budget first: in a heap the broadphase offers the square of the
    // bodies' number every step, and this test touches nothing but the cache.
    if (!impl->pairFits()) return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* e0 = static_cast<Entry*>(o0->getUserPointer());
    auto* e1 = static_cast<Entry*>(o1->getUserPointer());
    // An object with no Entry attached falls back to Bullet's group and mask rule, which both
    // sides must accept.
    if (!e0 || !e1)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    return impl->pairAllowed(*e0, *e1);
}

// With 100 objects the budget is 4096 + 16 * 100 = 5696: a pair is accepted while 5695 are held
// and refused once 5696 are.
bool PhysicsWorld::Impl::pairFits() {
    int pairs = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    int budget = pairBudget();
    if (pairs < budget) return true;
    if (!pairBudgetTold) {
        pairBudgetTold = true;
        logWarning(cat("Physics: ", pairs, " overlapping pairs of ", world.getNumCollisionObjects(),
                       " objects reached the pair budget of ", budget,
                       "; further pairs are refused, so some bodies pass through each other (are many of "
                       "them placed inside each other?)"));
    }
    return false;
}

void PhysicsWorld::Impl::bury(std::unique_ptr<ColliderRec> r) {
    graves.push_back({syncs, std::move(r), nullptr, nullptr});
}

void PhysicsWorld::Impl::bury(std::unique_ptr<btCollisionShape> shape) {
    graves.push_back({syncs, nullptr, std::move(shape), nullptr});
}

void PhysicsWorld::Impl::bury(std::unique_ptr<btCompoundShape> shape) {
    graves.push_back({syncs, nullptr, std::move(shape), nullptr});
}

void PhysicsWorld::Impl::bury(std::unique_ptr<TriangleStore> triangles) {
    graves.push_back({syncs, nullptr, nullptr, std::move(triangles)});
}

// A grave tagged 7 stays until syncs reaches 8, at the end of the next sync. What is buried while
// that sync runs still gets tag 7 and goes at the end of the same step; what a listener buries
// during delivery gets tag 8 and outlives this call.
void PhysicsWorld::Impl::freeGraves() {
    std::erase_if(graves, [this](const Grave& g) { return g.tag < syncs; });
}

// Both entries are judged as whole objects: a body with colliders on several layers passes if one
// of its layers may meet one of the other's.
bool PhysicsWorld::Impl::pairAllowed(const Entry& a, const Entry& b) const {
    // Also keeps a trigger from pairing with the body it rides.
    if (a.body && a.body == b.body) return false;
    if (!moving(a) && !moving(b)) return false;
    // A trigger riding a body has to follow that body's detect setting, so it is read from the
    // body's entry, not from the trigger's own.
    if (a.body && !bodyEntry(*a.body)->applied.detect) return false;
    if (b.body && !bodyEntry(*b.body)->applied.detect) return false;
    // Without a trigger, at least one side must be dynamic: kinematic against kinematic or static
    // forms no pair.
    if (!a.trigger && !b.trigger && !dynamic(a) && !dynamic(b)) return false;
    // Clearing the lowest set bit visits just the layers present: bits 101000 give layer 3, then
    // 5. Testing a's masks is enough because ignoreLayerCollision writes both directions.
    for (uint32_t bits = a.layerBits; bits; bits &= bits - 1) {
        int layer = __builtin_ctz(bits);
        if (owner.collisionMasks_[layer] & b.layerBits) return true;
    }
    return false;
}

// Gives null for an object without an Entry, a child index out of range, or a collider already
// removed, so callers must check.
ColliderRec* PhysicsWorld::Impl::childRec(const btCollisionObject* o, int index) const {
    auto* e = static_cast<Entry*>(o->getUserPointer());
    if (!e) return nullptr;
    ColliderRec* r = nullptr;
    if (e->kind == Entry::Kind::Body) {
        if (!e->compound) index = 0; // a body with one shape reports no child index
        if (index < 0 || index >= int(e->children.size())) return nullptr;
        r = e->children[size_t(index)];
    } else {
        r = e->owner;
    }
    return r && !r->removed && r->collider ? r : nullptr;
}

void PhysicsWorld::Impl::refilterIfMatrixChanged() {
    if (!matrixChanged) return;
    // Pairs are filtered when they form: let every object form them again.
    matrixChanged = false;
    // Bodies are only flagged here, so this must run before syncBodies in the same sync.
    for (auto& e : bodies)
        e->rebuild = true;
    for (auto& r : recs)
        if (r->own && r->own->inWorld) {
            // Removal drops the object's pairs from the cache, and adding it again makes the
            // broadphase ask the filter afresh. Group and mask are all ones, leaving the decision
            // to pairAllowed.
            world.removeCollisionObject(r->own->object.get());
            world.addCollisionObject(r->own->object.get(), -1, -1);
        }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine) {
    // The masks have no initial value in the class; every layer starts out colliding with every
    // other and itself.
    for (auto& m : collisionMasks_)
        m = layers::All;
    impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not call back into it.
    for (auto& r : impl_->recs)
        if (r->collider) {
            r->collider->world_ = nullptr;
            r->collider->record_ = nullptr;
        }
    for (auto& b : impl_->bodies)
        if (b->body) {
            b->body->world_ = nullptr;
            b->body->record_ = nullptr;
        }
    for (auto& j : impl_->joints)
        if (j->joint) {
            j->joint->world_ = nullptr;
            j->joint->record_ = nullptr;
        }
}

int PhysicsWorld::overlappingPairs() const {
    return impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

int PhysicsWorld::pairBudget() const {
    return impl_->pairBudget();
}

void PhysicsWorld::sceneStarting(Engine&) {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    // The components are copied out first, because removing them changes the lists being walked.
    for (auto& r : impl_->recs)
        if (r->collider && !r->removed) colliders.push_back(r->collider);
    for (auto& b : impl_->bodies)
        if (b->body) bodies.push_back(b->body);
    for (auto& j : impl_->joints)
        if (j->joint) joints.push_back(j->joint);
    // Joints leave first and return last, since they refer to bodies; bodies are back before the
    // colliders that may attach to them.
    for (Joint* j : joints)
        removeJoint(*j);
    for (Collider* c : colliders)
        removeCollider(*c);
    for (Rigidbody* b : bodies)
        removeBody(*b);
    impl_ = std::make_unique<Impl>(*this);
    // Makes the next query sync even if no transform has changed.
    structureDirty_ = true;
    syncedChanges_ = 0;
    for (Rigidbody* b : bodies)
        addBody(*b);
    for (Collider* c : colliders)
        addCollider(*c);
    for (Joint* j : joints)
        addJoint(*j);
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return impl_->world;
}

void PhysicsWorld::setRefreshAllBounds(bool on) {
    refreshAllBounds_ = on;
    impl_->world.setRefreshAll(on);
}

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
    // Each Bullet body holds its own gravity, and the world's setter passes the new value only to
    // active ones. Sleeping bodies are therefore set here and woken, or they would rest on under
    // the old pull.
    for (auto& e : impl_->bodies)
        if (e->applied.gravity && !e->applied.kinematic) {
            e->rb->setGravity(toBt(g));
            e->rb->activate(true);
        }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= layers::Count || b < 0 || b >= layers::Count) {
        reportMisuse("PhysicsWorld", "",
                     cat("ignoreLayerCollision(", a, ", ", b, "): the layers are 0 to 31"));
        return;
    }
    // Both directions are written to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 of
    // mask 3 and bit 3 of mask 5. Pairs already formed stay until the next syncTransforms filters
    // them again.
    if (ignore) {
        collisionMasks_[a] &= ~layers::bit(b);
        collisionMasks_[b] &= ~layers::bit(a);
    } else {
        collisionMasks_[a] |= layers::bit(b);
        collisionMasks_[b] |= layers::bit(a);
    }
    impl_->matrixChanged = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // A layer out of range reads as not ignored, though collisionMask gives 0 for it.
    if (a < 0 || a >= layers::Count || b < 0 || b >= layers::Count) return false;
    return !(collisionMasks_[a] & layers::bit(b));
}

uint32_t PhysicsWorld::collisionMask(int layer) const {
    return layer >= 0 && layer < layers::Count ? collisionMasks_[layer] : 0;
}

// The step.
void PhysicsWorld::syncTransforms() {
    impl_->syncColliders(structureDirty_); // placement, shape and layer
    impl_->refilterIfMatrixChanged();
    impl_->syncBodies();
    impl_->syncColliderPoses();
    // Constraints are built on Bullet bodies, so joints wait until the bodies are synced.
    impl_->buildPendingJoints();
    structureDirty_ = false;
    // Read after the work, so that changes up to this point count as seen.
    syncedChanges_ = Transform::changeCount();
    ++impl_->syncs;
}

void PhysicsWorld::syncIfNeeded() {
    if (structureDirty_ || Transform::changeCount() != syncedChanges_) syncTransforms();
}

void PhysicsWorld::fixedStep(Engine&, float dt) {
    if (autoSimulation_) simulate(dt);
}

void PhysicsWorld::simulate(float dt) {
    // A zero or negative dt does nothing at all, not even a sync.
    if (dt <= 0) return;
    syncTransforms();
    // Forces come after the sync, which may have rebuilt the bodies that receive them.
    impl_->applyPendingForces(dt);
    impl_->driveJoints(dt);
    // Comes last before Bullet runs, while the bodies still have the state the step begins with.
    impl_->markStepStart();

    auto bulletStart = std::chrono::steady_clock::now();
    // Exactly one step of dt: the engine's loop owns the fixed step, so Bullet
    // neither subdivides it nor interpolates.
    impl_->world.stepSimulation(dt, 0, dt);
    bulletSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - bulletStart).count();
    ++stepCount_;

    impl_->writeBackPoses();
    // Only the simulation moved transforms since the sync: queries need not sync again.
    syncedChanges_ = Transform::changeCount();
    if (debugRecord_) impl_->recordContacts(*debugRecord_);
    // Breaking joints and delivering contacts can run game code. The change count was taken
    // before, so a transform moved by a listener makes the next query sync.
    impl_->breakJoints();
    impl_->dispatchContacts();
    impl_->freeGraves();
}

PhysicsWorld* physicsWorldOf(const Engine& engine) {
    return engine.find<PhysicsWorld>();
}

PhysicsWorld& installPhysics(Engine& engine) {
    // A repeated call returns the existing stage and does not install the particle collisions
    // twice.
    if (PhysicsWorld* w = engine.find<PhysicsWorld>()) return *w;
    PhysicsWorld& world = engine.addStage(std::make_unique<PhysicsWorld>(engine));
    installParticleCollisions(engine, world);
    return world;
}

} // namespace peel
