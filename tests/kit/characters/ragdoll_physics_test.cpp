/*
 * Builds ragdolls beside animated skeletons, steps the physics and checks which ragdoll bones
 * follow the animation and which move as free bodies. Most checks go through Links(), which pairs
 * a ragdoll bone and its body with the animated bone it copies. While the component is enabled,
 * linked bodies are kinematic and take the animated pose; disabling it makes them dynamic, and
 * detaching a limb removes its links. Poses and velocities are set before h.step() and read after
 * it, since the step is what carries them over to the ragdoll.
 */
#include "character_fixture.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/event_list.h"
#include "engine/scene/scene_file.h"

namespace peel::test {
namespace {

using RagdollPhysics = CharacterTest;

// Names come back in link order, so comparing the result with a list checks the order of the links
// as well as which bones have one.
std::vector<std::string> linkNames(const CharacterRagdollPhysics& r) {
    std::vector<std::string> out;
    for (auto& l : r.Links())
        out.push_back(l.RagdollBone->gameObject().name());
    return out;
}

// Searches only the current links. A detached bone has none and gives null, so tests that cut a
// limb fetch its bones and bodies beforehand.
Transform* ragdollBone(const CharacterRagdollPhysics& r, const std::string& name) {
    for (auto& l : r.Links())
        if (l.RagdollBone->gameObject().name() == name) return l.RagdollBone.get();
    return nullptr;
}

// The animated pose is written by hand before each step, and the ragdoll must match it in world
// space after that same step, with no frame of lag.
TEST_F(RagdollPhysics, FollowsTheAnimatedPoseKinematicallyWhileEnabled) {
    for (bool disableColliders : {true, false}) {
        SCOPED_TRACE(disableColliders ? "colliders off while following" : "colliders kept");
        Rig r = rig(disableColliders);
        ASSERT_TRUE(r.ragdoll->instance());
        EXPECT_EQ(&r.ragdoll->instance()->transform().parent()->gameObject(), r.character);
        EXPECT_EQ(linkNames(*r.ragdoll),
                  (std::vector<std::string>{"Hips", "Spine", "LeftUpperArm", "LeftForearm", "LeftHand"}));
        for (int frame = 0; frame < 10; ++frame) {
            // The "animation": the skeleton swings and travels.
            r.animated.bones[0]->setLocalRotation(math::euler(0, 9.0f * frame, 0));
            r.animated.bones[2]->setLocalRotation(math::euler(0, 0, 7.0f * frame));
            // By frame 9 the hips are turned 81 degrees, the upper arm 63, and the character
            // stands at x = 0.9, so a ragdoll that missed either the bone rotations or the travel
            // would be caught.
            r.character->transform().setPosition(Vec3(0.1f * frame, 0, 0));
            h.step();
            for (auto& l : r.ragdoll->Links()) {
                EXPECT_TRUE(math::approximately(l.RagdollBone->position(), l.AnimatorBone->position()));
                EXPECT_TRUE(math::approximately(l.RagdollBone->rotation(), l.AnimatorBone->rotation()));
                EXPECT_TRUE(l.Body->isKinematic);
                EXPECT_EQ(l.BoneCollider->enabled(), !disableColliders);
            }
        }
        // Each round builds its own character, so this one is removed before the next is created.
        h.scene().destroyImmediate(*r.character);
    }
}

// The kit's humanoid walking, its ragdoll following: every ragdoll bone
// ends each frame at its animated bone's world position and rotation (what
// setting the world pose bone by bone gives), also where a bone's scale
// differs between the two skeletons and the local pose alone would not do.
TEST_F(RagdollPhysics, TheKitHumanoidsRagdollTakesTheAnimatedWorldPose) {
    const char* scene = R"({"objects": [{
      "name": "Hero", "position": [1.5, 0.2, -3], "rotation": [0, 40, 0],
      "children": [
        {"template": "templates/kit/humanoid_animated.json", "id": "figure", "name": "Figure",
         "position": [0, 0.05, 0.1], "rotation": [0, -10, 0]},
        {"name": "Ragdoll", "components": [{"type": "CharacterRagdollPhysics", "fields": {
          "RagdollTemplate": {"template": "templates/kit/humanoid_ragdoll.json"},
          "RagdollRootBonePath": "Hips", "AnimatorRootBone": {"ref": "figure/Hips"}}}]}]}]})";
    // One run of the scene, with at most one bone rescaled. A null name leaves that skeleton as
    // loaded.
    struct Case {
        const char* name;
        const char* animatedScaled; // an animated bone scaled, or null
        const char* ragdollScaled;  // a ragdoll bone scaled, or null
    };
    const Case cases[] = {{"same skeletons", nullptr, nullptr},
                          {"an animated bone scaled", "Chest", nullptr},
                          {"a ragdoll bone scaled", nullptr, "LeftUpperArm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = load(scene);
        ASSERT_TRUE(result.errors.empty()) << joined(result.errors);
        auto* ragdoll = find("Hero/Ragdoll")->getComponent<CharacterRagdollPhysics>();
        ASSERT_EQ(ragdoll->Links().size(), 17u);
        for (auto& l : ragdoll->Links()) {
            if (c.animatedScaled && l.AnimatorBone->gameObject().name() == c.animatedScaled)
                l.AnimatorBone->setLocalScale(Vec3(1.25f, 0.8f, 1.1f));
            if (c.ragdollScaled && l.RagdollBone->gameObject().name() == c.ragdollScaled)
                l.RagdollBone->setLocalScale(Vec3(0.5f));
        }
        auto* animator = find("Hero/Figure")->getComponent<Animator>();
        ASSERT_TRUE(animator);
        // The largest errors over all frames and links are kept and checked once at the end, so a
        // failure gives one figure per case instead of a line for each bone and frame.
        float worstDistance = 0, worstTurn = 0; // metres; quaternion components
        for (int frame = 0; frame < 40; ++frame) {
            animator->setFloat("Speed", 0.6f);
            find("Hero")->transform().rotate(Vec3(0, 3, 0));
            h.step();
            for (auto& l : ragdoll->Links()) {
                worstDistance = std::max(
                    worstDistance, glm::distance(l.RagdollBone->position(), l.AnimatorBone->position()));
                Quat a = l.RagdollBone->rotation(), b = l.AnimatorBone->rotation();
                // A quaternion and its negation are the same rotation, so the smaller of the two
                // lengths is taken. For (1,0,0,0) and (-1,0,0,0) the difference has length 2 but
                // the sum has length 0, which rightly counts as no error.
                worstTurn = std::max(worstTurn, std::min(glm::length(a - b), glm::length(a + b)));
            }
        }
        EXPECT_LT(worstDistance, 1e-5f);
        EXPECT_LT(worstTurn, 1e-5f);
        // The next case loads the same scene and looks it up by the name "Hero", so the old one
        // has to be gone at once.
        h.scene().destroyImmediate(*find("Hero"));
    }
}

