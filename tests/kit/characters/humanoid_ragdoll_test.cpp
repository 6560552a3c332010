/*
 * Loads a scene with a ground box and a tilted humanoid made from a template, then checks its
 * ragdoll in two ways. The first test goes through the skin's bones side by side with the
 * procedural bone table, straight after loading, and compares hierarchy, bodies and joints. The
 * second steps the scene for 150 frames, keeps the worst joint stretch and the worst turn past the
 * limits, and then checks where the body rests. Both use widestTurn as the bound on a joint's
 * rotation.
 */
#include "character_fixture.h"
#include "engine/physics/joint.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace peel::test {
namespace {

using HumanoidRagdoll = CharacterTest;

// The ground box is 1 high and centred at y -0.5, so its top lies at y 0. The height checks after
// the fall count on that.
const char* ragdollScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
  {"template": "templates/kit/humanoid_ragdoll.json", "name": "Faller", "position": [0, 2.2, 0], "rotation": [25, 30, 70]}
]})";

// The largest turn a joint's limits allow, in degrees, from its x range and its y and z ranges.
float widestTurn(const ConfigurableJoint& j) {
    // The x range may be lopsided, so its larger side counts. With x from -20 to 70, y 30 and z 20
    // the result is sqrt(4900 + 900 + 400), about 78.7 degrees.
    float x = std::max(std::abs(j.lowAngularXLimit.limit), std::abs(j.highAngularXLimit.limit));
    return std::sqrt(x * x + j.angularYLimit.limit * j.angularYLimit.limit +
                     j.angularZLimit.limit * j.angularZLimit.limit);
}

TEST_F(HumanoidRagdoll, RepeatsTheFiguresBonesWithABodyAColliderAndAJointEach) {
    auto result = load(ragdollScene);
    ASSERT_TRUE(result.errors.empty()) << joined(result.errors);
    GameObject* faller = find("Faller");
    ASSERT_TRUE(faller);
    auto* skin = faller->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    const auto& bones = procedural::humanoidBones();
    ASSERT_EQ(skin->bones.size(), bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* bone = skin->bones[i].get();
        ASSERT_TRUE(bone);
        EXPECT_EQ(bone->gameObject().name(), bones[i].name);
        const GameObject& go = bone->gameObject();
        EXPECT_TRUE(go.getComponent<Rigidbody>()) << bones[i].name;
        EXPECT_TRUE(go.getComponent<Collider>()) << bones[i].name;
        auto* joint = go.getComponent<ConfigurableJoint>();
        // A negative parent marks a root bone, which has no body to hang from and so must have no
        // joint.
        if (bones[i].parent < 0) {
            EXPECT_FALSE(joint);
            continue;
        }
        ASSERT_TRUE(joint) << bones[i].name;
        EXPECT_EQ(joint->connectedBody.get(),
                  skin->bones[size_t(bones[i].parent)]->gameObject().getComponent<Rigidbody>());
        EXPECT_EQ(bone->parent(), skin->bones[size_t(bones[i].parent)].get());
        // The fall test measures turns from 0 to 180 degrees, so a joint whose limits reached that
        // far could never be seen to overturn.
        EXPECT_LT(widestTurn(*joint), 175.0f) << bones[i].name;
    }
}

// Dropped from a tilt, the body lands and settles on the ground with every
// joint held together and turned no further than its limits allow.
TEST_F(HumanoidRagdoll, FallsLikeABodyNotLikeAChain) {
    auto result = load(ragdollScene);
    ASSERT_TRUE(result.errors.empty()) << joined(result.errors);
    auto* skin = find("Faller")->getComponent<SkinnedMeshRenderer>();
    // The overturn is negative while a joint is within its limits, so the start value lies far
    // below any real one.
    float worstStretch = 0, worstOverturn = -1e9f;
    std::string overturned;
    for (int frame = 0; frame < 150; ++frame) {
        h.step();
        for (auto& ref : skin->bones) {
            Transform* bone = ref.get();
            auto* joint = bone->gameObject().getComponent<ConfigurableJoint>();
            if (!joint) continue;
            Transform* parent = bone->parent();
            // The bone's origin is the joint's pivot: it stays where the parent holds it.
            Vec3 pivot = parent->position() + parent->rotation() * bone->localPosition();
            worstStretch = std::max(worstStretch, glm::length(pivot - bone->position()));
            Quat relative = glm::inverse(parent->rotation()) * bone->rotation();
            // A quaternion and its negative are the same turn, so abs picks the shorter way round:
            // w of 0.5 or -0.5 both give 120 degrees. Rounding can push w just above 1, where acos
            // would return NaN, hence the min.
            float turned = glm::degrees(2 * std::acos(std::min(1.0f, std::abs(relative.w))));
            if (turned - widestTurn(*joint) > worstOverturn) {
                worstOverturn = turned - widestTurn(*joint);
                overturned = bone->gameObject().name();
            }
        }
    }
    EXPECT_LT(worstStretch, 0.05f);
    EXPECT_LT(worstOverturn, 10.0f) << overturned;
    for (auto& ref : skin->bones) {
        EXPECT_LT(ref->position().y, 0.45f) << ref->gameObject().name();  // lying down
        EXPECT_GT(ref->position().y, -0.05f) << ref->gameObject().name(); // on the ground, not through it
        EXPECT_LT(glm::length(ref->gameObject().getComponent<Rigidbody>()->velocity()), 0.3f)
            << ref->gameObject().name();
    }
}

} // namespace
} // namespace peel::test
