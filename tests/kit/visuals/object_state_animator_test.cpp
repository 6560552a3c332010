/*
 * Checks how a named state is applied to an animator: once a frame the component looks up the
 * active name, falls back to the default state if allowed, and writes that state's floats,
 * booleans and integers. Setting a name only stores it, so tests step a frame before they read the
 * animator. The helpers build states with one parameter of each type, and the Pose integer tells
 * which state was applied.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "kit/behaviours/object_state_animator.h"
#include "support/harness.h"

namespace peel {
namespace {

using OSA = ObjectStateAnimator;

class ObjectStateAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        go = &h.scene().createObject("Figure");
        animator = &go->addComponent<Animator>();
        animator->addParameter("Speed", AnimatorParameterType::Float);
        animator->addParameter("Crouch", AnimatorParameterType::Bool);
        animator->addParameter("Pose", AnimatorParameterType::Int);
    }
    // One parameter of each type, named as in SetUp. The lerp argument affects Speed alone; Crouch
    // and Pose take their values at once.
    static OSA::State state(const char* name, float speed, float lerp, bool crouch, int pose) {
        OSA::State s;
        s.name = name;
        OSA::FloatParameter f;
        f.name = "Speed";
        f.Value = speed;
        f.Lerp = lerp;
        s.Floats.push_back(f);
        OSA::BoolParameter b;
        b.name = "Crouch";
        b.Value = crouch;
        s.Booleans.push_back(b);
        OSA::IntParameter i;
        i.name = "Pose";
        i.Value = pose;
        s.Integers.push_back(i);
        return s;
    }
    // Fields in place before the creation hook, as a scene file sets them.
    OSA& add(bool useDefault) {
        // While the object is inactive the creation hook waits, so it finds the states filled in
        // when setActive(true) runs it. Added to an active object, the component would meet empty
        // fields.
        go->setActive(false);
        auto& c = go->addComponent<OSA>();
        c.States = {state("Run", 10, 0.5f, false, 2), state("Hide", 0, 1, true, 3)};
        c.Default = state("", 1, 1, false, 7);
        c.UseDefaultState = useDefault;
        go->setActive(true);
        return c;
    }
    test::Harness h;
    GameObject* go = nullptr;
    Animator* animator = nullptr;
};

TEST_F(ObjectStateAnimatorTest, FloatsGlideByTheLerpFractionEachFrame) {
    auto& c = add(true);
    c.setActiveState("Run");
    animator->setFloat("Speed", 0);
    // Each frame covers half of what remains to 10: 0 to 5, then 7.5, then 8.75.
    const float expected[] = {5, 7.5f, 8.75f};
    for (float e : expected) {
        h.step();
        EXPECT_FLOAT_EQ(animator->getFloat("Speed"), e);
    }
    EXPECT_FALSE(animator->getBool("Crouch"));
    EXPECT_EQ(animator->getInteger("Pose"), 2);
}

TEST_F(ObjectStateAnimatorTest, LerpIsClampedToOneAndZero) {
    struct Case {
        float lerp;
        float after;
    };
    // From 4 towards 10, a fraction of 3 counts as 1 and gives 10, and -2 counts as 0 and leaves
    // 4. Unclamped they would give 22 and -8.
    for (Case c : {Case{3, 10}, Case{1, 10}, Case{0, 4}, Case{-2, 4}}) {
        SCOPED_TRACE(c.lerp);
        ObjectStateAnimator::FloatParameter p;
        p.name = "Speed";
        p.Value = 10;
        p.Lerp = c.lerp;
        animator->setFloat("Speed", 4);
        p.Evaluate(*animator);
        EXPECT_FLOAT_EQ(animator->getFloat("Speed"), c.after);
    }
}

TEST_F(ObjectStateAnimatorTest, SettingTheStateOnlyStoresItUntilTheNextFrame) {
    auto& c = add(true);
    h.step();
    EXPECT_EQ(animator->getInteger("Pose"), 7); // the default
    c.setActiveState("Hide");
    EXPECT_EQ(c.getActiveState(), "Hide");
    EXPECT_EQ(animator->getInteger("Pose"), 7);
    h.step();
    EXPECT_TRUE(animator->getBool("Crouch"));
    EXPECT_EQ(animator->getInteger("Pose"), 3);
}

TEST_F(ObjectStateAnimatorTest, UnknownOrEmptyStateFallsBackToDefaultOrNothing) {
    struct Case {
        const char* active;
        bool useDefault;
        int pose;
    };
    // Pose 42 is what the animator holds beforehand, so reading it back shows that no state was
    // applied. The empty name is treated like an unknown one and does not pick the default by its
    // own empty name.
    const Case cases[] = {{"Fly", true, 7}, {"", true, 7}, {"Fly", false, 42}, {"", false, 42}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "'" << k.active << "' default " << k.useDefault);
        // A fresh engine for each case, since an animator keeps its last values and would carry a
        // pose into the next case.
        test::Harness local;
        GameObject& g = local.scene().createObject("F");
        auto& a = g.addComponent<Animator>();
        a.addParameter("Speed", AnimatorParameterType::Float);
        a.addParameter("Crouch", AnimatorParameterType::Bool);
        a.addParameter("Pose", AnimatorParameterType::Int);
        a.setInteger("Pose", 42);
        g.setActive(false);
        auto& c = g.addComponent<OSA>();
        c.States = {state("Run", 10, 0.5f, false, 2), state("Fly", 0, 1, false, 5)};
        // "Fly" is now only the beginning of a state's name. A lookup by prefix would apply pose
        // 5, which no case expects.
        c.States[1].name = "Flying";
        c.Default = state("", 1, 1, false, 7);
        c.UseDefaultState = k.useDefault;
        c.setActiveState(k.active);
        g.setActive(true);
        local.step();
        EXPECT_EQ(a.getInteger("Pose"), k.pose);
    }
}

TEST_F(ObjectStateAnimatorTest, ASecondStateOfTheSameNameIsIgnoredWithAWarning) {
    go->setActive(false);
    auto& c = go->addComponent<OSA>();
    // The two differ in pose, so 2 rather than 9 shows that the first one in the list wins.
    c.States = {state("Run", 10, 1, false, 2), state("Run", 0, 1, true, 9)};
    c.setActiveState("Run");
    go->setActive(true);
    h.step();
    EXPECT_EQ(animator->getInteger("Pose"), 2);
    EXPECT_TRUE(h.log().contains(LogLevel::Warning, "a second state named 'Run'"));
}

TEST_F(ObjectStateAnimatorTest, AddsAnAnimatorWhenTheObjectHasNone) {
    GameObject& bare = h.scene().createObject("Bare");
    // The object is active and no frame is stepped, so the animator has to be there by the time
    // addComponent returns.
    bare.addComponent<OSA>();
    EXPECT_NE(bare.getComponent<Animator>(), nullptr);
}

} // namespace
} // namespace peel
