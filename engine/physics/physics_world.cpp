#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"

namespace peel {

GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? &collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

namespace physics_detail {

// A kinematic body's pose as code last set it; Bullet reads it at the start
// of a step and derives the body's velocity from the move.
struct PoseState : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct ColliderRec;

struct BodySettings {
    float mass = -1;
    bool gravity = true, kinematic = false, detect = true, freeze = false;
    bool operator==(const BodySettings&) const = default;
};

// One object in the Bullet world: a rigid body with its compound of solid
// colliders, or a single collider (static, or a trigger that rides a body).
struct Entry {
    enum class Kind { Body, Static, Trigger } kind = Kind::Static;
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<PoseState> motion;
    std::vector<ColliderRec*> children; // Body: the compound's children in order
    ColliderRec* owner = nullptr;       // Static and Trigger: the one collider
    Rigidbody* body = nullptr;          // Body, and the body a Trigger rides
    uint32_t layerBits = 0;
    bool trigger = false;
    bool inWorld = false;
    bool rebuild = true;
    BodySettings applied;
    uint64_t version = 0;
    Vec3 lastPos{0};
    Vec3 stepStartVelocity{0}; // before the latest step: what an impact came in with
    bool awakeAtStep = true;   // awake when the latest step began
    Quat lastRot{1, 0, 0, 0};
};

struct TriangleStore {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderRec {
    Collider* collider = nullptr;
    uint32_t seq = 0;
    ColliderShapeKey key;
    Vec3 scale{0};
    Vec3 offset{0}; // the shape's centre in the object's unscaled frame
    bool trigger = false;
    int layer = 0;
    Rigidbody* attached = nullptr;
    bool placed = false;
    bool removed = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<TriangleStore> triangles;
    Entry* entry = nullptr;
    int child = -1;
    std::unique_ptr<Entry> own;
    uint64_t version = 0;
    const PhysicMaterial* surface = nullptr;
    uint64_t listenEpoch = 0;
    HookMask listens = 0;             // hooks implemented on the objects that hear this collider
    std::vector<PairState*> touching; // pairs this collider is in, on either side
};

struct PairContact {
    Vec3 point, normal; // normal from the higher-sequence collider towards the lower
    float separation;
    float impulse;
};

// Two colliders touching. Lives from the first touch until the touch ends or
// either collider leaves; a dropped pair stays allocated until the next
// dispatch, so deliveries in progress can still read it.
struct PairState {
    ColliderRec* lo = nullptr; // lower registration sequence
    ColliderRec* hi = nullptr;
    uint64_t key = 0;
    size_t index = 0; // in Impl::pairs
    bool trigger = false;
    bool entered = false;
    bool dead = false;
    bool pointsRead = false; // someone listened when the points were read
    uint64_t seen = 0;
    std::vector<PairContact> contacts;
};

struct JointRec {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    Entry* a = nullptr;
    Entry* b = nullptr;
};

uint64_t pairKey(uint32_t lo, uint32_t hi) {
    return (uint64_t(lo) << 32) | hi;
}

Quat jointFrame(Vec3 primary, Vec3 secondary) {
    primary = math::normalizeSafe(primary);
    if (primary == Vec3(0)) primary = math::Right;
    Vec3 third = glm::cross(primary, secondary);
    if (glm::length(third) < 1e-5f) {
        secondary = std::abs(primary.y) < 0.9f ? math::Up : math::Right;
        third = glm::cross(primary, secondary);
    }
    third = glm::normalize(third);
    secondary = glm::normalize(glm::cross(third, primary));
    glm::mat3 m(primary, secondary, third);
    return glm::normalize(glm::quat_cast(m));
}

// The inertia a compound of this one shape gets (that of the box around it):
// a body keeps the same inertia whether its shape sits in a compound or not.
btVector3 compoundInertia(btCollisionShape& shape, float mass) {
    btCompoundShape probe(false, 1);
    probe.addChildShape(btTransform::getIdentity(), &shape);
    btVector3 inertia(0, 0, 0);
    probe.calculateLocalInertia(mass, inertia);
    return inertia;
}

} // namespace physics_detail
using namespace physics_detail;

namespace {
// Bullet's pools of contact manifolds and collision algorithms, smaller than
// its 4096 each: those are four megabytes written through when the world is
// made, a large share of the game's start, for worlds that hold some dozens
// of touching pairs. Past the pool Bullet takes the same objects from the
// heap, so nothing it computes changes.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}
} // namespace

struct PhysicsWorld::Impl {
    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            auto* e0 = static_cast<Entry*>(o0->getUserPointer());
            auto* e1 = static_cast<Entry*>(o1->getUserPointer());
            if (!e0 || !e1)
                return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                       (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
            return impl->pairAllowed(*e0, *e1);
        }
    } filter;

    std::vector<std::unique_ptr<ColliderRec>> recs; // by sequence
    std::vector<std::unique_ptr<Entry>> bodies;     // by registration
    std::vector<std::unique_ptr<JointRec>> joints;
    // What left the simulation is kept until a sync has replaced every use of
    // it and no delivery can still be reading it (freed after a step).
    struct Grave {
        uint64_t tag;
        std::unique_ptr<ColliderRec> rec;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<TriangleStore> triangles;
    };
    std::vector<Grave> graves;
    uint64_t syncs = 0;
    void bury(std::unique_ptr<ColliderRec> r) { graves.push_back({syncs, std::move(r), nullptr, nullptr}); }
    void bury(std::unique_ptr<btCollisionShape> sh) {
        graves.push_back({syncs, nullptr, std::move(sh), nullptr});
    }
    void bury(std::unique_ptr<btCompoundShape> sh) {
        graves.push_back({syncs, nullptr, std::move(sh), nullptr});
    }
    void bury(std::unique_ptr<TriangleStore> t) { graves.push_back({syncs, nullptr, nullptr, std::move(t)}); }
    void freeGraves() {
        std::erase_if(graves, [this](const Grave& g) { return g.tag < syncs; });
    }
    std::vector<std::unique_ptr<PairState>> pairs;
    std::vector<std::unique_ptr<PairState>> deadPairs;

