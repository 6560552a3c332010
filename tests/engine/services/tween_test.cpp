/*
 * Checks a tween manager that runs as an engine stage and changes transforms, or a float behind a
 * getter and setter, a little in each frame. A test starts a tween, steps the harness a known
 * number of frames and compares the result with a value worked out by hand. Linear easing is used
 * where the numbers matter, since the share of time is then the share of the way. The other tests
 * follow a tween's life: loops, completions, kills, frozen time and destroyed targets.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/services/tween.h"
#include "support/harness.h"

namespace peel {
namespace {

// 60 frames per second; 0.5 s is exactly 30 frames.
class TweenTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so h has to stay above tweens. The
    // engine owns the manager; the fixture keeps only a reference.
    TweenTest() : tweens(h.engine().addStage(std::make_unique<TweenManager>())) {}
    Transform& make(const Vec3& at = Vec3(0)) {
        GameObject& go = h.scene().createObject("Tweened");
        go.transform().setPosition(at);
        return go.transform();
    }
    test::Harness h;
    TweenManager& tweens;
};

TEST_F(TweenTest, LinearMoveKeepsTimeAndCompletesOnceOnTheLastFrame) {
    Transform& t = make();
    int completions = 0;
    tweens.move(t, Vec3(3, 0, 6), 0.5f).setEase(Ease::Linear).onComplete([&] { ++completions; });
    // 15 of 30 frames is half the way: x is 1.5 of 3 and z is 3 of 6.
    h.step(15);
    EXPECT_NEAR(t.position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(t.position().z, 3.0f, 1e-4f);
    // Stops at frame 29, one short of the end, so a completion that came a frame early would show.
    h.step(14);
    EXPECT_EQ(completions, 0);
    h.step(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t.position(), Vec3(3, 0, 6)); // lands exactly on the end value
    // Further frames prove that the finished tween is gone and cannot complete a second time.
    h.step(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsAnEaseOut) {
    Transform& t = make();
    auto& tw = tweens.moveX(t, 4, 1.0f);
    EXPECT_EQ(tw.ease(), Ease::Default);
    // 30 of 60 frames gives t = 0.5, and 1 - 0.5 * 0.5 = 0.75 of the 4 units is 3.
    h.step(30);
    // Out-quad: three quarters of the way at half time.
    EXPECT_NEAR(t.position().x, 3.0f, 1e-3f);
}

TEST(Ease, CurvesStartAtZeroEndAtOneAndKnownMidpoints) {
    // Relies on the enum values being consecutive. A curve added after OutElastic is not covered
    // until this bound moves.
    for (int e = int(Ease::Default); e <= int(Ease::OutElastic); ++e) {
        EXPECT_NEAR(evaluateEase(Ease(e), 0), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(evaluateEase(Ease(e), 1), 1.0f, 1e-5f) << e;
    }
    // The values follow from the formulas: InOutQuad at 0.25 is 2 * 0.0625 = 0.125, OutCubic at
    // 0.5 is 1 - 0.125 = 0.875, and OutSine at a third is the sine of 30 degrees. The last two
    // rows show that t is clamped to the range 0 to 1.
    struct Case {
        Ease ease;
        float t, value;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},  {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InOutCubic, 0.5f, 0.5f}, {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::Linear, 2.0f, 1.0f},       {Ease::Linear, -1.0f, 0.0f}};
    for (auto& c : cases)
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.value, 1e-4f) << int(c.ease) << " at " << c.t;
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.7f), 1.0f); // overshoots
}

TEST_F(TweenTest, YoyoForeverGoesBackAndForthAndNeverCompletes) {
    Transform& t = make(Vec3(10, 0, 0));
    bool completed = false;
    int legs = 0;
    // A loop count of -1 means no end, so only the step callback may run, once for each leg of 30
    // frames.
    tweens.moveX(t, 7.5f, 0.5f)
        .setEase(Ease::Linear)
        .setLoops(-1, LoopType::Yoyo)
        .onStepComplete([&] { ++legs; })
        .onComplete([&] { completed = true; });
    h.step(30);
    EXPECT_NEAR(t.position().x, 7.5f, 1e-4f);
    h.step(15);
    EXPECT_NEAR(t.position().x, 8.75f, 1e-4f); // halfway back
    h.step(15);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-4f);
    // Brings the total to 30 + 15 + 15 + 300 = 360 frames, which is 12 legs of 30.
    h.step(300);
    EXPECT_FALSE(completed);
    EXPECT_EQ(legs, 12);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-3f); // an even number of legs: back at the start
}

TEST_F(TweenTest, LoopTypesRestartAndIncrementalAndAFiniteCount) {
    Transform &a = make(), &b = make();
    int doneA = 0;
    tweens.moveX(a, 1, 0.5f).setEase(Ease::Linear).setLoops(3, LoopType::Restart).onComplete([&] {
        ++doneA;
    });
    tweens.moveX(b, 1, 0.5f).setEase(Ease::Linear).setLoops(3, LoopType::Incremental);
    // 45 frames are one whole loop and half of the next. Restart begins again at 0 and is at 0.5;
    // Incremental goes on from the last end and is at 1 + 0.5.
    h.step(45); // halfway through the second loop
    EXPECT_NEAR(a.position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.position().x, 1.5f, 1e-4f);
    // Reaches frame 89 of 3 * 30 = 90, so the completion belongs to the last loop and not to each
    // one.
    h.step(44);
    EXPECT_EQ(doneA, 0);
    h.step(1);
    EXPECT_EQ(doneA, 1);
    EXPECT_NEAR(a.position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.position().x, 3.0f, 1e-5f);
}

TEST_F(TweenTest, FrozenAtTimeScaleZeroAndResumedAfter) {
    Transform& t = make();
    h.time().timeScale = 0;
    bool done = false;
    tweens.moveY(t, 2, 0.5f).setEase(Ease::Linear).onComplete([&] { done = true; });
    h.step(100);
    EXPECT_EQ(t.position().y, 0.0f);
    EXPECT_FALSE(done);
    // The 100 frozen frames added no time, so 15 more frames are the first half of the tween and y
    // is 1 of 2.
    h.time().timeScale = 1;
    h.step(15);
    EXPECT_NEAR(t.position().y, 1.0f, 1e-4f);
    h.time().timeScale = 0.5f; // slow motion stretches the second half to 30 frames
    h.step(29);
    EXPECT_FALSE(done);
    h.step(1);
    EXPECT_TRUE(done);
    EXPECT_NEAR(t.position().y, 2.0f, 1e-5f);
}

TEST_F(TweenTest, IgnoringTimeScaleRunsWhileFrozen) {
    Transform& t = make();
    h.time().timeScale = 0;
    // Measured in unscaled time, the 15 frames count as 0.25 s although the time scale is 0.
    tweens.moveX(t, 1, 0.5f).setEase(Ease::Linear).setIgnoreTimeScale();
    h.step(15);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillStopsOnlyThatTargetsTweensWithoutCompletion) {
    Transform &a = make(), &b = make();
    int completions = 0;
    tweens.moveX(a, 1, 1).onComplete([&] { ++completions; });
    tweens.scale(a, 3, 1).onComplete([&] { ++completions; });
    tweens.moveX(b, 1, 1).setEase(Ease::Linear).onComplete([&] { ++completions; });
    h.step(10);
    Vec3 held = a.position();
    // Counts the tweens it stopped: the move and the scale of a, but not the move of b.
    EXPECT_EQ(tweens.kill(a), 2);
    h.step(60);
    EXPECT_EQ(a.position(), held);
    EXPECT_EQ(completions, 1); // only b's
    EXPECT_NEAR(b.position().x, 1.0f, 1e-5f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsTheCompletion) {
    Transform& a = make();
    bool done = false;
    tweens.moveZ(a, 4, 1).onComplete([&] { done = true; });
    h.step(5);
    // The jump and the callback both happen inside this call, as no step comes before the checks.
    tweens.kill(a, true);
    EXPECT_TRUE(done);
    EXPECT_EQ(a.position().z, 4.0f);
}

TEST_F(TweenTest, TheFirstToCompleteCanKillTheOthersOfItsTarget) {
    // Several tweens of one object start together; the first to finish kills the rest.
    Transform& t = make();
    int completions = 0;
    // The tweens last 60, 66 and 72 frames. The first to end kills the others from its callback,
    // while the manager is in the middle of an update, so the manager must cope with tweens
    // vanishing under it. 200 frames are enough for any survivor to be counted.
    for (int i = 0; i < 3; ++i)
        tweens.move(t, Vec3(5, 0, 0), 1.0f + 0.1f * float(i)).setEase(Ease::Linear).onComplete([&] {
            ++completions;
            tweens.kill(t);
        });
    h.step(200);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ACompletionCanStartTheNextTweenFromWhereItEnded) {
    Transform& t = make(Vec3(1, 0, 0));
    // The callback adds a tween during the manager's own update. A frame's travel is 2.5 / 30,
    // about 0.083, so the tolerance of 0.001 below leaves no room for a frame lost or gained at
    // the hand-over.
    tweens.moveX(t, -1.5f, 0.5f).setEase(Ease::Linear).onComplete([&] {
        tweens.moveX(t, t.position().x + 2.5f, 0.5f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
    });
    h.step(30);
    EXPECT_NEAR(t.position().x, -1.5f, 1e-4f);
    h.step(30);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-3f);
    h.step(30);
    EXPECT_NEAR(t.position().x, -1.5f, 1e-3f);
}

TEST_F(TweenTest, PerAxisMoveLeavesTheOtherAxesToOtherCode) {
    Transform& t = make();
    tweens.moveZ(t, 10, 1.0f).setEase(Ease::Linear);
    for (int i = 0; i < 30; ++i) {
        // Adds up to 30 * 0.1 = 3 on x. A tween that wrote back a whole stored position would undo
        // these steps.
        t.translate(Vec3(0.1f, 0, 0), Space::World); // someone else moves x every frame
        h.step();
    }
    EXPECT_NEAR(t.position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(t.position().z, 5.0f, 1e-3f);
}

TEST_F(TweenTest, WorldAndLocalSpaceUnderAMovedParent) {
    Transform& parent = make(Vec3(10, 0, 0));
    parent.setLocalScale(Vec3(2));
    Transform &world = make(), &local = make();
    world.setParent(&parent, false);
    local.setParent(&parent, false);
    // A world target is reached whatever the parent does. The local one is carried through the
    // parent's scale of 2 and offset of 10, so local (0, 0, 4) ends at world (10, 0, 8).
    tweens.move(world, Vec3(0, 0, 4), 0.5f);
    tweens.localMove(local, Vec3(0, 0, 4), 0.5f);
    tweens.localRotate(local, Vec3(0, 90, 0), 0.5f);
    h.step(30);
    EXPECT_TRUE(math::approximately(world.position(), Vec3(0, 0, 4)));
    EXPECT_TRUE(math::approximately(local.localPosition(), Vec3(0, 0, 4)));
    EXPECT_TRUE(math::approximately(local.position(), Vec3(10, 0, 8)));
    EXPECT_TRUE(math::approximately(local.localRotation(), math::euler(0, 90, 0)));
}

TEST_F(TweenTest, RotateTakesTheShortWayAndScaleIsUniformOrPerAxis) {
    Transform& t = make();
    t.setRotation(math::euler(0, 10, 0));
    // From 10 to 350 degrees is 20 backwards or 340 forwards. Halfway along the short way is 10 -
    // 10 = 0.
    tweens.rotate(t, Vec3(0, 350, 0), 0.5f).setEase(Ease::Linear);
    h.step(15);
    EXPECT_NEAR(math::angle(t.rotation(), math::euler(0, 0, 0)), 0.0f, 0.05f); // through 0, not through 180
    h.step(15);
    EXPECT_NEAR(math::angle(t.rotation(), math::euler(0, 350, 0)), 0.0f, 0.05f);

    Transform& s = make();
    // A single number stands for all three axes.
    tweens.scale(s, 5, 0.5f);
    tweens.scaleY(make(), 2, 0.5f);
    h.step(30);
    EXPECT_EQ(s.localScale(), Vec3(5));
}

TEST_F(TweenTest, ZeroDurationAppliesAtTheNextUpdate) {
    Transform& t = make();
    t.setLocalScale(Vec3(5));
    bool done = false;
    // Nothing is applied inside the call, so a callback chained after it is still in time to be
    // run.
    tweens.scale(t, Vec3(1), 0).onComplete([&] { done = true; });
    EXPECT_EQ(t.localScale(), Vec3(5));
    h.step();
    EXPECT_EQ(t.localScale(), Vec3(1));
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, DestroyedTargetDropsItsTweenSilently) {
    Transform& t = make();
    bool done = false;
    tweens.moveX(t, 1, 0.2f).onComplete([&] { done = true; });
    h.step(2);
    // Destroyed after 2 of the tween's 12 frames. From here on t must not be used; the manager has
    // to notice the loss without touching the object.
    h.scene().destroy(t.gameObject());
    h.step(30);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens.activeCount(), 0);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST_F(TweenTest, AThrowingCompletionIsLoggedAndOthersStillRun) {
    Transform &a = make(), &b = make();
    bool second = false;
    // Both tweens end in the same frame, so an exception that escaped the first callback would
    // keep the second from running.
    tweens.moveX(a, 1, 0.1f).onComplete([] { throw std::runtime_error("boom"); });
    tweens.moveX(b, 1, 0.1f).onComplete([&] { second = true; });
    h.step(10);
    EXPECT_TRUE(second);
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "boom"));
}

TEST_F(TweenTest, FloatTweenEndsWithItsOwner) {
    Transform& owner = make();
    float fov = 60;
    // A plain float has no object to watch, so the owner passed last ties the tween to one and
    // lets kill(owner) find it. Halfway from 60 to 90 is 75, where the value must then stay.
    tweens.to([&] { return fov; }, [&](float v) { fov = v; }, 90, 0.5f, &owner).setEase(Ease::Linear);
    h.step(15);
    EXPECT_NEAR(fov, 75.0f, 1e-3f);
    EXPECT_EQ(tweens.kill(owner), 1);
    h.step(30);
    EXPECT_NEAR(fov, 75.0f, 1e-3f);
}

} // namespace
} // namespace peel
