// Rigid bodies in the simulation: registration, the settings and pose code
// gave them, the forces it added, and the simulated poses read back.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace peel {

using namespace physics_detail;

namespace {
// The inertia a compound of this one shape gets (that of the box around it):
// a body keeps the same inertia whether its shape sits in a compound or not.
btVector3 compoundInertia(btCollisionShape& shape, float mass) {
    btCompoundShape probe(false, 1);
    probe.addChildShape(btTransform::getIdentity(), &shape);
    btVector3 inertia(0, 0, 0);
    probe.calculateLocalInertia(mass, inertia);
    return inertia;
}
} // namespace

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.record_) return;
    auto e = std::make_unique<Entry>();
    e->kind = Entry::Kind::Body;
    e->body = &b;
    e->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-7f), nullptr, e->empty.get());
    auto rb = std::make_unique<btRigidBody>(info);
    const Transform& t = b.transform();
    rb->setWorldTransform(toBt(t.position(), t.rotation()));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setLinearVelocity(toBt(b.velocity_));
    rb->setAngularVelocity(toBt(b.angularVelocity_));
    rb->setUserPointer(e.get());
    e->rb = rb.get();
    e->object = std::move(rb);
    e->lastPos = t.position();
    e->lastRot = t.rotation();
    e->version = t.version();
    e->rebuild = true;
    b.record_ = e.get();
    b.world_ = this;
    impl_->bodies.push_back(std::move(e));
    structureDirty_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    Entry* e = Impl::bodyEntry(b);
    if (!e) return;
    impl_->dropJointsOf(*e);
    impl_->structureChanged();
    // Keep what the body was doing, for when it comes back.
    b.velocity_ = fromBt(e->rb->getLinearVelocity());
    b.angularVelocity_ = fromBt(e->rb->getAngularVelocity());
    if (e->inWorld) impl_->world.removeRigidBody(e->rb);
    for (ColliderRec* r : e->children) {
        r->entry = nullptr;
        r->placed = false;
        r->child = -1;
    }
    // Its colliders (children and riding triggers) are placed again at the next sync.
    for (auto& r : impl_->recs) {
        if (r->own && r->own->body == &b) impl_->unplace(*r);
        if (r->attached == &b) r->attached = nullptr;
    }
    b.record_ = nullptr;
    auto& bodies = impl_->bodies;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == e; });
    if (it != bodies.end()) {
        if ((*it)->compound) impl_->bury(std::move((*it)->compound));
        bodies.erase(it);
    }
    structureDirty_ = true;
}

bool PhysicsWorld::bodyVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const {
    Entry* e = Impl::bodyEntry(b);
    if (!e) return false;
    v = fromBt(e->rb->getLinearVelocity());
    w = fromBt(e->rb->getAngularVelocity());
    return true;
}

void PhysicsWorld::setBodyVelocity(Rigidbody& b, const Vec3* v, const Vec3* w) {
    Entry* e = Impl::bodyEntry(b);
    if (!e) return;
    if (b.isKinematic) {
        // A kinematic body moves only as its transform does.
        b.velocityPending_ = b.angularPending_ = false;
        return;
    }
    if (e->applied.kinematic) return; // becomes dynamic at the next sync, which applies it
    // A resting body keeps its new velocity in the motion its box is predicted over.
    impl_->world.markBounds(e->rb);
    if (v) {
        e->rb->setLinearVelocity(toBt(*v));
        b.velocityPending_ = false;
    }
    if (w) {
        e->rb->setAngularVelocity(toBt(*w));
        b.angularPending_ = false;
    }
    if ((v && *v != Vec3(0)) || (w && *w != Vec3(0))) e->rb->activate(true);
}