    PairState* findPair(ColliderRec* lo, ColliderRec* hi) const {
        // The ground touches everything: search the shorter list.
        const auto& list = lo->touching.size() <= hi->touching.size() ? lo->touching : hi->touching;
        for (PairState* p : list)
            if (p->lo == lo && p->hi == hi) return p;
        return nullptr;
    }
    PairState* addPair(ColliderRec* lo, ColliderRec* hi) {
        auto p = std::make_unique<PairState>();
        p->lo = lo;
        p->hi = hi;
        p->key = pairKey(lo->seq, hi->seq);
        p->trigger = lo->trigger || hi->trigger;
        p->index = pairs.size();
        lo->touching.push_back(p.get());
        hi->touching.push_back(p.get());
        pairs.push_back(std::move(p));
        return pairs.back().get();
    }
    static void unlink(std::vector<PairState*>& list, PairState* p) {
        auto it = std::find(list.begin(), list.end(), p);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
    void dropPair(PairState* p) {
        if (p->dead) return;
        p->dead = true;
        unlink(p->lo->touching, p);
        unlink(p->hi->touching, p);
        size_t i = p->index;
        std::unique_ptr<PairState> owned = std::move(pairs[i]);
        if (i + 1 != pairs.size()) {
            pairs[i] = std::move(pairs.back());
            pairs[i]->index = i;
        }
        pairs.pop_back();
        deadPairs.push_back(std::move(owned));
    }
    uint32_t nextSeq = 1;
    uint64_t stepId = 0;
    uint64_t listenEpoch = 1;

    HookMask listensOf(ColliderRec& r) {
        if (r.listenEpoch == listenEpoch) return r.listens;
        r.listenEpoch = listenEpoch;
        r.listens = 0;
        if (!r.collider) return 0;
        for (auto& c : r.collider->gameObject().components())
            r.listens |= c->hooks();
        if (r.attached && &r.attached->gameObject() != &r.collider->gameObject())
            for (auto& c : r.attached->gameObject().components())
                r.listens |= c->hooks();
        return r.listens;
    }
    bool heard(PairState& p) {
        const HookMask contactHooks =
            hookBit(Hook::CollisionEnter) | hookBit(Hook::CollisionStay) | hookBit(Hook::CollisionExit);
        return (listensOf(*p.lo) | listensOf(*p.hi)) & contactHooks;
    }

    // Whether Bullet looked at an object's touches in the latest step: bodies
    // as they were when the step began (it may put them to sleep at its end),
    // static colliders and triggers as they are (only we change them).
    static bool awakeAtStep(const btCollisionObject* o) {
        const auto* e = static_cast<const Entry*>(o->getUserPointer());
        if (e && e->kind == Entry::Kind::Body) return e->awakeAtStep;
        return o->isActive();
    }
    // Both sides in the world and asleep through the latest step.
    static bool resting(const PairState& p) {
        for (const ColliderRec* r : {p.lo, p.hi}) {
            const Entry* e = r->entry;
            if (!e || !e->inWorld || !e->object || awakeAtStep(e->object.get())) return false;
        }
        return true;
    }

    // Reads a manifold's points into the pairs of the colliders they belong to.
    void collectPoints(const btPersistentManifold& m, uint64_t step) {
        const int n = m.getNumContacts();
        if (n == 0) return;
        const btCollisionObject* o0 = m.getBody0();
        const btCollisionObject* o1 = m.getBody1();
        const bool compound0 = o0->getCollisionShape()->isCompound();
        const bool compound1 = o1->getCollisionShape()->isCompound();
        // The points of one manifold nearly always belong to one collider pair.
        int last0 = -2, last1 = -2;
        PairState* current = nullptr;
        bool swapped = false;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m.getContactPoint(k);
            if (pt.getDistance() > owner.contactOffset) continue;
            int i0 = compound0 ? pt.m_index0 : 0, i1 = compound1 ? pt.m_index1 : 0;
            if (i0 != last0 || i1 != last1) {
                last0 = i0;
                last1 = i1;
                current = nullptr;
                ColliderRec* a = childRec(o0, i0);
                ColliderRec* b = childRec(o1, i1);
                if (!a || !b || a == b) continue;
                if (!(owner.collisionMasks_[a->layer] & layers::bit(b->layer))) continue;
                swapped = a->seq > b->seq;
                ColliderRec* lo = swapped ? b : a;
                ColliderRec* hi = swapped ? a : b;
                current = findPair(lo, hi);
                if (!current) current = addPair(lo, hi);
                if (current->seen != step) {
                    current->seen = step;
                    current->contacts.clear();
                    current->pointsRead = !current->trigger && heard(*current);
                    events.push_back(current);
                }
            }
            if (!current) continue;
            PairState& ps = *current;
            if (!ps.pointsRead || ps.contacts.size() >= 8) continue; // nobody reads the points
            // Bullet's normal points from body 1 towards body 0.
            Vec3 normal = fromBt(pt.m_normalWorldOnB);
            if (swapped) normal = -normal; // now from hi towards lo
            Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            ps.contacts.push_back({point, normal, pt.getDistance(), pt.getAppliedImpulse()});
        }
    }

    // A resting touch that someone has begun to listen to: its points are
    // read once from the manifolds Bullet keeps for the two objects.
    void collectPointsAgain(PairState& p, uint64_t step) {
        btBroadphaseProxy* a = p.lo->entry->object->getBroadphaseHandle();
        btBroadphaseProxy* b = p.hi->entry->object->getBroadphaseHandle();
        btBroadphasePair* bp = a && b ? world.getPairCache()->findPair(a, b) : nullptr;
        if (!bp || !bp->m_algorithm) return;
        btManifoldArray manifolds;
        bp->m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            collectPoints(*manifolds[i], step);
    }

    bool matrixChanged = false;

    // Scratch, kept between steps.
    std::vector<PairState*> events;
    std::vector<PairState*> exits;
    // Contact records handed to listeners, two per delivery level (a listener
    // may end other touches, which delivers again before it returns).
    std::deque<Collision> scratch;
    int depth = 0;

    explicit Impl(PhysicsWorld& w) : owner(w) {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(toBt(w.gravity()));
    }

    ~Impl() {
        for (auto& j : joints)
            if (j->constraint) world.removeConstraint(j->constraint.get());
        for (auto& r : recs)
            if (r->own && r->own->inWorld) world.removeCollisionObject(r->own->object.get());
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->rb);
    }

    bool moving(const Entry& e) const { return e.body != nullptr; }
    bool dynamic(const Entry& e) const { return e.kind == Entry::Kind::Body && !e.applied.kinematic; }

    bool pairAllowed(const Entry& a, const Entry& b) const {
        if (a.body && a.body == b.body) return false;
        if (!moving(a) && !moving(b)) return false;
        if (a.body && !bodyEntry(*a.body)->applied.detect) return false;
        if (b.body && !bodyEntry(*b.body)->applied.detect) return false;
        if (!a.trigger && !b.trigger && !dynamic(a) && !dynamic(b)) return false;
        for (uint32_t bits = a.layerBits; bits; bits &= bits - 1) {
            int layer = __builtin_ctz(bits);
            if (owner.collisionMasks_[layer] & b.layerBits) return true;
        }
        return false;
    }

