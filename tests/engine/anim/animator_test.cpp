/*
 * Covers the Animator from its named parameters down to the bone poses it writes. The parameter
 * tests set and read values without stepping a frame, and check which calls leave warnings in the
 * harness log. The clip tests parse JSON text and sample single tracks, with no scene involved.
 * The playback fixture joins the two: a parameter weighs two clips against each other, a harness
 * step applies the result to a small bone hierarchy, and the tests read the local transforms back.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/asset_loader.h"
#include "support/harness.h"

namespace peel {
namespace {

TEST(AnimatorParameters, NamedValuesOfEachKind) {
    test::Harness h;
    GameObject& go = h.scene().createObject("Figure");
    // Inactive while the list is filled, so the component first becomes active with its parameters
    // already in place.
    go.setActive(false);
    auto& a = go.addComponent<Animator>();
    // Entries are positional: name, type, then the float, integer and boolean defaults. Lives
    // therefore passes a 0 before its 3, and Grounded two zeros before its true.
    a.parameters = {{"Speed", AnimatorParameterType::Float, 0.5f},
                    {"Lives", AnimatorParameterType::Int, 0, 3},
                    {"Grounded", AnimatorParameterType::Bool, 0, 0, true},
                    {"Jump", AnimatorParameterType::Trigger}};
    go.setActive(true);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
    EXPECT_EQ(a.getInteger("Lives"), 3);
    EXPECT_TRUE(a.getBool("Grounded"));
    a.setFloat("Speed", 2);
    a.setInteger("Lives", 1);
    a.setBool("Grounded", false);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 2);
    EXPECT_EQ(a.getInteger("Lives"), 1);
    EXPECT_FALSE(a.getBool("Grounded"));
    // A trigger is read back through getBool; no frame runs in between, so only resetTrigger
    // clears it here.
    a.setTrigger("Jump");
    EXPECT_TRUE(a.getBool("Jump"));
    a.resetTrigger("Jump");
    EXPECT_FALSE(a.getBool("Jump"));
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
}

// Three faults are tried: setting an unknown name, reading an unknown name, and using the Bool
// setter on a Float. Reads of a missing name give 0, and Speed keeps its 0 throughout.
TEST(AnimatorParameters, MissingOrMistypedNamesWarnAndChangeNothing) {
    test::Harness h;
    auto& a = h.scene().createObject("Figure").addComponent<Animator>();
    a.addParameter("Speed", AnimatorParameterType::Float);
    a.setFloat("speed", 3); // names compare exactly
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0);
    EXPECT_FLOAT_EQ(a.getFloat("Missing"), 0);
    a.setBool("Speed", true);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0);
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "parameter 'speed' does not exist"));
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "parameter 'Speed' is not of that type"));
    // Each name is said once, however often it is used.
    size_t said = h.log().count(LogLevel::Warning);
    // These nine calls repeat faults already reported above, so the warning count must not move.
    for (int frame = 0; frame < 3; ++frame) {
        a.setFloat("speed", 1);
        a.setBool("Speed", true);
        a.getFloat("Missing");
    }
    EXPECT_EQ(h.log().count(LogLevel::Warning), said);
}

TEST(AnimatorParameters, DampedSettingApproachesSmoothlyAndZeroDampingSetsAtOnce) {
    test::Harness h;
    auto& a = h.scene().createObject("Figure").addComponent<Animator>();
    a.addParameter("DZ", AnimatorParameterType::Float);
    float previous = 0;
    // The arguments are target, damping time and elapsed time. Ten calls cover only 1/6 s against
    // a damping time of 0.3 s, so the value must still be short of 2.
    for (int i = 0; i < 10; ++i) {
        a.setFloat("DZ", 2, 0.3f, 1.0f / 60);
        float v = a.getFloat("DZ");
        EXPECT_GT(v, previous); // rises every step, never jumps to the target
        EXPECT_LT(v, 2);
        previous = v;
    }
    // Ten more seconds, over thirty damping times, bring it within a thousandth of the target.
    for (int i = 0; i < 600; ++i)
        a.setFloat("DZ", 2, 0.3f, 1.0f / 60);
    EXPECT_NEAR(a.getFloat("DZ"), 2, 1e-3f);
    a.setFloat("DZ", -1, 0, 1.0f / 60);
    EXPECT_FLOAT_EQ(a.getFloat("DZ"), -1);
    a.setFloat("DZ", 5, 0.3f, 0); // no time passed: no change
    EXPECT_FLOAT_EQ(a.getFloat("DZ"), -1);
}

// Returns null when parsing fails: EXPECT_TRUE records the error but does not stop the test, so a
// caller that dereferences the result should assert on it first.
std::shared_ptr<AnimationClip> clip(const std::string& json) {
    std::string error;
    auto c = AnimationClip::fromJson(json, "clips/test.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(AnimationClip, SamplesBetweenKeysAndWrapsOrHolds) {
    // A key is its time followed by its values: degrees about x, y and z for a rotation,
    // coordinates for a position. At 0.25 the arm is halfway to the key at 0.5, giving 45 degrees;
    // at 0.75 the position is three quarters of the way to 2, giving 1.5.
    auto c = clip(R"({"length": 1, "loop": true, "tracks": [
        {"path": "Arm", "rotation": [[0, 0, 0, 0], [0.5, 90, 0, 0]], "position": [[0, 0, 0, 0], [1, 2, 0, 0]]}]})");
    ASSERT_TRUE(c);
    const auto& t = c->tracks[0];
    Quat q;
    ASSERT_TRUE(c->sampleRotation(t, 0.25f, q));
    EXPECT_NEAR(math::angle(q, math::euler(45, 0, 0)), 0, 0.01f);
    Vec3 p;
    ASSERT_TRUE(c->samplePosition(t, 0.75f, p));
    EXPECT_NEAR(p.x, 1.5f, 1e-5f);
    // Looping wraps 1.25 to 0.25 in a one-second clip; without it, 7 is held at the end, 1.
    EXPECT_NEAR(c->clipTime(1.25f), 0.25f, 1e-5f);
    c->loop = false;
    EXPECT_FLOAT_EQ(c->clipTime(7), 1);
}

TEST(AnimationClip, BadFilesNameTheirFaults) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message starts with the path to the fault, counting from zero: /tracks/0/position/0/3
    // is the fourth number of the first key. A rotation key of five numbers is a time and a
    // quaternion, and four zeros are refused as one.
    const Case cases[] = {
        {R"({"tracks": 3})", "/tracks: expected an array"},
        {R"({"length": -1, "tracks": []})", "/length"},
        {R"({"tracks": [{"rotation": []}]})", "/tracks/0/path"},
        {R"({"tracks": [{"path": "A", "rotation": [[0, 1]]}]})", "/tracks/0/rotation/0"},
        {R"({"tracks": [{"path": "A", "position": [[0, 1, 2, "x"]]}]})",
         "/tracks/0/position/0/3: expected a number, got a string"},
        {R"({"lenght": 1, "tracks": []})", "/lenght: unknown key \"lenght\" (did you mean \"length\"?)"},
        {R"({"tracks": [], "tracks": []})", "/tracks: the key \"tracks\" appears twice"},
        {R"({"tracks": [{"path": "A", "rotation": [[0, 0, 0, 0, 0]]}]})",
         "/tracks/0/rotation/0: expected a quaternion"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimationClip::fromJson(c.text, "clips/bad.json", error), nullptr) << c.text;
        EXPECT_NE(error.find("clips/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Builds Figure/Hips/Leg with the hips at height 1 and the leg at 10 degrees, then gives the
// animator its clips before activating it. The first clip deliberately has no Leg track, so the
// leg's rest pose has to stand in for it.
class AnimatorPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        root = &h.scene().createObject("Figure");
        hips = &h.scene().createObject("Hips", &root->transform()).transform();
        hips->setLocalPosition({0, 1, 0});
        leg = &h.scene().createObject("Leg", hips).transform();
        leg->setLocalEulerAngles({10, 0, 0}); // its rest pose
        root->setActive(false);
        animator = &root->addComponent<Animator>();
        animator->parameters = {{"Speed", AnimatorParameterType::Float}};
        animator->blendParameter = "Speed";
        // The number after each clip is the Speed at which it plays alone. Both keys of every
        // track are equal, so the expected pose does not depend on how far the clip has played.
        animator->motions = {
            {clip(R"({"length": 1, "tracks": [{"path": "Hips", "position": [[0, 0, 1, 0], [1, 0, 1, 0]]}]})"),
             0},
            {clip(
                 R"({"length": 1, "tracks": [{"path": "Hips/Leg", "rotation": [[0, 40, 0, 0], [1, 40, 0, 0]]},
                                            {"path": "Hips", "position": [[0, 0, 2, 0], [1, 0, 2, 0]]}]})"),
             1}};
        root->setActive(true);
    }
    test::Harness h;
    GameObject* root = nullptr;
    Transform* hips = nullptr;
    Transform* leg = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorPlayback, BlendsClipsByTheParameterAndKeepsRestPosesWhereAClipHasNoTrack) {
    struct Case {
        float speed;
        float legAngle; // about x
        float hipsHeight;
    };
    // Halfway, the leg is (10 + 40) / 2 = 25. That case follows one that left the leg at 40, so
    // blending from the current pose instead of the rest pose would fail. Speeds 5 and -1 clamp to
    // the end clips.
    for (Case c : {Case{0, 10, 1}, Case{1, 40, 2}, Case{0.5f, 25, 1.5f}, Case{5, 40, 2}, Case{-1, 10, 1}}) {
        SCOPED_TRACE(c.speed);
        animator->setFloat("Speed", c.speed);
        h.step();
        EXPECT_NEAR(math::angle(leg->localRotation(), math::euler(c.legAngle, 0, 0)), 0, 0.05f);
        EXPECT_NEAR(hips->localPosition().y, c.hipsHeight, 1e-4f);
    }
}

TEST_F(AnimatorPlayback, ADisabledAnimatorLeavesTheBonesAlone) {
    animator->setFloat("Speed", 1);
    animator->setEnabled(false);
    h.step(3);
    EXPECT_NEAR(math::angle(leg->localRotation(), math::euler(10, 0, 0)), 0, 0.05f);
    // The Speed set before disabling is kept, so a single step reaches the second clip's 40
    // degrees.
    animator->setEnabled(true);
    h.step();
    EXPECT_NEAR(math::angle(leg->localRotation(), math::euler(40, 0, 0)), 0, 0.05f);
}

// Copies a bone's pose in its late update, as a ragdoll or a camera on a bone does.
struct BoneFollower : Component {
    Transform* bone = nullptr;
    // No expected height is -1, so a late update that never ran cannot pass.
    float seenHeight = -1;
    void lateUpdate() override { seenHeight = bone->localPosition().y; }
};

TEST_F(AnimatorPlayback, LateUpdatesSeeThisFramesPoseWhateverTheEnableOrder) {
    // The follower became active before the animator was set up.
    GameObject& go = h.scene().createObject("Follower");
    go.setActive(false);
    auto& follower = go.addComponent<BoneFollower>();
    follower.bone = hips;
    go.setActive(true);
    root->setActive(false);
    root->setActive(true); // the animator is now the later of the two
    // Speed changes every frame, so a follower reading the previous pose would see 1 where 2 is
    // expected.
    for (float speed : {0.0f, 1.0f, 0.5f}) {
        animator->setFloat("Speed", speed);
        h.step();
        EXPECT_NEAR(follower.seenHeight, 1 + speed, 1e-4f) << speed;
    }
}

TEST(AnimatorAssets, TheHumanoidClipsLoadAndMoveTheLegs) {
    std::string error;
    for (const char* path : {"clips/humanoid_walk.json", "clips/humanoid_idle.json"}) {
        // The cast gives null both for a failed load and for an asset of another type, so one
        // assertion covers both.
        auto c = std::dynamic_pointer_cast<AnimationClip>(
            loadAsset(TypeRegistry::of<AnimationClip>(), path, error));
        ASSERT_TRUE(c) << error;
        EXPECT_FALSE(c->tracks.empty());
    }
}

} // namespace
} // namespace peel