// Covers the hand-over in both directions: the bodies start with the character's velocity when the
// component is disabled, and return to the animated pose when it is enabled.
TEST_F(RagdollPhysics, GoesLimpAtTheCharactersVelocityWhenDisabled) {
    Rig r = rig();
    r.body->setVelocity(Vec3(3, 0, 0));
    h.step(3);
    Vec3 before = ragdollBone(*r.ragdoll, "Hips")->position();
    r.ragdoll->setEnabled(false);
    h.step();
    for (auto& l : r.ragdoll->Links()) {
        EXPECT_FALSE(l.Body->isKinematic);
        // rig() turns the colliders off while following by default, so this shows that going limp
        // switches them back on.
        EXPECT_TRUE(l.BoneCollider->enabled());
        EXPECT_NEAR(l.Body->velocity().x, 3, 1e-3f) << l.RagdollBone->gameObject().name();
        EXPECT_NEAR(l.Body->velocity().z, 0, 1e-3f);
    }
    // With the step just after disabling, these make 21 steps of 0.02 s, or 0.42 s. At 3 m/s the
    // hips should cover about 1.26 m from the position saved before the switch.
    h.step(20);
    Vec3 after = ragdollBone(*r.ragdoll, "Hips")->position();
    EXPECT_NEAR(after.x - before.x, 3 * 21 * 0.02f, 0.1f); // carried on at the character's speed
    EXPECT_LT(after.y, before.y - 0.1f);                   // and fell
    // Enabled again: back to following the pose.
    r.ragdoll->setEnabled(true);
    h.step();
    for (auto& l : r.ragdoll->Links()) {
        EXPECT_TRUE(l.Body->isKinematic);
        EXPECT_TRUE(math::approximately(l.RagdollBone->position(), l.AnimatorBone->position()));
    }
}