    static Entry* bodyEntry(const Rigidbody& b) { return static_cast<Entry*>(b.record_); }
    static ColliderRec* recOf(const Collider& c) { return static_cast<ColliderRec*>(c.record_); }

    ColliderRec* childRec(const btCollisionObject* o, int index) const {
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

    // Shapes.
    void buildShape(ColliderRec& r) {
        if (r.shape) bury(std::move(r.shape));
        if (r.triangles) bury(std::move(r.triangles));
        Collider& c = *r.collider;
        Vec3 s = r.scale;
        r.offset = c.center * s;
        switch (c.kind()) {
        case ColliderKind::Box: {
            Vec3 half = glm::max(glm::abs(static_cast<BoxCollider&>(c).size * s) * 0.5f, Vec3(1e-4f));
            r.shape = std::make_unique<btBoxShape>(toBt(half));
            break;
        }
        case ColliderKind::Sphere:
            r.shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, static_cast<SphereCollider&>(c).worldRadius(s)));
            break;
        case ColliderKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            float radius, half;
            cap.worldDimensions(s, radius, half);
            radius = std::max(radius, 1e-4f);
            if (cap.axis() == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, half * 2);
            else if (cap.axis() == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, half * 2);
            else
                r.shape = std::make_unique<btCapsuleShape>(radius, half * 2);
            break;
        }
        case ColliderKind::Mesh: {
            auto& mc = static_cast<MeshCollider&>(c);
            r.offset = Vec3(0);
            const Mesh* mesh = mc.sharedMesh.get();
            if (!mesh || mesh->vertices().empty()) {
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            bool onBody = r.attached && !r.trigger;
            if (onBody && !mc.convex)
                logWarning(cat("MeshCollider on '", c.gameObject().name(),
                               "' moves with a rigid body and is treated as convex"));
            const std::vector<Vec3> placed = mesh->placedVertices();
            if (mc.convex || onBody) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : placed)
                    hull->addPoint(toBt(v * s), false);
                hull->recalcLocalAabb();
                r.shape = std::move(hull);
                break;
            }
            auto store = std::make_unique<TriangleStore>();
            for (const Vec3& v : placed)
                store->vertices.push_back(toBt(v * s));
            for (uint32_t i : mesh->triangles())
                store->indices.push_back(int(std::min<size_t>(i, mesh->vertices().size() - 1)));
            int count = int(store->indices.size() / 3);
            if (count == 0) {
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            store->array = std::make_unique<btTriangleIndexVertexArray>(
                count, store->indices.data(), int(3 * sizeof(int)), int(store->vertices.size()),
                &store->vertices[0].m_floats[0], int(sizeof(btVector3)));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(store->array.get(), true);
            r.triangles = std::move(store);
            break;
        }
        }
    }

    btTransform colliderWorld(const ColliderRec& r) const {
        const Transform& t = r.collider->transform();
        Quat q = t.rotation();
        return toBt(t.position() + q * r.offset, q);
    }

    btTransform childLocal(const Entry& e, const ColliderRec& r) const {
        const Transform& bt = e.body->transform();
        btTransform body = toBt(bt.position(), bt.rotation());
        return body.inverse() * colliderWorld(r);
    }

    void applySurface(btCollisionObject& o, const Collider& c) {
        // Without a material a collider keeps Bullet's own friction and restitution.
        static const btCollisionObject bulletDefaults;
        auto m = c.surface();
        o.setFriction(m ? m->dynamicFriction : bulletDefaults.getFriction());
        o.setRestitution(m ? m->bounciness : bulletDefaults.getRestitution());
    }

    // Placement of a collider: a child of its body's compound, or its own object.
    void place(ColliderRec& r) {
        Collider& c = *r.collider;
        if (!r.trigger && r.attached) {
            Entry* e = bodyEntry(*r.attached);
            auto it = std::lower_bound(e->children.begin(), e->children.end(), &r,
                                       [](ColliderRec* a, ColliderRec* b) { return a->seq < b->seq; });
            e->children.insert(it, &r);
            e->rebuild = true;
            r.entry = e;
        } else {
            auto e = std::make_unique<Entry>();
            e->kind = r.attached ? Entry::Kind::Trigger : Entry::Kind::Static;
            e->owner = &r;
            e->body = r.attached;
            e->trigger = r.trigger;
            e->layerBits = layers::bit(r.layer);
            e->object = std::make_unique<btCollisionObject>();
            e->object->setCollisionShape(r.shape.get());
            e->object->setUserPointer(e.get());
            int flags =
                r.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            e->object->setCollisionFlags(flags);
            e->object->setWorldTransform(colliderWorld(r));
            applySurface(*e->object, c);
            world.addCollisionObject(e->object.get(), -1, -1);
            // Triggers stay awake so that they notice sleeping bodies too; solid static
            // colliders sleep (a pile at rest costs nothing) until code first moves them.
            bool awake = r.attached || r.trigger;
            e->object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            e->inWorld = true;
            r.version = c.transform().version();
            r.entry = e.get();
            r.child = 0;
            r.own = std::move(e);
        }
        r.placed = true;
    }

    void unplace(ColliderRec& r) {
        if (!r.placed) return;
        if (r.own) {
            if (r.own->inWorld) world.removeCollisionObject(r.own->object.get());
            r.own.reset();
        } else if (r.entry) {
            auto& ch = r.entry->children;
            ch.erase(std::remove(ch.begin(), ch.end(), &r), ch.end());
            r.entry->rebuild = true;
        }
        r.entry = nullptr;
        r.child = -1;
        r.placed = false;
    }

    Rigidbody* findBody(const Collider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (auto& comp : t->gameObject().components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->record_) return b;
        return nullptr;
    }

    void applySettings(Entry& e) {
        Rigidbody& b = *e.body;
        btRigidBody& rb = *e.rb;
        BodySettings s{std::max(b.mass, 1e-7f), b.useGravity, b.isKinematic, b.detectCollisions,
                       b.freezeRotation};
        if (s == e.applied && !e.rebuild) return;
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

    void rebuildBody(Entry& e) {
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

    void syncBodyPose(Entry& e) {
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
        if ((moved || reshaped) && e.inWorld) world.updateSingleAabb(e.rb);
    }

    void applyForces(Entry& e, float dt) {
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

    // Joints.
    void buildJoint(JointRec& j) {
        Joint& joint = *j.joint;
        Rigidbody* own = joint.gameObject().getComponent<Rigidbody>();
        if (!own || !own->record_) return;
        Entry* a = bodyEntry(*own);
        if (!a->inWorld) return;
        Entry* b = nullptr;
        if (Rigidbody* other = joint.connectedBody.get()) {
            if (!other->record_) return;
            b = bodyEntry(*other);
            if (!b->inWorld) return;
        }
        const Transform& ta = own->transform();
        Quat ra = ta.rotation();
        btTransform worldA = toBt(ta.position(), ra);
        Vec3 scaleA = ta.lossyScale();

        Quat frameRot;
        bool hinge = dynamic_cast<HingeJoint*>(&joint) != nullptr;
        Vec3 secondary = math::Up;
        if (auto* cj = dynamic_cast<ConfigurableJoint*>(&joint)) secondary = cj->secondaryAxis;
        if (auto* ch = dynamic_cast<CharacterJoint*>(&joint)) secondary = ch->swingAxis;
        Quat basis = jointFrame(joint.axis, secondary);
        auto* cfg = dynamic_cast<ConfigurableJoint*>(&joint);
        if (cfg && cfg->configuredInWorldSpace) basis = glm::inverse(ra) * basis;
        if (hinge) {
            // Bullet turns a hinge about its frame's z axis.
            frameRot = basis * math::angleAxis(-90, math::Up);
        } else {
            frameRot = basis;
        }
        btTransform frameA = toBt(joint.anchor * scaleA, frameRot);
        btTransform worldFrame = worldA * frameA;
        btTransform frameB;
        btRigidBody* rbB = &btTypedConstraint::getFixedBody();
        if (b) {
            const Transform& tb = b->body->transform();
            btTransform worldB = toBt(tb.position(), tb.rotation());
            frameB = worldB.inverse() * worldFrame;
            if (joint.autoConfigureConnectedAnchor)
                joint.connectedAnchor = fromBt(frameB.getOrigin()) / tb.lossyScale();
            else
                frameB.setOrigin(toBt(joint.connectedAnchor * tb.lossyScale()));
            rbB = b->rb;
        } else {
            frameB = worldFrame;
            if (joint.autoConfigureConnectedAnchor)
                joint.connectedAnchor = fromBt(frameB.getOrigin());
            else
                frameB.setOrigin(toBt(joint.connectedAnchor));
        }

        std::unique_ptr<btTypedConstraint> c;
        if (hinge) {
            auto* hj = static_cast<HingeJoint*>(&joint);
            auto h = std::make_unique<btHingeConstraint>(*a->rb, *rbB, frameA, frameB, false);
            if (hj->useLimits) h->setLimit(hj->limits.min * math::Deg2Rad, hj->limits.max * math::Deg2Rad);
            c = std::move(h);
        } else if (dynamic_cast<FixedJoint*>(&joint)) {
            c = std::make_unique<btFixedConstraint>(*a->rb, *rbB, frameA, frameB);
        } else {
            auto d = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *rbB, frameA, frameB, RO_XYZ);
            if (auto* ch = dynamic_cast<CharacterJoint*>(&joint)) {
                d->setLinearLowerLimit(btVector3(0, 0, 0));
                d->setLinearUpperLimit(btVector3(0, 0, 0));
                d->setAngularLowerLimit(
                    btVector3(ch->lowTwistLimit.limit, -ch->swing1Limit.limit, -ch->swing2Limit.limit) *
                    math::Deg2Rad);
                d->setAngularUpperLimit(
                    btVector3(ch->highTwistLimit.limit, ch->swing1Limit.limit, ch->swing2Limit.limit) *
                    math::Deg2Rad);
            } else if (cfg) {
                auto range = [](ConfigurableJointMotion m, float lo, float hi, float& outLo, float& outHi) {
                    if (m == ConfigurableJointMotion::Locked)
                        outLo = outHi = 0;
                    else if (m == ConfigurableJointMotion::Limited)
                        outLo = lo, outHi = hi;
                    else
                        outLo = 1, outHi = -1; // free
                };
                float lo[6], hi[6];
                float l = cfg->linearLimit.limit;
                range(cfg->xMotion, -l, l, lo[0], hi[0]);
                range(cfg->yMotion, -l, l, lo[1], hi[1]);
                range(cfg->zMotion, -l, l, lo[2], hi[2]);
                float r = math::Deg2Rad;
                range(cfg->angularXMotion, cfg->lowAngularXLimit.limit * r, cfg->highAngularXLimit.limit * r,
                      lo[3], hi[3]);
                range(cfg->angularYMotion, -cfg->angularYLimit.limit * r, cfg->angularYLimit.limit * r, lo[4],
                      hi[4]);
                range(cfg->angularZMotion, -cfg->angularZLimit.limit * r, cfg->angularZLimit.limit * r, lo[5],
                      hi[5]);
                d->setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
                d->setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
                d->setAngularLowerLimit(btVector3(lo[3], lo[4], lo[5]));
                d->setAngularUpperLimit(btVector3(hi[3], hi[4], hi[5]));
            }
            c = std::move(d);
        }
        c->setJointFeedback(&j.feedback);
        c->enableFeedback(true);
        world.addConstraint(c.get(), !joint.enableCollision);
        j.constraint = std::move(c);
        j.a = a;
        j.b = b;
        updateJoint(j, 0);
    }

    void updateJoint(JointRec& j, float dt) {
        Joint& joint = *j.joint;
        if (auto* hj = dynamic_cast<HingeJoint*>(&joint)) {
            auto* h = static_cast<btHingeConstraint*>(j.constraint.get());
            if (hj->useMotor && dt > 0)
                h->enableAngularMotor(true, hj->motor.targetVelocity * math::Deg2Rad, hj->motor.force * dt);
            else
                h->enableMotor(false);
            return;
        }
        auto* cfg = dynamic_cast<ConfigurableJoint*>(&joint);
        if (!cfg) return;
        auto* d = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
        // The drive turns the body towards the inverse of the target, expressed in joint space.
        btQuaternion target = toBt(glm::inverse(cfg->targetRotation));
        btMatrix3x3 m(target);
        btVector3 angles;
        m.getEulerZYX(angles[2], angles[1], angles[0]);
        bool slerp = cfg->rotationDriveMode == RotationDriveMode::Slerp;
        for (int i = 0; i < 3; ++i) {
            const JointDrive& drive =
                slerp ? cfg->slerpDrive : (i == 0 ? cfg->angularXDrive : cfg->angularYZDrive);
            bool on = drive.positionSpring > 0 || drive.positionDamper > 0;
            d->enableSpring(3 + i, on);
            if (!on) continue;
            d->setStiffness(3 + i, drive.positionSpring);
            d->setDamping(3 + i, drive.positionDamper);
            d->setEquilibriumPoint(3 + i, angles[i]);
        }
    }

    void dropJoint(JointRec& j) {
        if (j.constraint) world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.a = j.b = nullptr;
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine) {
    for (auto& m : collisionMasks_)
        m = layers::All;
    impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not call back into it.
    for (auto& r : impl_->recs)
        if (r->collider) r->collider->world_ = nullptr, r->collider->record_ = nullptr;
    for (auto& b : impl_->bodies)
        if (b->body) b->body->world_ = nullptr, b->body->record_ = nullptr;
    for (auto& j : impl_->joints)
        if (j->joint) j->joint->world_ = nullptr, j->joint->record_ = nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return impl_->world;
}

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
    for (auto& e : impl_->bodies)
        if (e->applied.gravity && !e->applied.kinematic) {
            e->rb->setGravity(toBt(g));
            e->rb->activate(true);
        }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= layers::Count || b < 0 || b >= layers::Count) {
        logWarning(cat("ignoreLayerCollision: layers must be 0 to 31 (got ", a, " and ", b, ")"));
        return;
    }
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
    if (a < 0 || a >= layers::Count || b < 0 || b >= layers::Count) return false;
    return !(collisionMasks_[a] & layers::bit(b));
}

