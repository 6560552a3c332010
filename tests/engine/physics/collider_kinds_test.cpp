// Every collider kind end to end: the name scene files use, the type the
// registry makes from it, and a shape the physics world builds and a ray
// hits. The switch below has no default, so a kind added to ColliderKind
// fails this file's build until it has its row.
#include "engine/physics/mesh_collider.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/procedural_mesh.h"
#include "physics_fixture.h"

namespace peel::test {
namespace {

const char* sceneName(ColliderKind kind) {
    switch (kind) {
    case ColliderKind::Box:
        return "BoxCollider";
    case ColliderKind::Sphere:
        return "SphereCollider";
    case ColliderKind::Capsule:
        return "CapsuleCollider";
    case ColliderKind::Mesh:
        return "MeshCollider";
    }
    return nullptr;
}

class ColliderKinds : public PhysicsTest {};

TEST_F(ColliderKinds, EachIsMadeByItsNameAndAStepBuildsAShapeARayHits) {
    for (int i = 0; const char* name = sceneName(ColliderKind(i)); ++i) {
        SCOPED_TRACE(name);
        const TypeInfo* type = TypeRegistry::find(name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->isA(TypeRegistry::of<Collider>()));
        GameObject& go = h.scene().createObject(name);
        go.transform().setPosition({float(i) * 10, 0, 0});
        auto* collider = dynamic_cast<Collider*>(&go.addComponent(*type));
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->kind(), ColliderKind(i));
        if (auto* mesh = dynamic_cast<MeshCollider*>(collider)) mesh->sharedMesh = procedural::cube();
        h.step();
        RaycastHit hit;
        ASSERT_TRUE(world.raycast({float(i) * 10, 5, 0}, {0, -1, 0}, hit, 10));
        EXPECT_EQ(hit.collider.get(), collider);
    }
}

} // namespace
} // namespace peel::test