bool PhysicsWorld::bodySleeping(const Rigidbody& b) const {
    Entry* e = Impl::bodyEntry(b);
    if (!e) return false;
    if (b.sleepRequested_) return true;
    return e->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeBody(Rigidbody& b) {
    Entry* e = Impl::bodyEntry(b);
    if (e && e->inWorld && !e->applied.kinematic) e->rb->activate(true);
}

void PhysicsWorld::Impl::applySettings(Entry& e) {
    Rigidbody& b = *e.body;
    btRigidBody& rb = *e.rb;
    BodySettings s{std::max(b.mass, 1e-7f), b.useGravity, b.isKinematic, b.detectCollisions,
                   b.freezeRotation};
    if (s == e.applied && !e.rebuild) return;
    structureChanged();
    bool refilter = e.inWorld && (s.kinematic != e.applied.kinematic || s.detect != e.applied.detect);
    if (refilter) {
        world.removeRigidBody(&rb);
        e.inWorld = false;
    }
    e.applied = s;
    if (s.kinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        if (!e.motion) e.motion = std::make_unique<PoseState>();
        e.motion->pose = rb.getWorldTransform();
        rb.setMotionState(e.motion.get());
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet's own rule for kinematic bodies: a sleeping one would not
        // wake what it moves into.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMotionState(nullptr);
        btVector3 inertia(0, 0, 0);
        if (!s.freeze) {
            if (e.children.empty()) // no shape to take it from, yet torques should turn it
                inertia = btVector3(1, 1, 1) * (0.1f * s.mass);
            else if (e.compound)
                e.compound->calculateLocalInertia(s.mass, inertia);
            else
                inertia = compoundInertia(*e.children[0]->shape, s.mass);
        }
        rb.setMassProps(s.mass, inertia);
        rb.setAngularFactor(s.freeze ? 0.0f : 1.0f);
        if (b.velocityPending_) rb.setLinearVelocity(toBt(b.velocity_));
        if (b.angularPending_) rb.setAngularVelocity(toBt(b.angularVelocity_));
        b.velocityPending_ = b.angularPending_ = false;
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    // Gravity per body: useGravity switches it for one body alone.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(s.gravity && !s.kinematic ? toBt(owner.gravity()) : btVector3(0, 0, 0));
    rb.updateInertiaTensor();
    if (!e.inWorld && !e.rebuild) {
        world.addRigidBody(&rb, -1, -1);
        e.inWorld = true;
    }
}

void PhysicsWorld::Impl::rebuildBody(Entry& e) {
    structureChanged();
    if (e.inWorld) {
        world.removeRigidBody(e.rb);
        e.inWorld = false;
    }
    // One collider on the body's own object, centred on it: the body takes
    // its shape as it is. A compound around a single shape would send every
    // contact through Bullet's compound algorithms for nothing.
    const bool single = e.children.size() == 1 &&
                        &e.children[0]->collider->gameObject() == &e.body->gameObject() &&
                        e.children[0]->offset == Vec3(0);
    std::unique_ptr<btCompoundShape> compound;
    if (!single && !e.children.empty())
        compound = std::make_unique<btCompoundShape>(true, int(e.children.size()));
    e.layerBits = 0;
    for (size_t i = 0; i < e.children.size(); ++i) {
        ColliderRec& r = *e.children[i];
        if (compound) compound->addChildShape(childLocal(e, r), r.shape.get());
        r.child = int(i);
        r.version = r.collider->transform().version();
        e.layerBits |= layers::bit(r.layer);
    }
    if (e.children.empty()) e.layerBits = layers::bit(e.body->gameObject().layer());
    btCollisionShape* shape = e.empty.get();
    if (compound)
        shape = compound.get();
    else if (single)
        shape = e.children[0]->shape.get();
    e.rb->setCollisionShape(shape);
    if (e.compound) bury(std::move(e.compound));
    e.compound = std::move(compound);
    if (!e.children.empty()) applySurface(*e.rb, *e.children[0]->collider);
    applySettings(e);
    e.rebuild = false;
    world.addRigidBody(e.rb, -1, -1);
    e.inWorld = true;
}

void PhysicsWorld::Impl::syncBodyPose(Entry& e) {
    Transform& t = e.body->transform();
    bool moved = false;
    if (t.version() != e.version) {
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (p != e.lastPos || q != e.lastRot) {
            btTransform bt = toBt(p, q);
            e.rb->setWorldTransform(bt);
            if (e.applied.kinematic) {
                if (e.motion) e.motion->pose = bt;
                // A jump is a teleport, not a motion that would fling what it touches.
                if (glm::distance(p, e.lastPos) > 1.0f || math::angle(q, e.lastRot) > 30.0f)
                    e.rb->setInterpolationWorldTransform(bt);
            } else {
                e.rb->setInterpolationWorldTransform(bt);
                e.rb->activate(true);
            }
            e.lastPos = p;
            e.lastRot = q;
            moved = true;
        }
        e.version = t.version();
    }
    // Children may move within the body without the body moving.
    bool reshaped = false;
    for (ColliderRec* r : e.children) {
        uint64_t v = r->collider->transform().version();
        if (v == r->version) continue;
        r->version = v;
        if (!e.compound) continue; // the body's own shape: it moves with the body
        e.compound->updateChildTransform(r->child, childLocal(e, *r), false);
        reshaped = true;
    }
    if (reshaped) {
        e.compound->recalculateLocalAabb();
        e.rb->activate(true);
    }
    // Queries before the next step see the new place.
    if ((moved || reshaped) && e.inWorld) world.refreshBounds(e.rb);
}

void PhysicsWorld::Impl::syncBodies() {
    for (auto& e : bodies) {
        if (e->rebuild)
            rebuildBody(*e);
        else
            applySettings(*e);
        syncBodyPose(*e);
    }
}

void PhysicsWorld::Impl::applyForces(Entry& e, float dt) {
    Rigidbody& b = *e.body;
    btRigidBody& rb = *e.rb;
    if (b.sleepRequested_) {
        b.sleepRequested_ = false;
        if (!e.applied.kinematic) rb.setActivationState(ISLAND_SLEEPING);
    }
    if (e.applied.kinematic) {
        b.force_ = b.torque_ = b.deltaV_ = b.deltaW_ = b.impulseTorque_ = Vec3(0);
        return;
    }
    bool pending = b.force_ != Vec3(0) || b.torque_ != Vec3(0) || b.deltaV_ != Vec3(0) ||
                   b.deltaW_ != Vec3(0) || b.impulseTorque_ != Vec3(0);
    if (pending) {
        rb.activate(true);
        btVector3 v = rb.getLinearVelocity() + toBt(b.deltaV_);
        btVector3 w = rb.getAngularVelocity() + toBt(b.deltaW_) +
                      rb.getInvInertiaTensorWorld() * toBt(b.impulseTorque_);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w * rb.getAngularFactor());
        rb.applyCentralForce(toBt(b.force_));
        rb.applyTorque(toBt(b.torque_));
        b.force_ = b.torque_ = b.deltaV_ = b.deltaW_ = b.impulseTorque_ = Vec3(0);
    }
    if (!rb.isActive()) return;
    // Drag as the designer knows it: v *= 1 / (1 + drag * dt).
    if (b.drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b.drag * dt)));
    if (b.angularDrag > 0)
        rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * dt)));
}