uint32_t PhysicsWorld::collisionMask(int layer) const {
    return layer >= 0 && layer < layers::Count ? collisionMasks_[layer] : 0;
}

// Registration.
void PhysicsWorld::addCollider(Collider& c) {
    if (c.record_) return;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->seq = impl_->nextSeq++;
    c.record_ = r.get();
    c.world_ = this;
    impl_->recs.push_back(std::move(r));
    structureDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    auto* r = Impl::recOf(c);
    if (!r) return;
    Impl& I = *impl_;
    ++I.listenEpoch;
    // End every touch of this collider, both sides hearing the exit.
    std::vector<PairState*> ended(r->touching.begin(), r->touching.end());
    std::sort(ended.begin(), ended.end(),
              [](const PairState* a, const PairState* b) { return a->key < b->key; });
    for (PairState* p : ended)
        I.dropPair(p);
    I.unplace(*r);
    r->removed = true;
    c.record_ = nullptr;
    auto it = std::find_if(I.recs.begin(), I.recs.end(), [&](auto& p) { return p.get() == r; });
    if (it != I.recs.end()) {
        I.bury(std::move(*it));
        I.recs.erase(it);
    }
    structureDirty_ = true;
    for (PairState* pair : ended) {
        PairState& p = *pair;
        if (!p.entered) continue;
        for (ColliderRec* side : {p.lo, p.hi})
            if (side->attached && side->attached->record_) {
                Entry* e = Impl::bodyEntry(*side->attached);
                if (e->rb && e->inWorld) e->rb->activate(true);
            }
        deliverExit(p);
    }
    r->collider = nullptr;
}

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
    auto* e = Impl::bodyEntry(b);
    if (!e) return;
    Impl& I = *impl_;
    for (auto& j : I.joints)
        if (j->a == e || j->b == e) I.dropJoint(*j);
    // Keep what the body was doing, for when it comes back.
    b.velocity_ = fromBt(e->rb->getLinearVelocity());
    b.angularVelocity_ = fromBt(e->rb->getAngularVelocity());
    if (e->inWorld) I.world.removeRigidBody(e->rb);
    for (ColliderRec* r : e->children) {
        r->entry = nullptr;
        r->placed = false;
        r->child = -1;
    }
    // Its colliders (children and riding triggers) are placed again at the next sync.
    for (auto& r : I.recs) {
        if (r->own && r->own->body == &b) I.unplace(*r);
        if (r->attached == &b) r->attached = nullptr;
    }
    b.record_ = nullptr;
    auto it = std::find_if(I.bodies.begin(), I.bodies.end(), [&](auto& p) { return p.get() == e; });
    if (it != I.bodies.end()) {
        if ((*it)->compound) I.bury(std::move((*it)->compound));
        I.bodies.erase(it);
    }
    structureDirty_ = true;
}

