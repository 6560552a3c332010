/*
 * Gives the sensor tests a shared fixture name and a log that listens to a sensor's begin and end
 * events. Each entry keeps the record and what the sensor's map and colliding flag said during the
 * event, so tests can check the order of bookkeeping and notification afterwards.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "kit/behaviours/object_collision_physics.h"
#include "support/harness.h"
#include "support/physics_test.h"

namespace peel::test {

using KitPhysicsTest = PhysicsTest;

// What a sensor's two events carried, in order.
struct SensorLog {
    struct Entry {
        bool begin;
        ObjectCollisionPhysics::CollisionRecord record;
        bool inMapDuring;
        bool collidingDuring;
    };
    std::vector<Entry> entries;
    // The listeners store the addresses of this log and the sensor, so both must outlive the
    // events.
    void attach(ObjectCollisionPhysics& s) {
        ObjectCollisionPhysics* sensor = &s;
        s.OnCollisionEnterEvent.addListener([this, sensor](ObjectCollisionPhysics::CollisionRecord r) {
            entries.push_back(
                {true, r, sensor->Collisions.find(r->OtherCollider.get()) == r, sensor->IsColliding()});
        });
        s.OnCollisionExitEvent.addListener([this, sensor](ObjectCollisionPhysics::CollisionRecord r) {
            // Searched by record instead of by key, because the collider may already be gone when
            // the end event comes.
            bool inMap = false;
            for (auto& [k, v] : sensor->Collisions)
                inMap = inMap || v == r;
            entries.push_back({false, r, inMap, sensor->IsColliding()});
        });
    }
    int begins() const {
        int n = 0;
        for (auto& e : entries)
            n += e.begin;
        return n;
    }
    int ends() const { return int(entries.size()) - begins(); }
};

} // namespace peel::test
