#pragma once
// The physics world's private state, shared by the files that make it up:
//   physics_world.cpp     the world, its layer matrix and its step;
//   physics_bodies.cpp    rigid bodies: their settings, poses and forces;
//   physics_shapes.cpp    colliders: their shapes and where they are placed;
//   physics_joints.cpp    joints: one constraint builder per joint type;
//   physics_contacts.cpp  touching pairs and the contact and trigger hooks;
//   physics_queries.cpp   ray and sphere casts and overlaps.
// Nothing outside engine/physics includes this.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/hook.h"
#include "engine/physics/bounds_world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"

namespace peel {

namespace physics_detail {

// A kinematic body's pose as code last set it; Bullet reads it at the start
// of a step and derives the body's velocity from the move.
struct PoseState : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct ColliderRec;
struct PairState;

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
    HookMask listens = 0;                     // hooks implemented on the objects that hear this collider
    const Collider* listenCollider = nullptr; // the collider and body listens was read for
    const Rigidbody* listenBody = nullptr;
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
    uint64_t visited = 0; // the latest step that looked at it
    std::vector<PairContact> contacts;
};

struct JointRec {
    Joint* joint = nullptr;
    // What drives it each step, found once when its constraint is built.
    enum class Drive { None, Hinge, Configurable } drive = Drive::None;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    Entry* a = nullptr;
    Entry* b = nullptr;
};

// Bullet's pools, sized for the worlds the game makes (physics_world.cpp).
btDefaultCollisionConstructionInfo poolSizes();

} // namespace physics_detail

struct PhysicsWorld::Impl {
    using Entry = physics_detail::Entry;
    using ColliderRec = physics_detail::ColliderRec;
    using PairState = physics_detail::PairState;
    using JointRec = physics_detail::JointRec;
    using TriangleStore = physics_detail::TriangleStore;

    explicit Impl(PhysicsWorld& w);
    ~Impl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{physics_detail::poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::BoundsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Lets Bullet pair two objects only when the layer matrix and the bodies'
    // settings allow it, and while the pair budget holds.
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    // Every overlapping pair costs Bullet a pair, an algorithm and a manifold
    // (about 1.5 KB), so bodies heaped at one point, each overlapping every
    // other, would take memory in the square of their number. The pairs kept
    // at once are capped at a budget that grows with the objects: a floor
    // that small worlds never reach, and more pairs per object than a dense
    // pile makes (the levels' worlds keep under six). Beyond it new pairs are
    // refused at the broadphase (those formed already stay), and that is
    // logged once for the world (each scene starts a fresh one).
    static constexpr int pairFloor = 4096;
    static constexpr int pairsPerObject = 16;
    int pairBudget() const { return pairFloor + pairsPerObject * world.getNumCollisionObjects(); }
    // False (logged the first time) once the pair cache holds the budget.
    bool pairFits();
    bool pairBudgetTold = false;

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
    std::vector<std::unique_ptr<PairState>> pairs;
    std::vector<std::unique_ptr<PairState>> deadPairs;
    uint32_t nextSeq = 1;
    uint64_t stepId = 0;
    uint64_t listenEpoch = 1;
    uint64_t listenChanges = ~uint64_t(0); // the components' changes when listenEpoch last moved
    bool matrixChanged = false;

    // What the pairs' walk after a step relies on. Most steps look only at the
    // touches of what was awake in the step and of the colliders in
    // `watched`; a touch between two resting colliders that nobody hears
    // carries over untouched. Every touch is looked at again after anything
    // that can end a touch without either side being awake: an object
    // placed, rebuilt, re-filtered or removed (structureChanged), or a
    // component joining or leaving (listenEpoch).
    uint64_t structureStamp = 1;
    uint64_t walkedStamp = 0;
    uint64_t walkedEpoch = 0;
    void structureChanged() { ++structureStamp; }
    std::vector<Entry*> awakeBodies;   // bodies awake when the latest step began
    std::vector<ColliderRec*> watched; // always awake (triggers, moved statics) or heard
    void watchColliders();

    // Scratch, kept between steps.
    std::vector<PairState*> events;
    std::vector<PairState*> exits;
    // Contact records handed to listeners, two per delivery level (a listener
    // may end other touches, which delivers again before it returns).
    std::deque<Collision> scratch;
    int depth = 0;

    // The world (physics_world.cpp).
    void bury(std::unique_ptr<ColliderRec> r);
    void bury(std::unique_ptr<btCollisionShape> shape);
    void bury(std::unique_ptr<btCompoundShape> shape);
    void bury(std::unique_ptr<TriangleStore> triangles);
    void freeGraves();
    bool moving(const Entry& e) const { return e.body != nullptr; }
    bool dynamic(const Entry& e) const { return e.kind == Entry::Kind::Body && !e.applied.kinematic; }
    bool pairAllowed(const Entry& a, const Entry& b) const;
    static Entry* bodyEntry(const Rigidbody& b) { return static_cast<Entry*>(b.record_); }
    static ColliderRec* recOf(const Collider& c) { return static_cast<ColliderRec*>(c.record_); }
    // The collider behind a Bullet object (and its child shape, for a body).
    ColliderRec* childRec(const btCollisionObject* o, int index) const;
    // After the layer matrix changed: every object forms its pairs again.
    void refilterIfMatrixChanged();

    // Bodies (physics_bodies.cpp).
    void applySettings(Entry& e);
    void rebuildBody(Entry& e);
    void syncBodyPose(Entry& e);
    void syncBodies();
    void applyForces(Entry& e, float dt);
    void applyPendingForces(float dt);
    void markStepStart();
    void writeBackPoses();

    // Shapes (physics_shapes.cpp).
    void buildShape(ColliderRec& r);
    btTransform colliderWorld(const ColliderRec& r) const;
    btTransform childLocal(const Entry& e, const ColliderRec& r) const;
    void applySurface(btCollisionObject& o, const Collider& c);
    void place(ColliderRec& r);
    void placeInBody(ColliderRec& r);
    void placeAlone(ColliderRec& r);
    void unplace(ColliderRec& r);
    Rigidbody* findBody(const Collider& c) const;
    void syncColliders(bool structureChanged);
    void syncColliderPoses();
    // A collider leaves for good (its touches already ended).
    void forget(ColliderRec& r);

    // Joints (physics_joints.cpp).
    void buildJoint(JointRec& j);
    void buildPendingJoints();
    void driveJoint(JointRec& j, float dt);
    void driveJoints(float dt);
    void dropJoint(JointRec& j);
    void dropJointsOf(const Entry& body);
    void breakJoints();

    // Contacts (physics_contacts.cpp).
    PairState* findPair(ColliderRec* lo, ColliderRec* hi) const;
    PairState* addPair(ColliderRec* lo, ColliderRec* hi);
    void dropPair(PairState* p);
    void freshListens();
    HookMask listensOf(ColliderRec& r);
    bool heard(PairState& p);
    void collectPoints(const btPersistentManifold& m, uint64_t step);
    void collectPointsAgain(PairState& p, uint64_t step);
    void dispatchContacts();
    // Ends every touch of a collider that leaves; endedTouchesHeard tells both sides.
    std::vector<PairState*> endTouches(ColliderRec& r);
    void endedTouchesHeard(const std::vector<PairState*>& ended);
    void fillCollision(Collision& out, const PairState& ps, bool forLo);
    void deliverCollision(const PairState& ps, Hook hook);
    void deliverTrigger(const PairState& ps, bool enter);
    void deliverExit(const PairState& ps);
    void recordContacts(PhysicsDebugRecord& record);
};

} // namespace peel
