/*
 * Checks the world's spatial queries: ray and sphere casts, their forms that return several hits,
 * closest points and a ray against a single collider. Colliders stand at round coordinates so that
 * the expected distances can be worked out by hand. Some casts follow a simulation step and others
 * come straight after a transform changes, so both routes to an up-to-date world are covered. The
 * last test uses a triangle mesh, first as a ray target and then as a floor.
 */
#include "physics_fixture.h"

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh.h"

namespace peel::test {
namespace {

using Queries = PhysicsTest;

TEST_F(Queries, CastsRespectMasksAndTriggerOptions) {
    // Along +z: a trigger at 3 (layer 0), a solid wall at 6 (layer 4), a solid wall at 9 (layer 0).
    GameObject& trigger = box("Trigger", {0, 0, 3}, Vec3(1), false);
    trigger.getComponent<BoxCollider>()->isTrigger = true;
    GameObject& near = box("Near", {0, 0, 6}, Vec3(1), false);
    near.setLayer(4);
    GameObject& far = box("Far", {0, 0, 9}, Vec3(1), false);

    struct Case {
        const char* name;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        // Decides the result in the two UseGlobal cases. The Ignore cases leave it on to show that
        // the argument wins over the global setting.
        bool globalHitsTriggers;
        GameObject* expected;
        float distance;
    };
    const Case cases[] = {
        {"everything", layers::All, QueryTriggerInteraction::Collide, true, &trigger, 2.5f},
        {"ignore triggers", layers::All, QueryTriggerInteraction::Ignore, true, &near, 5.5f},
        {"global on", layers::All, QueryTriggerInteraction::UseGlobal, true, &trigger, 2.5f},
        {"global off", layers::All, QueryTriggerInteraction::UseGlobal, false, &near, 5.5f},
        {"layer 4 masked out", ~layers::bit(4), QueryTriggerInteraction::Ignore, true, &far, 8.5f},
        {"only layer 4", layers::bit(4), QueryTriggerInteraction::Collide, true, &near, 5.5f},
        {"no layer", 0, QueryTriggerInteraction::Collide, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.queriesHitTriggers = c.globalHitsTriggers;
        RaycastHit ray, sphere;
        bool rayHit = world.raycast({0, 0, 0}, {0, 0, 1}, ray, 20, c.mask, c.triggers);
        bool sphereHit = world.sphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, sphere, 20, c.mask, c.triggers);
        EXPECT_EQ(rayHit, c.expected != nullptr);
        EXPECT_EQ(sphereHit, c.expected != nullptr);
        // Without an expected hit there is no collider to compare, so the checks that dereference
        // it are skipped.
        if (!c.expected) continue;
        EXPECT_EQ(&ray.collider->gameObject(), c.expected);
        EXPECT_EQ(&sphere.collider->gameObject(), c.expected);
        EXPECT_NEAR(ray.distance, c.distance, 1e-3f);
        // The sphere touches with its surface, so its centre has travelled one radius less than
        // the ray: 2.5 - 0.25 = 2.25 for the trigger.
        EXPECT_NEAR(sphere.distance, c.distance - 0.25f, 1e-2f);
        EXPECT_NEAR(ray.normal.z, -1.0f, 1e-4f);
        EXPECT_NEAR(ray.point.z, c.distance, 1e-3f);
    }

    // The next call passes no trigger option, so the flag is set here instead of relying on what
    // the loop left behind.
    world.queriesHitTriggers = true;
    auto all = world.raycastAll({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_EQ(all.size(), 3u);
    // Hits are expected in order of distance, nearest first, whatever order the objects were
    // created in.
    EXPECT_EQ(&all[0].collider->gameObject(), &trigger);
    EXPECT_EQ(&all[2].collider->gameObject(), &far);
    auto swept =
        world.sphereCastAll({0, 0, 0}, 0.25f, {0, 0, 1}, 20, layers::All, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(&swept[1].collider->gameObject(), &far);

    // Short of the first wall, nothing; a zero direction hits nothing either.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 2.0f));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 20.0f));
}

TEST_F(Queries, SphereCastSkipsWhatItStartsIn) {
    box("Around", {0, 0, 0}, Vec3(2), false);
    GameObject& wall = box("Wall", {0, 0, 5}, Vec3(1), false);
    RaycastHit hit;
    // The sphere of radius 0.5 begins wholly inside the box of width 2, which must not be reported
    // as a hit at distance 0.
    ASSERT_TRUE(world.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 10));
    EXPECT_EQ(&hit.collider->gameObject(), &wall);
}

TEST_F(Queries, MovedCollidersAreFoundWhereTheyAre) {
    GameObject& b = box("Box", {0, 0, 5}, Vec3(1), false);
    h.step();
    b.transform().setPosition({10, 0, 5});
    h.step();
    // The old place has to be empty as well as the new one filled; a hit here would mean the
    // collider had stayed behind.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 20));
    EXPECT_TRUE(world.raycast({10, 0, 0}, {0, 0, 1}, 20));
    // A body's child collider is found at its place in the compound.
    GameObject& body = h.scene().createObject("Body");
    body.transform().setPosition({-10, 0, 0});
    auto& rb = body.addComponent<Rigidbody>();
    rb.useGravity = false;
    GameObject& child = box("Child", {-10, 0, 5}, Vec3(1), false, &body.transform());
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({-10, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(&hit.collider->gameObject(), &child);
    EXPECT_EQ(hit.rigidbody(), &rb);
    // Moving the child within the body moves its part of the compound.
    child.transform().setLocalPosition({3, 0, 5});
    // No step runs between the move and these casts, so the queries themselves have to pick up the
    // new position: -10 + 3 = -7 along x.
    EXPECT_FALSE(world.raycast({-10, 0, 0}, {0, 0, 1}, 20));
    ASSERT_TRUE(world.raycast({-7, 0, 0}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(&hit.collider->gameObject(), &child);
}

TEST_F(Queries, RayAgainstOneColliderAndClosestPoint) {
    GameObject& a = box("A", {0, 0, 5}, Vec3(2), false);
    box("Blocker", {0, 0, 2}, Vec3(1), false);
    auto* collider = a.getComponent<BoxCollider>();
    RaycastHit hit;
    // The blocker at z = 2 is in the way but does not count, since only this collider is tested.
    // Its front face is at 5 - 1 = 4, so the limit of 3.9 below falls just short.
    ASSERT_TRUE(collider->raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider.get(), collider);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_FALSE(collider->raycast({0, 0, 0}, {0, 0, 1}, hit, 3.9f));
    EXPECT_FALSE(collider->raycast({0, 0, 0}, {0, 1, 0}, hit, 10));

    struct Case {
        Vec3 query, expected;
    };
    // The box is 2 units wide around (0, 0, 5), turned 90 degrees about y and scaled 2 along x.
    a.transform().setRotation(math::euler(0, 90, 0));
    a.transform().setLocalScale({2, 1, 1});
    // In world space the half extents are now 1, 1 and 2, so the nearest point is the query with x
    // and y clamped to -1..1 and z to 3..7. That turns (3, 3, 9) into (1, 1, 7).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 3}},       // in front: its local x (length 4) now runs along world z
        {{5, 0, 5}, {1, 0, 5}},       // to the side
        {{0, 0.5f, 5}, {0, 0.5f, 5}}, // inside: the point itself
        {{3, 3, 9}, {1, 1, 7}},       // off a corner
    };
    for (const Case& c : cases) {
        Vec3 p = collider->closestPoint(c.query);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-4f)
            << c.query.x << "," << c.query.y << "," << c.query.z;
    }

    GameObject& s = h.scene().createObject("Sphere");
    s.transform().setPosition({0, 10, 0});
    auto& sphere = s.addComponent<SphereCollider>();
    sphere.radius = 1;
    EXPECT_NEAR(glm::distance(sphere.closestPoint({0, 20, 0}), Vec3(0, 11, 0)), 0, 1e-4f);

    GameObject& c = h.scene().createObject("Capsule");
    auto& capsule = c.addComponent<CapsuleCollider>();
    // The height includes both caps: 4 / 2 - 0.5 puts a cap centre at 1.5, and adding the radius
    // again puts the tip at 2.
    capsule.height = 4;
    capsule.radius = 0.5f;
    capsule.direction = 2; // along z: the cap centres at z = +-1.5
    EXPECT_NEAR(glm::distance(capsule.closestPoint({0, 0, 10}), Vec3(0, 0, 2)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(capsule.closestPoint({3, 0, 0}), Vec3(0.5f, 0, 0)), 0, 1e-4f);
}

TEST_F(Queries, StaticMeshColliderIsHitOnItsTriangles) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    mesh->setVertices(v);
    // The two triangles share the diagonal from vertex 0 to vertex 2, and their winding makes both
    // cross products point up, towards the ray and the falling box.
    std::vector<int> tri = {0, 2, 1, 0, 3, 2};
    mesh->setTriangles(tri);
    GameObject& floor = h.scene().createObject("Floor");
    auto& mc = floor.addComponent<MeshCollider>();
    mc.sharedMesh = mesh;
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({1, 3, 1}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), &mc);
    // A falling box lands on it.
    GameObject& b = box("Box", {0, 2, 0}, Vec3(1), true);
    h.stepSeconds(1.5f);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.06f);
}

} // namespace
} // namespace peel::test
