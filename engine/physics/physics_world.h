#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/math.h"
#include "engine/core/stage.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_debug_record.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"

class btDiscreteDynamicsWorld;

namespace peel {

class Collider;
struct Collision;
class Engine;
class Joint;
class Rigidbody;
class Scene;

// The rigid-body simulation (Bullet) as a stage of the frame. With automatic
// simulation on it advances one step per fixed step; otherwise code steps it
// with simulate(). Each step:
//   1. what code changed (components added or switched, fields, transforms,
//      forces) is brought into the simulation;
//   2. the simulation advances;
//   3. simulated poses go back to the transforms;
//   4. joints past their limits break (onJointBreak);
//   5. contact enter / stay / exit and trigger enter / exit are delivered to
//      the components of both objects (and of the body's object for child
//      colliders), in the order the colliders were registered.
class PhysicsWorld : public Stage {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    Engine& engine() const { return *engine_; }

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    bool autoSimulation() const { return autoSimulation_; }
    void setAutoSimulation(bool on) { autoSimulation_ = on; }
    // What queries do with triggers when asked to use the global setting.
    bool queriesHitTriggers = true;
    // How close two shapes must come to count as touching.
    float contactOffset = 0.01f;

    // Collision matrix over the 32 layers.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool getIgnoreLayerCollision(int layerA, int layerB) const;
    uint32_t collisionMask(int layer) const;

    // One step of `dt` seconds (the full sequence above).
    void simulate(float dt);
    // Brings pending changes into the simulation without stepping.
    void syncTransforms();
    uint64_t stepCount() const { return stepCount_; }
    // Overlapping pairs the broadphase keeps now, and the most it keeps at
    // once: a budget that grows with the objects in the world, past which
    // new pairs are refused (logged once), so that bodies heaped inside one
    // another cost memory in proportion to their number.
    int overlappingPairs() const;
    int pairBudget() const;
    // Seconds spent inside Bullet's own step so far (benchmarks set our work against it).
    double bulletSeconds() const { return bulletSeconds_; }
    // Bounding boxes are recomputed each step only for what moved, woke or
    // changed; on, every object's box is recomputed every step, as Bullet does
    // by itself. Both give the same simulation; the benchmark compares them.
    void setRefreshAllBounds(bool on);
    bool refreshAllBounds() const { return refreshAllBounds_; }

    // Queries. Directions need not be normalised; a zero direction hits nothing.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                 uint32_t layerMask = layers::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                 uint32_t layerMask = layers::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = Infinity,
                                       uint32_t layerMask = layers::DefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere of `radius` swept along the ray; colliders it overlaps at the
    // start are not reported.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = Infinity, uint32_t layerMask = layers::DefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit>
    sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance = Infinity,
                  uint32_t layerMask = layers::DefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping a sphere.
    std::vector<Collider*>
    overlapSphere(const Vec3& center, float radius, uint32_t layerMask = layers::All,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Stage.
    void fixedStep(Engine&, float dt) override;
    // A new scene gets a new Bullet world: its broadphase tree, pair cache,
    // solver and pools hold nothing of the scene before, and its colliders
    // are numbered from the start. Colliders, bodies and joints of objects
    // that survive the load are registered in the new world in their order.
    void sceneStarting(Engine&) override;

    // Called by the components.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void structureChanged() { structureDirty_ = true; }
    bool raycastCollider(const Collider& c, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                         float maxDistance);
    // Bodies: read back from the simulation when they live there.
    bool bodyVelocity(const Rigidbody& b, Vec3& v, Vec3& w) const;
    void setBodyVelocity(Rigidbody& b, const Vec3* v, const Vec3* w);
    bool bodySleeping(const Rigidbody& b) const;
    void wakeBody(Rigidbody& b);
    float hingeAngle(const Joint& j) const;

    // The Bullet world underneath (benchmarks compare against it).
    btDiscreteDynamicsWorld& bulletWorld();

    // Where the contacts of each step and the ray and sphere casts of each
    // frame are kept while a tool watches; null (the default) keeps nothing.
    void setDebugRecord(PhysicsDebugRecord* record) { debugRecord_ = record; }
    PhysicsDebugRecord* debugRecord() const { return debugRecord_; }

    // The state behind the world, shared by its files (physics_world_impl.h).
    struct Impl;

private:
    void syncIfNeeded();
    void recordCast(const Vec3& origin, const Vec3& direction, float length, float radius,
                    std::span<const RaycastHit> hits);

    Engine* engine_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0}; // Earth's, which the courses are tuned for (Bullet's own is -10)
    bool autoSimulation_ = true;
    bool refreshAllBounds_ = false;
    bool structureDirty_ = true;
    uint64_t stepCount_ = 0;
    uint64_t syncedChanges_ = 0;
    double bulletSeconds_ = 0;
    PhysicsDebugRecord* debugRecord_ = nullptr;
    uint32_t collisionMasks_[layers::Count];
};

// The world of the engine a component runs in, or null without physics.
PhysicsWorld* physicsWorldOf(const Engine& engine);

// Adds the physics stage to an engine (once) and returns it.
PhysicsWorld& installPhysics(Engine& engine);

} // namespace peel
