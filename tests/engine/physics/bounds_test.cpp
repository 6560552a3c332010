// Bounding boxes kept only for what moved: whatever code moves, the next
// query finds it where it is, and the world steps exactly as it does with
// every box recomputed every step.
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "physics_fixture.h"

namespace peel::test {
namespace {

// A world of its own, so that cases and runs side by side do not meet.
struct Rig {
    Harness h{0.02f};
    PhysicsWorld& world;

    explicit Rig(bool refreshAll = false) : world(installPhysics(h.engine())) {
        h.time().fixedDeltaTime = 0.02f;
        world.setRefreshAllBounds(refreshAll);
    }
    GameObject& box(const std::string& name, const Vec3& position, const Vec3& size,
                    Transform* parent = nullptr) {
        GameObject& go = h.scene().createObject(name, parent);
        go.transform().setPosition(position);
        go.addComponent<BoxCollider>().size = size;
        return go;
    }
    GameObject* find(std::string_view path) { return h.scene().find(path); }
    Rigidbody& body(GameObject& go, bool kinematic) {
        auto& rb = go.addComponent<Rigidbody>();
        rb.isKinematic = kinematic;
        rb.useGravity = false;
        return rb;
    }
    // What a ray straight down at x finds, triggers included.
    GameObject* below(float x) {
        RaycastHit hit;
        if (!world.raycast({x, 10, 0}, {0, -1, 0}, hit, 20, layers::All, QueryTriggerInteraction::Collide))
            return nullptr;
        return &hit.collider->gameObject();
    }
    bool overlaps(float x, const GameObject& go) {
        for (Collider* c :
             world.overlapSphere({x, 0, 0}, 0.2f, layers::All, QueryTriggerInteraction::Collide))
            if (&c->gameObject() == &go) return true;
        return false;
    }
};

TEST(Bounds, WhatCodeMovesIsFoundWhereItIsByTheNextQuery) {
    // Each case makes something at x = 0 and, long after everything has come
    // to rest, moves it by a transform write so that it covers x = 5.
    struct Case {
        const char* name;
        std::function<GameObject&(Rig&)> make; // the collider the queries should find
        std::function<void(Rig&, GameObject&)> move;
        bool stillAtZero; // it still covers x = 0 after the move
    };
    auto moveTo5 = [](Rig&, GameObject& go) { go.transform().setPosition({5, 0, 0}); };
    const Case cases[] = {
        {"static collider",
         [](Rig& r) -> GameObject& {
             return r.box("Wall", {0, 0, 0}, Vec3(1));
         },
         moveTo5, false},
        {"kinematic body",
         [](Rig& r) -> GameObject& {
             GameObject& go = r.box("Lift", {0, 0, 0}, Vec3(1));
             r.body(go, true);
             return go;
         },
         moveTo5, false},
        {"trigger",
         [](Rig& r) -> GameObject& {
             GameObject& go = r.box("Gate", {0, 0, 0}, Vec3(1));
             go.getComponent<BoxCollider>()->isTrigger = true;
             return go;
         },
         moveTo5, false},
        {"trigger riding a kinematic body",
         [](Rig& r) -> GameObject& {
             GameObject& carrier = r.h.scene().createObject("Carrier");
             r.body(carrier, true);
             GameObject& go = r.box("Sensor", {0, 0, 0}, Vec3(1), &carrier.transform());
             go.getComponent<BoxCollider>()->isTrigger = true;
             return go;
         },
         [](Rig&, GameObject& go) {
             go.transform().parent()->setPosition({5, 0, 0});
         },
         false},
        {"asleep body teleported",
         [](Rig& r) -> GameObject& {
             GameObject& go = r.box("Crate", {0, 0, 0}, Vec3(1));
             r.body(go, false).sleep();
             return go;
         },
         moveTo5, false},
        {"collider moved within its body",
         [](Rig& r) -> GameObject& {
             GameObject& cart = r.h.scene().createObject("Cart");
             r.body(cart, false).sleep();
             r.box("Hub", {0, 0, 2}, Vec3(1), &cart.transform());
             return r.box("Part", {0, 0, 0}, Vec3(1), &cart.transform());
         },
         [](Rig&, GameObject& go) {
             go.transform().setLocalPosition({5, 0, 0});
         },
         false},
        {"re-parented collider",
         [](Rig& r) -> GameObject& {
             r.h.scene().createObject("There").transform().setPosition({5, 0, 0});
             GameObject& here = r.h.scene().createObject("Here");
             return r.box("Sign", {0, 0, 0}, Vec3(1), &here.transform());
         },
         [](Rig& r, GameObject& go) { go.transform().setParent(&r.find("There")->transform(), false); },
         false},
        {"scaled collider",
         [](Rig& r) -> GameObject& {
             return r.box("Beam", {0, 0, 0}, Vec3(1));
         },
         [](Rig&, GameObject& go) {
             go.transform().setLocalScale({12, 1, 1});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        GameObject& go = c.make(r);
        r.h.step(200); // long enough for everything to rest where it is
        ASSERT_EQ(r.below(0), &go);
        ASSERT_EQ(r.below(5), nullptr);

        c.move(r, go);
        // Before the next step, and after it.
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step == 0 ? "before the next step" : "after it");
            EXPECT_EQ(r.below(5), &go);
            EXPECT_TRUE(r.overlaps(5, go));
            EXPECT_EQ(r.below(0), c.stillAtZero ? &go : nullptr);
            EXPECT_EQ(r.overlaps(0, go), c.stillAtZero);
            r.h.step();
        }
    }
}

// Every object's box as the broadphase holds it, and every body's pose, bit for bit.
std::vector<float> stateOf(Rig& r) {
    std::vector<float> out;
    auto put = [&](const btVector3& v) { out.insert(out.end(), {v.x(), v.y(), v.z()}); };
    const btCollisionObjectArray& objects = r.world.bulletWorld().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
        put(proxy->m_aabbMin);
        put(proxy->m_aabbMax);
        put(objects[i]->getWorldTransform().getOrigin());
        const btQuaternion q = objects[i]->getWorldTransform().getRotation();
        out.insert(out.end(), {q.x(), q.y(), q.z(), q.w()});
    }
    return out;
}

TEST(Bounds, AWorldSteppedWithBoxesForWhatMovedMatchesOneThatRecomputesThemAll) {
    // The same script in two worlds: a pile that falls and sleeps, and code
    // that moves, wakes, adds and reshapes things while it rests.
    auto build = [](Rig& r) {
        r.box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        for (int i = 0; i < 6; ++i) {
            GameObject& b =
                r.box("Box" + std::to_string(i), {0.3f * float(i % 2), 0.6f + 1.1f * float(i), 0}, Vec3(1));
            b.addComponent<Rigidbody>();
        }
        r.box("Wall", {4, 1, 0}, {1, 2, 4});
        r.body(r.box("Lift", {-4, 0.5f, 0}, Vec3(1)), true);
        r.box("Gate", {0, 3, 4}, Vec3(2)).getComponent<BoxCollider>()->isTrigger = true;
        r.h.scene().createObject("Shelf").transform().setPosition({0, 2, -4});
    };
    struct Event {
        int step;
        std::function<void(Rig&)> act;
    };
    const Event script[] = {
        {40,
         [](Rig& r) {
             r.find("Lift")->transform().setPosition({-3, 0.5f, 0});
         }},
        {60,
         [](Rig& r) {
             r.find("Wall")->transform().setPosition({1.2f, 1, 0});
         }},
        {90,
         [](Rig& r) {
             r.find("Gate")->transform().setPosition({0, 1, 0});
         }},
        {120, [](Rig& r) { r.find("Wall")->transform().setParent(&r.find("Shelf")->transform(), false); }},
        {150,
         [](Rig& r) {
             r.find("Wall")->transform().setLocalScale({1, 1, 3});
         }},
        {200,
         [](Rig& r) {
             r.box("Post", {-1.6f, 0.5f, 0}, Vec3(1));
         }},
        {260,
         [](Rig& r) {
             r.find("Box5")->transform().setPosition({2.5f, 0.6f, 2.5f});
         }},
        {320,
         [](Rig& r) {
             r.find("Box4")->getComponent<Rigidbody>()->setVelocity({0, 0, 0});
         }},
        {340,
         [](Rig& r) {
             r.find("Box3")->getComponent<Rigidbody>()->setVelocity({1, 0, 0});
         }},
    };
    Rig all(true), moved(false);
    build(all);
    build(moved);
    size_t next = 0;
    for (int step = 0; step < 500; ++step) {
        for (; next < std::size(script) && script[next].step == step; ++next) {
            script[next].act(all);
            script[next].act(moved);
        }
        all.h.step();
        moved.h.step();
        const std::vector<float> a = stateOf(all), b = stateOf(moved);
        ASSERT_EQ(a.size(), b.size()) << "step " << step;
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "step " << step;
    }
    // The pile came to rest: the boxes the run skipped were there to skip.
    EXPECT_TRUE(moved.find("Box0")->getComponent<Rigidbody>()->isSleeping());
}

} // namespace
} // namespace peel::test
