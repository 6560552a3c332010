#include "character_fixture.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/button.h"
#include "kit/characters/joint_dismember_physics.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"

namespace peel::test {
namespace {

using KitCharactersScene = CharacterTest;

size_t triangleCount(const SkinnedMeshRenderer& r) {
    return r.sharedMesh ? r.sharedMesh->triangles().size() / 3 : 0;
}

// The demo's dummy loses what the balls and the saw touch: each cut
// completes in turn, the limb leaves the dummy with a cap on it and on the
// stump, and the body's triangles are all still drawn, once.
TEST_F(KitCharactersScene, TheDummyLosesTheLimbsThatAreHit) {
    auto result = loadFile("scenes/kit-characters.json");
    ASSERT_TRUE(result.errors.empty()) << joined(result.errors);
    GameObject* dummy = find("Dummy");
    auto* visual = dummy->getComponent<RagdollDismembermentVisual>();
    ASSERT_TRUE(visual);
    const size_t whole = triangleCount(*dummy->getComponent<SkinnedMeshRenderer>());
    std::vector<std::string> cut;
    visual->OnDismemberCompleted.addListener([&](std::string name) { cut.push_back(name); });
    h.step(150);
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut[0], "LeftUpperArm"); // the first ball's
    size_t drawn = 0;
    for (const BodyFragment& f : visual->Fragments)
        for (auto& r : f.SkinnedMeshes)
            drawn += r ? triangleCount(*r) : 0;
    EXPECT_EQ(drawn, whole);
    for (const std::string& name : cut) {
        SCOPED_TRACE(name);
        auto f = std::find_if(visual->Fragments.begin(), visual->Fragments.end(),
                              [&](const BodyFragment& b) { return b.Name == name; });
        ASSERT_NE(f, visual->Fragments.end());
        Transform* bone = f->bone.get();
        ASSERT_TRUE(bone);
        EXPECT_FALSE(bone->isChildOf(dummy->transform()));
        EXPECT_TRUE(bone->findChild("CutEffect"));
        EXPECT_FALSE(bone->gameObject().getComponent<JointDismemberPhysics>()); // done with
    }
}

// The two buttons switch the character between following its animation and a limp ragdoll.
TEST_F(KitCharactersScene, TheButtonsSwitchTheCharactersRagdoll) {
    auto result = loadFile("scenes/kit-characters.json");
    ASSERT_TRUE(result.errors.empty()) << joined(result.errors);
    auto* ragdoll = componentOf<CharacterRagdollPhysics>("Hero/Ragdoll");
    ASSERT_TRUE(ragdoll);
    ASSERT_EQ(ragdoll->Links().size(), 17u);
    h.step(10);
    Transform* head = ragdoll->Links()[4].RagdollBone.get();
    const float standing = head->position().y;
    componentOf<Button>("Panel/Go limp")->Click();
    h.step(100);
    EXPECT_FALSE(ragdoll->enabled());
    for (auto& l : ragdoll->Links())
        EXPECT_FALSE(l.Body->isKinematic);
    EXPECT_LT(head->position().y, 0.5f) << "fell from " << standing;
    componentOf<Button>("Panel/Stand up")->Click();
    h.step(2);
    EXPECT_TRUE(ragdoll->enabled());
    EXPECT_NEAR(head->position().y, standing, 0.1f);
}

} // namespace
} // namespace peel::test
