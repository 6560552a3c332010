#include <gtest/gtest.h>

#include "engine/physics/joint.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/scraper/disemble_ragdoll.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"
#include "support/physics_test.h"

namespace peel::test {
namespace {

using DisembleRagdollTest = PhysicsTest;

// A neck hanging from the world on a character joint: the joint gives way at
// the first loaded step, the head is requested and the body is thrown once.
TEST_F(DisembleRagdollTest, TheJointBreakRequestsTheHeadAndThrowsTheBodyOnce) {
    GameObject& body = h.scene().createObject("Body");
    body.setActive(false);
    auto& visual = body.addComponent<RagdollDismembermentVisual>();
    GameObject& neck = box("Neck", {0, 2, 0}, Vec3(0.2f), true, &body.transform());
    auto& rb = *neck.getComponent<Rigidbody>();
    rb.mass = 3;
    rb.useGravity = false; // only the joint's own break and the throw move it
    auto& joint = neck.addComponent<CharacterJoint>();
    joint.anchor = Vec3(0, 0.1f, 0);
    neck.addComponent<DisembleRagdoll>();
    // One triangle of skin on the neck, for the cut to have something to take.
    auto& skin = h.scene().createObject("Skin", &body.transform()).addComponent<SkinnedMeshRenderer>();
    skin.sharedMesh = std::make_shared<Mesh>();
    skin.sharedMesh->setVertices(std::vector<Vec3>{{-0.1f, 1.9f, 0}, {0.1f, 1.9f, 0}, {0, 2.1f, 0}});
    skin.sharedMesh->setBoneWeights(std::vector<BoneWeight>(3, BoneWeight{1, 0, 0, 0, 1, 0, 0, 0}));
    skin.sharedMesh->setBindposes(std::vector<Mat4>{Mat4(1), glm::translate(Mat4(1), Vec3(0, -2, 0))});
    skin.sharedMesh->setTriangles(std::vector<int>{0, 1, 2});
    skin.bones = {Ref<Transform>(body.transform()), Ref<Transform>(neck.transform())};
    body.setActive(true);
    visual.Reset();
    BodyFragment head;
    head.Name = "Head";
    head.bone = Ref<Transform>(neck.transform());
    head.Size = Vec3(1);
    visual.Fragments.push_back(head);
    std::vector<std::string> completed;
    visual.OnDismemberCompleted.addListener([&](std::string name) { completed.push_back(name); });
    Ref<CharacterJoint> jointRef(joint);

    h.step(1);
    EXPECT_FLOAT_EQ(joint.breakForce, 0);
    rb.addForce(Vec3(0, -1, 0), ForceMode::Impulse); // any load breaks it now
    h.step(5);
    EXPECT_FALSE(jointRef);
    EXPECT_EQ(completed, (std::vector<std::string>{"Head"}));
    EXPECT_EQ(neck.transform().parent(), nullptr); // the head left the body
    // The throw: (0, 15, 15) of impulse on 3 kg.
    EXPECT_NEAR(rb.velocity().z, 5, 0.05f);
    EXPECT_NEAR(rb.velocity().y, 5, 0.4f);
    h.step(10);
    EXPECT_NEAR(rb.velocity().z, 5, 0.05f); // once
}

} // namespace
} // namespace peel::test
