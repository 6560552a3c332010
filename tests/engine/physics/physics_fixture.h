/*
 * Gathers the includes for physics tests and supplies a component that turns physics callbacks
 * into entries of one list, in order of arrival. A test adds it to an object, steps the world and
 * then reads the list directly or through the counting and summarising helpers.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/harness.h"
#include "support/physics_test.h"

namespace peel::test {

// Records every physics hook it hears.
struct ContactLog : Component {
    struct Entry {
        std::string what;
        Ref<Collider> other;
        // Filled for enter, stay and exit; trigger and joint entries carry a default one.
        Collision collision;
    };
    std::vector<Entry> entries;
    void onCollisionEnter(const Collision& c) override { entries.push_back({"enter", c.collider, c}); }
    void onCollisionStay(const Collision& c) override { entries.push_back({"stay", c.collider, c}); }
    void onCollisionExit(const Collision& c) override { entries.push_back({"exit", c.collider, c}); }
    void onTriggerEnter(Collider& c) override { entries.push_back({"triggerEnter", Ref<Collider>(c), {}}); }
    void onTriggerExit(Collider& c) override { entries.push_back({"triggerExit", Ref<Collider>(c), {}}); }
    void onJointBreak(float f) override {
        entries.push_back({"jointBreak", {}, {}});
        breakForce = f;
    }
    float breakForce = 0;
    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : entries)
            n += e.what == what;
        return n;
    }
    // Leaves out stay, which repeats while a touch lasts, so a test can compare beginnings and
    // endings without depending on the number of steps.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& e : entries)
            if (e.what != "stay") out.push_back(e.what);
        return out;
    }
};

} // namespace peel::test
