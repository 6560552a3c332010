#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/harness.h"
#include "support/scene_test.h"

namespace peel::test {

// A headless engine with the physics stage, 50 fixed steps a second and one
// fixed step per frame.
class PhysicsTest : public SceneTest {
protected:
    PhysicsTest() : SceneTest(0.02f), world(installPhysics(h.engine())) { h.time().fixedDeltaTime = 0.02f; }

    GameObject& box(const std::string& name, const Vec3& position, const Vec3& size, bool body,
                    Transform* parent = nullptr) {
        GameObject& go = h.scene().createObject(name, parent);
        go.transform().setPosition(position);
        go.addComponent<BoxCollider>().size = size;
        if (body) go.addComponent<Rigidbody>();
        return go;
    }
    GameObject& ground() { return box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false); }

    PhysicsWorld& world;
};

} // namespace peel::test