void PhysicsWorld::addJoint(Joint& j) {
    if (j.record_) return;
    auto r = std::make_unique<JointRec>();
    r->joint = &j;
    j.record_ = r.get();
    j.world_ = this;
    impl_->joints.push_back(std::move(r));
}

void PhysicsWorld::removeJoint(Joint& j) {
    auto* r = static_cast<JointRec*>(j.record_);
    if (!r) return;
    impl_->dropJoint(*r);
    j.record_ = nullptr;
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

bool PhysicsWorld::bodyVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const {
    auto* e = Impl::bodyEntry(b);
    if (!e) return false;
    v = fromBt(e->rb->getLinearVelocity());
    w = fromBt(e->rb->getAngularVelocity());
    return true;
}

void PhysicsWorld::setBodyVelocity(Rigidbody& b, const Vec3* v, const Vec3* w) {
    auto* e = Impl::bodyEntry(b);
    if (!e) return;
    if (b.isKinematic) {
        // A kinematic body moves only as its transform does.
        b.velocityPending_ = b.angularPending_ = false;
        return;
    }
    if (e->applied.kinematic) return; // becomes dynamic at the next sync, which applies it
    if (v) e->rb->setLinearVelocity(toBt(*v)), b.velocityPending_ = false;
    if (w) e->rb->setAngularVelocity(toBt(*w)), b.angularPending_ = false;
    if ((v && *v != Vec3(0)) || (w && *w != Vec3(0))) e->rb->activate(true);
}

bool PhysicsWorld::bodySleeping(const Rigidbody& b) const {
    auto* e = Impl::bodyEntry(b);
    if (!e) return false;
    if (b.sleepRequested_) return true;
    return e->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wakeBody(Rigidbody& b) {
    auto* e = Impl::bodyEntry(b);
    if (e && e->inWorld && !e->applied.kinematic) e->rb->activate(true);
}

float PhysicsWorld::hingeAngle(const Joint& j) const {
    auto* r = static_cast<JointRec*>(j.record_);
    if (!r || !r->constraint) return 0;
    auto* h = dynamic_cast<btHingeConstraint*>(r->constraint.get());
    return h ? h->getHingeAngle() * math::Rad2Deg : 0.0f;
}

// The step.
void PhysicsWorld::syncTransforms() {
    Impl& I = *impl_;
    // Colliders: placement, shape and layer.
    for (auto& rp : I.recs) {
        ColliderRec& r = *rp;
        Collider& c = *r.collider;
        Rigidbody* att = (structureDirty_ || !r.placed) ? I.findBody(c) : r.attached;
        ColliderShapeKey key = c.shapeKey();
        Vec3 scale = glm::abs(c.transform().lossyScale());
        bool trigger = c.isTrigger;
        int layer = c.gameObject().layer();
        bool shapeChanged = !r.shape || !(key == r.key) || scale != r.scale ||
                            (att != r.attached && c.kind() == ColliderKind::Mesh);
        if (!shapeChanged && r.placed && att == r.attached && trigger == r.trigger && layer == r.layer) {
            const PhysicMaterial* surface = c.surface().get();
            if (surface != r.surface && r.entry) {
                r.surface = surface;
                if (r.own)
                    I.applySurface(*r.own->object, c);
                else if (!r.entry->children.empty() && r.entry->children[0] == &r)
                    I.applySurface(*r.entry->rb, c);
            }
            continue;
        }
        r.surface = c.surface().get();
        I.unplace(r);
        r.key = key;
        r.scale = scale;
        r.trigger = trigger;
        r.layer = layer;
        r.attached = att;
        if (shapeChanged) I.buildShape(r);
        I.place(r);
    }
    if (I.matrixChanged) {
        // Pairs are filtered when they form: let every object form them again.
        I.matrixChanged = false;
        for (auto& e : I.bodies)
            e->rebuild = true;
        for (auto& r : I.recs)
            if (r->own && r->own->inWorld) {
                I.world.removeCollisionObject(r->own->object.get());
                I.world.addCollisionObject(r->own->object.get(), -1, -1);
            }
    }
    for (auto& e : I.bodies) {
        if (e->rebuild)
            I.rebuildBody(*e);
        else
            I.applySettings(*e);
        I.syncBodyPose(*e);
    }
    for (auto& rp : I.recs) {
        ColliderRec& r = *rp;
        if (!r.own) continue;
        uint64_t v = r.collider->transform().version();
        if (v == r.version) continue;
        r.version = v;
        r.own->object->setWorldTransform(I.colliderWorld(r));
        if (r.own->object->getActivationState() != DISABLE_DEACTIVATION)
            r.own->object->forceActivationState(DISABLE_DEACTIVATION);
        I.world.updateSingleAabb(r.own->object.get());
    }
    for (auto& j : I.joints)
        if (!j->constraint && !j->joint->broken_) I.buildJoint(*j);
    structureDirty_ = false;
    syncedChanges_ = Transform::changeCount();
    ++I.syncs;
}

void PhysicsWorld::syncIfNeeded() {
    if (structureDirty_ || Transform::changeCount() != syncedChanges_) syncTransforms();
}

void PhysicsWorld::fixedStep(Engine&, float dt) {
    if (autoSimulation_) simulate(dt);
}

void PhysicsWorld::simulate(float dt) {
    if (dt <= 0) return;
    Impl& I = *impl_;
    syncTransforms();
    for (auto& e : I.bodies)
        if (e->inWorld) I.applyForces(*e, dt);
    for (auto& j : I.joints)
        if (j->constraint) I.updateJoint(*j, dt);
    for (auto& e : I.bodies) {
        e->stepStartVelocity = fromBt(e->rb->getLinearVelocity());
        e->awakeAtStep = e->inWorld && e->rb->isActive();
    }

    auto bulletStart = std::chrono::steady_clock::now();
    // Exactly one step of dt: the engine's loop owns the fixed step, so Bullet
    // neither subdivides it nor interpolates.
    I.world.stepSimulation(dt, 0, dt);
    bulletSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - bulletStart).count();
    ++stepCount_;

    // Simulated poses back to the transforms.
    for (auto& ep : I.bodies) {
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

    // Only the simulation moved transforms since the sync: queries need not sync again.
    syncedChanges_ = Transform::changeCount();
    if (debugRecord_) recordContacts();
    breakJoints(dt);
    dispatchContacts();
    I.freeGraves();
}

void PhysicsWorld::breakJoints(float) {
    Impl& I = *impl_;
    std::vector<Ref<Joint>> broken;
    for (auto& j : I.joints) {
        if (!j->constraint) continue;
        Joint& joint = *j->joint;
        joint.currentForce_ = fromBt(j->feedback.m_appliedForceBodyA);
        joint.currentTorque_ = fromBt(j->feedback.m_appliedTorqueBodyA);
        if (glm::length(joint.currentForce_) > joint.breakForce ||
            glm::length(joint.currentTorque_) > joint.breakTorque)
            broken.push_back(Ref<Joint>(joint));
    }
    for (auto& ref : broken) {
        Joint* joint = ref.get();
        if (!joint) continue;
        auto* rec = static_cast<JointRec*>(joint->record_);
        if (rec) I.dropJoint(*rec);
        joint->broken_ = true;
        if (rec && rec->a && rec->a->rb) rec->a->rb->activate(true);
        float limit = joint->breakForce;
        Scene& scene = joint->scene();
        GameObject& go = joint->gameObject();
        scene.dispatch(go, Hook::JointBreak, [&](Component& c) { c.onJointBreak(limit); });
        if (ref) {
            removeJoint(*ref);
            scene.destroy(*ref);
        }
    }
}

void PhysicsWorld::recordContacts() {
    Impl& I = *impl_;
    auto& out = debugRecord_->contacts;
    out.clear();
    int count = I.dispatcher.getNumManifolds();
    for (int i = 0; i < count && out.size() < PhysicsDebugRecord::limit; ++i) {
        btPersistentManifold* m = I.dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts() && out.size() < PhysicsDebugRecord::limit; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > contactOffset) continue;
            Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            out.push_back({point, fromBt(pt.m_normalWorldOnB)});
        }
    }
}

