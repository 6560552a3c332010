#include "physics_fixture.h"

namespace peel::test {
namespace {

using Reentrancy = PhysicsTest;

// Listeners that change the world while they are being told about it.
struct Vandal : Component {
    std::function<void(Collider&)> onEnter;
    int exits = 0;
    void onCollisionEnter(const Collision& c) override {
        if (onEnter && c.collider) onEnter(*c.collider);
    }
    void onCollisionExit(const Collision&) override { ++exits; }
    void onTriggerEnter(Collider& c) override {
        if (onEnter) onEnter(c);
    }
    void onTriggerExit(Collider&) override { ++exits; }
};

TEST_F(Reentrancy, ListenersMayDestroyDisableAndQueryWhileHearing) {
    ground();
    // A row of boxes landing at once; each one hearing its landing destroys or switches
    // off another box's collider and casts a ray, inside the delivery.
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(&box("Box" + std::to_string(i), {float(i) * 1.5f, 0.5f, 0}, Vec3(1), true));
    std::vector<Vandal*> vandals;
    for (int i = 0; i < 8; ++i) {
        auto& v = boxes[size_t(i)]->addComponent<Vandal>();
        GameObject* victim = boxes[size_t((i + 1) % 8)];
        Ref<GameObject> ref(*victim);
        v.onEnter = [this, ref, i](Collider&) {
            if (!ref) return;
            if (i % 2 == 0)
                h.scene().destroyImmediate(*ref);
            else if (auto* c = ref->getComponent<BoxCollider>())
                c->setEnabled(false);
            RaycastHit hit;
            world.raycast({0, 5, 0}, {0, -1, 0}, hit, 10);
            world.sphereCastAll({0, 5, 0}, 0.5f, {0, -1, 0}, 10);
        };
        vandals.push_back(&v);
    }
    h.step(5);
    // A trigger whose visitors wreck each other on entry.
    GameObject& zone = box("Zone", {20, 0, 0}, Vec3(5), false);
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& zoneVandal = zone.addComponent<Vandal>();
    zoneVandal.onEnter = [this](Collider& c) { h.scene().destroyImmediate(c.gameObject()); };
    for (int i = 0; i < 4; ++i) {
        auto& v = box("Visitor", {20 + float(i) * 0.5f, 0, 0}, Vec3(0.4f), true);
        v.getComponent<Rigidbody>()->useGravity = false;
    }
    h.step(5);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
    // Every visitor was heard entering and destroyed, the later ones during the same delivery.
    int visitors = 0;
    h.scene().forEachObject([&](GameObject& g) { visitors += g.name() == "Visitor"; });
    EXPECT_EQ(visitors, 0);
    // What is left still simulates: boxes that lost their collider fall through the ground,
    // the others rest on it.
    h.step(30);
    h.scene().forEachObject([&](GameObject& g) {
        auto* c = g.getComponent<BoxCollider>();
        if (!c || !g.getComponent<Rigidbody>()) return;
        if (c->enabled())
            EXPECT_NEAR(g.transform().position().y, 0.5f, 0.05f) << g.name();
        else
            EXPECT_LT(g.transform().position().y, -0.5f) << g.name();
    });
}

} // namespace
} // namespace peel::test