// Detaching the upper arm's collider must release everything below it too, so the forearm and hand
// go with it while the hips and spine stay linked.
TEST_F(RagdollPhysics, DetachColliderFreesTheLimbAtRestAndLeavesTheRestFollowing) {
    Rig r = rig();
    r.body->setVelocity(Vec3(3, 0, 0));
    h.step(2);
    // The limb's bodies are collected now because their links, which ragdollBone searches,
    // disappear with the detach.
    Transform* upper = ragdollBone(*r.ragdoll, "LeftUpperArm");
    std::vector<Rigidbody*> limb;
    for (auto* name : {"LeftUpperArm", "LeftForearm", "LeftHand"})
        limb.push_back(ragdollBone(*r.ragdoll, name)->gameObject().getComponent<Rigidbody>());
    r.ragdoll->DetachCollider(*upper->gameObject().getComponent<Collider>());
    EXPECT_EQ(linkNames(*r.ragdoll), (std::vector<std::string>{"Hips", "Spine"}));
    h.step();
    for (Rigidbody* b : limb) {
        EXPECT_FALSE(b->isKinematic);
        EXPECT_TRUE(b->gameObject().getComponent<Collider>()->enabled());
        EXPECT_NEAR(b->velocity().x, 0, 1e-3f); // at rest, not at the character's speed
    }
    for (auto& l : r.ragdoll->Links()) {
        EXPECT_TRUE(l.Body->isKinematic);
        EXPECT_TRUE(math::approximately(l.RagdollBone->position(), l.AnimatorBone->position()));
    }
    // Later switches leave the detached limb alone.
    r.ragdoll->setEnabled(false);
    r.ragdoll->setEnabled(true);
    for (Rigidbody* b : limb)
        EXPECT_FALSE(b->isKinematic);
}

// A designer cuts a limb loose from an event list: the operation takes the
// collider as the listener's constant argument, in a scene file as in code.
TEST_F(RagdollPhysics, DetachColliderIsAnOperationAnEventListCanCall) {
    // This half only checks that the scene text is accepted, with a collider reference and with
    // null as the argument. The calls themselves are made from code below.
    auto errors = checkSceneText(R"({"objects": [
      {"id": "figure", "components": [{"type": "CharacterRagdollPhysics", "id": "ragdoll"}],
       "children": [{"id": "arm", "components": [{"type": "BoxCollider", "id": "armBox"}]}]},
      {"id": "trap", "components": [{"type": "ObjectHealthController", "fields": {"OnDeath": [
        {"target": {"ref": "ragdoll"}, "method": "DetachCollider", "argument": {"ref": "armBox"}},
        {"target": {"ref": "ragdoll"}, "method": "DetachCollider", "argument": null}]}}]}]})",
                                 "detach.json");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());

    Rig r = rig();
    h.step(2);
    Transform* upper = ragdollBone(*r.ragdoll, "LeftUpperArm");
    EventList<> cut;
    cut.persistent.push_back({Ref<Object>(r.ragdoll), "DetachCollider", Value()});
    // The collider is passed by its object id, not by pointer, and the event list has to resolve
    // it when invoked.
    cut.persistent.back().argument = Value(upper->gameObject().getComponent<Collider>()->id());
    // A listener with an empty id must be harmless: the links afterwards are those left by the
    // first call, and no warning is logged.
    cut.persistent.push_back({Ref<Object>(r.ragdoll), "DetachCollider", Value(ObjectId())});
    cut.invoke();
    EXPECT_EQ(linkNames(*r.ragdoll), (std::vector<std::string>{"Hips", "Spine"}));
    EXPECT_FALSE(h.log().contains(LogLevel::Warning, "DetachCollider"));
}