void PhysicsWorld::recordCast(const Vec3& origin, const Vec3& direction, float length, float radius,
                              std::span<const RaycastHit> hits) {
    PhysicsDebugRecord& r = *debugRecord_;
    uint64_t frame = engine_->time().frameCount;
    if (r.castFrame != frame) {
        r.casts.clear();
        r.castFrame = frame;
    }
    if (r.casts.size() >= PhysicsDebugRecord::limit) return;
    PhysicsDebugRecord::Cast c{origin, direction, length, radius, false};
    for (const RaycastHit& h : hits)
        if (!c.hit || h.distance < c.length) {
            c.length = h.distance;
            c.hit = true;
        }
    r.casts.push_back(c);
}

void PhysicsWorld::dispatchContacts() {
    Impl& I = *impl_;
    const uint64_t step = ++I.stepId;
    ++I.listenEpoch;
    I.events.clear();
    I.exits.clear();
    I.deadPairs.clear();
    const int count = I.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *I.dispatcher.getManifoldByIndexInternal(i);
        // Bullet leaves the points between two resting objects as they were;
        // their pairs carry over below without reading them again.
        if (!I.awakeAtStep(m.getBody0()) && !I.awakeAtStep(m.getBody1())) continue;
        I.collectPoints(m, step);
    }
    for (auto& p : I.pairs) {
        PairState& pair = *p;
        if (pair.seen == step) continue;
        if (pair.seen + 1 == step && I.resting(pair)) {
            if (!pair.trigger && !pair.pointsRead && I.heard(pair)) I.collectPointsAgain(pair, step);
            if (pair.seen != step) {
                pair.seen = step;
                I.events.push_back(&pair);
            }
            continue;
        }
        I.exits.push_back(&pair);
    }
    // A touch between colliders whose objects have no contact hooks at all is
    // heard by nobody: it enters or ends quietly, and only the rest are
    // ordered and delivered.
    auto quiet = [&](PairState* p) { return !p->trigger && !I.heard(*p); };
    std::erase_if(I.events, [&](PairState* p) {
        if (!quiet(p)) return false;
        p->entered = true;
        return true;
    });
    std::erase_if(I.exits, [&](PairState* p) {
        if (!quiet(p)) return false;
        I.dropPair(p);
        return true;
    });
    auto byKey = [](const PairState* a, const PairState* b) { return a->key < b->key; };
    std::sort(I.events.begin(), I.events.end(), byKey);
    std::sort(I.exits.begin(), I.exits.end(), byKey);

    for (PairState* p : I.events) {
        if (p->dead) continue; // a listener ended it
        bool enter = !p->entered;
        p->entered = true;
        if (p->trigger) {
            if (enter) deliverTrigger(*p, true);
        } else {
            deliverCollision(*p, enter ? Hook::CollisionEnter : Hook::CollisionStay);
        }
    }
    for (PairState* p : I.exits) {
        if (p->dead) continue;
        I.dropPair(p);
        if (p->entered) deliverExit(*p);
    }
}