void PhysicsWorld::Impl::applyPendingForces(float dt) {
    for (auto& e : bodies)
        if (e->inWorld) applyForces(*e, dt);
}

void PhysicsWorld::Impl::markStepStart() {
    awakeBodies.clear();
    for (auto& e : bodies) {
        e->stepStartVelocity = fromBt(e->rb->getLinearVelocity());
        e->awakeAtStep = e->inWorld && e->rb->isActive();
        e->rb->setUserIndex3(e->awakeAtStep ? 1 : 0); // for the walk over the manifolds
        if (e->awakeAtStep) awakeBodies.push_back(e.get());
    }
}

// Simulated poses back to the transforms.
void PhysicsWorld::Impl::writeBackPoses() {
    for (auto& ep : bodies) {
        Entry& e = *ep;
        if (!e.inWorld || e.applied.kinematic || !e.rb->isActive()) continue;
        const btTransform& bt = e.rb->getWorldTransform();
        Vec3 p = fromBt(bt.getOrigin());
        Quat q = fromBt(bt.getRotation());
        Transform& t = e.body->transform();
        t.setPositionAndRotation(p, q);
        e.lastPos = p;
        e.lastRot = q;
        e.version = t.version();
        for (ColliderRec* r : e.children)
            r->version = r->collider->transform().version();
    }
}

} // namespace peel