// Builds both skeletons by hand to get cases the shared rig lacks: a body without a collider, a
// ragdoll bone with no animated partner, and two animated bones with the same name.
TEST_F(RagdollPhysics, BonesPairByNameFirstMatchInHierarchyOrder) {
    GameObject& holder = h.scene().createObject("[templates]");
    holder.setActive(false);
    GameObject& tmpl = h.scene().createObject("Ragdoll", &holder.transform());
    GameObject& rHips = h.scene().createObject("Hips", &tmpl.transform());
    rHips.addComponent<Rigidbody>(); // a body without a collider
    GameObject& rHand = h.scene().createObject("Hand", &rHips.transform());
    rHand.addComponent<Rigidbody>();
    rHand.addComponent<BoxCollider>();
    GameObject& rTail = h.scene().createObject("Tail", &rHips.transform()); // no animated bone of that name
    rTail.addComponent<Rigidbody>().isKinematic = false;

    GameObject& go = h.scene().createObject("Character");
    go.setActive(false);
    GameObject& aHips = h.scene().createObject("Hips", &go.transform());
    GameObject& arm = h.scene().createObject("Arm", &aHips.transform());
    // Depth-first order is Hips, Arm, Arm/Hand, then the Hand directly under Hips, so this deeper
    // one must win. A level-by-level search would pick the other.
    GameObject& firstHand = h.scene().createObject("Hand", &arm.transform());
    h.scene().createObject("Hand", &aHips.transform());
    auto& r = go.addComponent<CharacterRagdollPhysics>();
    r.RagdollTemplate = Ref<GameObject>(&tmpl);
    r.RagdollRootBonePath = "Hips";
    r.AnimatorRootBone = Ref<Transform>(&aHips.transform());
    // The fields are filled in while the object is inactive; waking it builds the instance and its
    // links, which are checked without a step.
    go.setActive(true);

    ASSERT_EQ(linkNames(r), (std::vector<std::string>{"Hips", "Hand"}));
    EXPECT_EQ(r.Links()[1].AnimatorBone.get(), &firstHand.transform());
    // A missing collider does not prevent a link; the field is simply null, so code that walks the
    // links has to allow for that.
    EXPECT_FALSE(r.Links()[0].BoneCollider);
    EXPECT_TRUE(r.Links()[0].Body->isKinematic);
    // The unmatched bone keeps the template's settings.
    EXPECT_FALSE(
        r.instance()->transform().find("Hips/Tail")->gameObject().getComponent<Rigidbody>()->isKinematic);
}

// "Pelvis" is not in the template, whose root bone is "Hips". The instance is still created, but
// with no links, and disabling the component must cope with the empty list.
TEST_F(RagdollPhysics, ARootPathThatFindsNothingMakesNoLinks) {
    Rig r = rig(true, "Pelvis");
    EXPECT_TRUE(r.ragdoll->instance());
    EXPECT_TRUE(r.ragdoll->Links().empty());
    r.ragdoll->setEnabled(false);
    h.step(2);
    // Nothing switched: the template's bodies were dynamic and stay so.
    EXPECT_FALSE(
        r.ragdoll->instance()->transform().find("Hips")->gameObject().getComponent<Rigidbody>()->isKinematic);
}

TEST_F(RagdollPhysics, ResetBuildsAFreshInstanceWithNewLinks) {
    Rig r = rig();
    GameObject* first = r.ragdoll->instance();
    // The Ref turns false once its object is destroyed, so it can be tested later, when the raw
    // pointer must no longer be followed.
    Ref<GameObject> old(first);
    r.ragdoll->ResetRagdoll();
    ASSERT_TRUE(r.ragdoll->instance());
    // The old instance lives until the frame ends, so its address cannot have been reused and
    // differing pointers do mean a new object.
    EXPECT_NE(r.ragdoll->instance(), first);
    ASSERT_EQ(r.ragdoll->Links().size(), 5u);
    EXPECT_TRUE(r.ragdoll->Links()[0].RagdollBone->isChildOf(r.ragdoll->instance()->transform()));
    h.step();
    EXPECT_FALSE(old); // gone at the end of the frame
    // CreateRagdollInstance keeps a living instance.
    GameObject* now = r.ragdoll->instance();
    r.ragdoll->CreateRagdollInstance();
    EXPECT_EQ(r.ragdoll->instance(), now);
}

} // namespace
} // namespace peel::test