namespace {
// The objects that hear about a collider's touches: its own, and its body's.
template <class F> void forReceivers(ColliderRec& r, F&& f) {
    if (!r.collider) return;
    GameObject& own = r.collider->gameObject();
    Ref<GameObject> bodyObject;
    if (r.attached && &r.attached->gameObject() != &own)
        bodyObject = Ref<GameObject>(r.attached->gameObject());
    f(own);
    if (GameObject* b = bodyObject.get()) f(*b);
}
} // namespace

void PhysicsWorld::fillCollision(Collision& out, const PairState& ps, bool forLo) {
    ColliderRec* self = forLo ? ps.lo : ps.hi;
    ColliderRec* other = forLo ? ps.hi : ps.lo;
    out.collider = Ref<Collider>(other->collider);
    out.thisCollider = Ref<Collider>(self->collider);
    out.rigidbody = Ref<Rigidbody>(other->attached);
    Vec3 vs(0), vo(0);
    // The velocities the two sides came in with, before the step resolved the touch.
    if (self->attached && self->attached->record_) vs = Impl::bodyEntry(*self->attached)->stepStartVelocity;
    if (other->attached && other->attached->record_)
        vo = Impl::bodyEntry(*other->attached)->stepStartVelocity;
    out.relativeVelocity = vo - vs;
    out.impulse = Vec3(0);
    out.contacts.clear();
    for (const PairContact& c : ps.contacts) {
        Vec3 n = forLo ? c.normal : -c.normal;
        out.contacts.push_back({c.point, n, c.separation, out.thisCollider, out.collider});
        out.impulse += n * c.impulse;
    }
}

void PhysicsWorld::deliverCollision(const PairState& psRef, Hook hook) {
    Impl& I = *impl_;
    // Copy what is needed: listeners may end this pair while it is delivered.
    ColliderRec* lo = psRef.lo;
    ColliderRec* hi = psRef.hi;
    if (!((I.listensOf(*lo) | I.listensOf(*hi)) & hookBit(hook))) return;
    if (I.scratch.size() < size_t(2 * (I.depth + 1))) I.scratch.resize(size_t(2 * (I.depth + 1)));
    Collision& forLo = I.scratch[size_t(2 * I.depth)];
    Collision& forHi = I.scratch[size_t(2 * I.depth + 1)];
    struct Level {
        int& d;
        ~Level() { --d; }
    } level{++I.depth};
    fillCollision(forLo, psRef, true);
    fillCollision(forHi, psRef, false);
    auto send = [hook](GameObject& g, const Collision& col) {
        g.scene().dispatch(g, hook, [&](Component& c) {
            if (hook == Hook::CollisionEnter)
                c.onCollisionEnter(col);
            else if (hook == Hook::CollisionStay)
                c.onCollisionStay(col);
            else
                c.onCollisionExit(col);
        });
    };
    forReceivers(*lo, [&](GameObject& g) { send(g, forLo); });
    // The far side still exists only if its collider is still registered.
    if (hook != Hook::CollisionExit && psRef.dead) return;
    if (!hi->collider) return;
    forReceivers(*hi, [&](GameObject& g) { send(g, forHi); });
}

void PhysicsWorld::deliverTrigger(const PairState& ps, bool enter) {
    ColliderRec* lo = ps.lo;
    ColliderRec* hi = ps.hi;
    Ref<Collider> loC(lo->collider), hiC(hi->collider);
    Hook hook = enter ? Hook::TriggerEnter : Hook::TriggerExit;
    auto send = [&](ColliderRec& r, Ref<Collider> other) {
        forReceivers(r, [&](GameObject& g) {
            Collider* o = other.get();
            if (!o) return;
            g.scene().dispatch(g, hook, [&](Component& c) {
                if (enter)
                    c.onTriggerEnter(*o);
                else
                    c.onTriggerExit(*o);
            });
        });
    };
    send(*lo, hiC);
    if (enter && ps.dead) return;
    if (!loC || !hiC) return;
    send(*hi, loC);
}

void PhysicsWorld::deliverExit(const PairState& ps) {
    if (ps.trigger)
        deliverTrigger(ps, false);
    else
        deliverCollision(ps, Hook::CollisionExit);
}

// Queries.
namespace {

struct QueryFilter {
    uint32_t mask;
    bool triggers;
    bool accepts(const ColliderRec* r) const {
        return r && (mask & layers::bit(r->layer)) && (triggers || !r->trigger);
    }
    bool acceptsEntry(const btCollisionObject* o) const {
        auto* e = static_cast<const Entry*>(o->getUserPointer());
        return e && (e->layerBits & mask);
    }
};

struct RayCollector : btCollisionWorld::RayResultCallback {
    PhysicsWorld::Impl* impl;
    QueryFilter filter;
    bool all = false;
    float length = 0;
    btVector3 from, to;
    std::vector<RaycastHit> hits;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptsEntry(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld::Impl* impl;
    QueryFilter filter;
    bool all = false;
    float length = 0;
    std::vector<RaycastHit> hits;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.acceptsEntry(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;
};

} // namespace

ColliderRec* queryRec(PhysicsWorld::Impl* impl, const btCollisionObject* o,
                      const btCollisionWorld::LocalShapeInfo* info) {
    auto* e = static_cast<const Entry*>(o->getUserPointer());
    if (!e) return nullptr;
    int index = 0;
    if (e->kind == Entry::Kind::Body) index = info ? info->m_triangleIndex : 0;
    return impl->childRec(o, index);
}

btScalar RayCollector::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    ColliderRec* rec = queryRec(impl, r.m_collisionObject, r.m_localShapeInfo);
    if (!filter.accepts(rec) || r.m_hitFraction <= 0) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit hit;
    hit.collider = Ref<Collider>(rec->collider);
    hit.distance = r.m_hitFraction * length;
    hit.point = fromBt(from.lerp(to, r.m_hitFraction));
    hit.normal = math::normalizeSafe(fromBt(n));
    m_collisionObject = r.m_collisionObject;
    if (all) {
        hits.push_back(hit);
        return m_closestHitFraction;
    }
    if (!best || r.m_hitFraction < m_closestHitFraction) {
        best = hit;
        m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
}

btScalar SweepCollector::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
    ColliderRec* rec = queryRec(impl, r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!filter.accepts(rec) || r.m_hitFraction <= 0) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit hit;
    hit.collider = Ref<Collider>(rec->collider);
    hit.distance = r.m_hitFraction * length;
    hit.point = fromBt(r.m_hitPointLocal);
    hit.normal = math::normalizeSafe(fromBt(n));
    if (all) {
        auto same = std::find_if(hits.begin(), hits.end(),
                                 [&](const RaycastHit& h) { return h.collider == hit.collider; });
        if (same == hits.end())
            hits.push_back(hit);
        else if (hit.distance < same->distance)
            *same = hit;
        return m_closestHitFraction;
    }
    if (!best || r.m_hitFraction < m_closestHitFraction) {
        best = hit;
        m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
}

namespace {
bool rayParameters(const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
    float len = glm::length(direction);
    if (!(len > 1e-7f) || !(maxDistance > 0)) return false;
    dir = direction / len;
    length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    return true;
}
} // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return false;
    syncIfNeeded();
    RayCollector cb;
    cb.impl = impl_.get();
    cb.filter = {mask, triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers)};
    cb.length = length;
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * length);
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (debugRecord_) recordCast(origin, dir, length, 0, {&cb.best, cb.best ? 1u : 0u});
    if (!cb.best) return false;
    hit = cb.best;
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                           QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t mask, QueryTriggerInteraction triggers) {
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return {};
    syncIfNeeded();
    RayCollector cb;
    cb.impl = impl_.get();
    cb.filter = {mask, triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers)};
    cb.all = true;
    cb.length = length;
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * length);
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (debugRecord_) recordCast(origin, dir, length, 0, cb.hits);
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t mask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    auto all = sphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, uint32_t mask,
                                                    QueryTriggerInteraction triggers) {
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length) || !(radius > 0)) return {};
    syncIfNeeded();
    SweepCollector cb;
    cb.impl = impl_.get();
    cb.filter = {mask, triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers)};
    cb.all = true;
    cb.length = length;
    btSphereShape sphere(radius);
    btTransform from = toBt(origin, math::Identity), to = toBt(origin + dir * length, math::Identity);
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0);
    if (debugRecord_) recordCast(origin, dir, length, radius, cb.hits);
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, uint32_t mask,
                                                   QueryTriggerInteraction triggers) {
    syncIfNeeded();
    struct Collect : btCollisionWorld::ContactResultCallback {
        PhysicsWorld::Impl* impl;
        QueryFilter filter;
        std::vector<Collider*> out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.acceptsEntry(static_cast<btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            bool probeFirst = w0->getCollisionObject()->getUserPointer() == nullptr;
            const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            int index = probeFirst ? i1 : i0;
            auto* e = static_cast<const Entry*>(o->getUserPointer());
            ColliderRec* r = impl->childRec(o, e && e->kind == Entry::Kind::Body ? index : 0);
            if (filter.accepts(r) && cp.getDistance() <= 0 &&
                std::find(out.begin(), out.end(), r->collider) == out.end())
                out.push_back(r->collider);
            return 0;
        }
    } cb;
    cb.impl = impl_.get();
    cb.filter = {mask, triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers)};
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(toBt(center, math::Identity));
    impl_->world.contactTest(&probe, cb);
    return cb.out;
}

bool PhysicsWorld::raycastCollider(const Collider& c, const Vec3& origin, const Vec3& direction,
                                   RaycastHit& hit, float maxDistance) {
    hit = RaycastHit{};
    Vec3 dir;
    float length;
    if (!rayParameters(direction, maxDistance, dir, length)) return false;
    syncIfNeeded();
    ColliderRec* r = Impl::recOf(c);
    if (!r || !r->placed || !r->entry || !r->shape) return false;
    btTransform world;
    const btCollisionObject* object = r->entry->object.get();
    if (r->own) {
        world = r->collider ? impl_->colliderWorld(*r) : object->getWorldTransform();
    } else {
        world = impl_->colliderWorld(*r);
    }
    btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(object), r->shape.get(), world, cb);
    if (!cb.hasHit() || cb.m_closestHitFraction <= 0) return false;
    hit.collider = Ref<Collider>(const_cast<Collider*>(&c));
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = math::normalizeSafe(fromBt(cb.m_hitNormalWorld));
    return true;
}

PhysicsWorld* physicsWorldOf(const Engine& engine) {
    return engine.find<PhysicsWorld>();
}

PhysicsWorld& installPhysics(Engine& engine) {
    if (PhysicsWorld* w = engine.find<PhysicsWorld>()) return *w;
    return engine.addStage(std::make_unique<PhysicsWorld>(engine));
}

} // namespace peel
