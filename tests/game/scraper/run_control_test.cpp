#include "scraper_fixture.h"

namespace peel::test {
namespace {

using RunControl = ScraperTest;

TEST_F(RunControl, LevelStaysFrozenUntilTheFirstHeldFrame) {
    Run run = makeRun();
    h.step(); // the level's first frame, which freezes it
    const float frozenAt = h.time().time;
    h.step(30);
    EXPECT_EQ(h.time().timeScale, 0);
    EXPECT_EQ(h.time().time, frozenAt);
    EXPECT_EQ(run.body->transform().position(), Vec3(0, 0.5f, 0));
    EXPECT_FALSE(run.listener->spiralGenerator);
    EXPECT_TRUE(haptics().initialized());
    EXPECT_TRUE(haptics().requests().empty());

    press();
    h.step();
    // The first held frame unfreezes time and starts a stroke at once.
    EXPECT_EQ(h.time().timeScale, 1);
    EXPECT_TRUE(run.listener->scraperDown);
    ASSERT_TRUE(run.listener->spiralGenerator);
    EXPECT_TRUE(run.trail->emitting);
    EXPECT_EQ(run.body->transform().position(), Vec3(0, 0.5f, 0));

    h.step(60);
    // One 20 ms tap for every held frame; the body drives forward at 2 units a second.
    EXPECT_EQ(vibrations(20), 61);
    EXPECT_NEAR(run.body->transform().position().z, 2.0f, 0.1f);
    EXPECT_NEAR(run.body->transform().position().y, 0.5f, 1e-4f);
}

struct BladeCase {
    float start, down, up;
};

class BladeHeights : public ScraperTest, public ::testing::WithParamInterface<BladeCase> {};

// Above 1 the blade is lowered by 2; at 1 or below it stays, yet still rises by 2.
TEST_P(BladeHeights, StrokeLowersAndRaisesTheBlade) {
    const BladeCase c = GetParam();
    Run run = makeRun(c.start);
    press();
    h.step(2);
    EXPECT_NEAR(run.blade->position().y, c.down, 1e-5f);
    EXPECT_EQ(played("cut"), 1);
    GameObject* generator = run.listener->spiralGenerator.get();
    ASSERT_TRUE(generator);
    release();
    h.step();
    EXPECT_NEAR(run.blade->position().y, c.up, 1e-5f);
    EXPECT_TRUE(paused("cut"));
    EXPECT_EQ(played("jump"), 1);
    EXPECT_FALSE(run.listener->scraperDown);
    EXPECT_FALSE(run.listener->spiralGenerator);
    EXPECT_FALSE(run.trail->emitting);
    EXPECT_EQ(run.listener->downtime_, 0);
    // The released spiral stopped, is disabled and stays in the level.
    auto* g = generator->getComponent<MeshGenerator>();
    EXPECT_FALSE(g->scrape);
    EXPECT_FALSE(g->enabled());
    EXPECT_TRUE(generator->getComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(generator->getComponent<FollowScraper>()->enabled());
    h.step(300);
    EXPECT_TRUE(Ref<GameObject>(generator));
}

INSTANTIATE_TEST_SUITE_P(Heights, BladeHeights,
                         ::testing::Values(BladeCase{2, 0, 2}, BladeCase{1.25f, -0.75f, 1.25f},
                                           BladeCase{1, 1, 3}, BladeCase{0.5f, 0.5f, 2.5f}));

TEST_F(RunControl, GeneratorIsClonedAtTheBladeAndFollowsIt) {
    Run run = makeRun();
    press();
    h.step();
    GameObject* generator = run.listener->spiralGenerator.get();
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->getComponent<FollowScraper>()->scraper.get(), run.blade);
    EXPECT_TRUE(math::approximately(generator->transform().position(), run.blade->position()));
    EXPECT_EQ(generator->tag(), "spirel");
    h.step(30);
    // The blade rides on the body; the spiral keeps to it.
    EXPECT_GT(run.blade->position().z, 1.5f);
    EXPECT_NEAR(generator->transform().position().z, run.blade->position().z, 0.05f);
    release();
    h.step(30);
    // Released, it flies off on its own.
    EXPECT_GT(generator->transform().position().z, run.blade->position().z + 2);
}

// Frames of a quarter second add up exactly, so a hold can be exactly 1.5 s long.
class BoostTest : public ScraperTest {
protected:
    BoostTest() {
        h.time().maximumDeltaTime = 1;
        h.time().maxFixedStepsPerFrame = 20;
    }
    void frame() { h.engine().step(0.25f); }
};

TEST_F(BoostTest, BoostNeedsMoreThanOneAndAHalfSeconds) {
    Run run = makeRun();
    run.camera->fieldOfView = 60;
    frame(); // freezes the level
    press();
    frame(); // unfreezes; this frame adds nothing
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(run.listener->downtime_, 1.5f);
    EXPECT_FALSE(run.listener->boost);
    EXPECT_FALSE(run.effect->isEmitting());
    EXPECT_EQ(shakes().shakesStarted(), 0);

    frame();
    EXPECT_TRUE(run.listener->boost);
    EXPECT_EQ(played("boost"), 1);
    EXPECT_TRUE(run.effect->isEmitting());
    EXPECT_EQ(shakes().shakesStarted(), 1);
    EXPECT_EQ(tweens().activeCount(run.effect->transform()), 1);
    frame();
    EXPECT_EQ(shakes().shakesStarted(), 1); // once per hold
    EXPECT_GT(run.effect->transform().localScale().x, 1.0f);
    // Both the press handler (towards 95) and the body (towards 60) steer the one camera.
    EXPECT_GT(run.camera->fieldOfView, 60.0f);
    EXPECT_LT(run.camera->fieldOfView, 95.0f);

    release();
    frame();
    EXPECT_TRUE(run.shock->isEmitting());
    EXPECT_EQ(shakes().shakesStarted(), 2);
    EXPECT_FALSE(run.listener->boost);
    EXPECT_FALSE(run.effect->isEmitting());
    EXPECT_EQ(run.effect->transform().localScale(), Vec3(1));
}

TEST_F(BoostTest, ReleaseBeforeTheBoostHasNoShock) {
    Run run = makeRun();
    frame();
    press();
    for (int i = 0; i < 7; ++i)
        frame();
    release();
    frame();
    EXPECT_FALSE(run.shock->isEmitting());
    EXPECT_EQ(shakes().shakesStarted(), 0);
}

} // namespace
} // namespace peel::test

namespace peel::test {
namespace {

TEST_F(RunControl, FirstTouchActsAsThePress) {
    Run run = makeRun();
    h.step();
    inputStage().inject(InputEvent::touch(0, TouchPhase::Began, {540, 600}));
    h.step();
    EXPECT_EQ(h.time().timeScale, 1);
    EXPECT_TRUE(run.listener->scraperDown);
    // A second finger changes nothing; lifting the first ends the stroke.
    inputStage().inject(InputEvent::touch(1, TouchPhase::Began, {200, 600}));
    h.step(10);
    inputStage().inject(InputEvent::touch(0, TouchPhase::Ended, {540, 600}));
    h.step();
    EXPECT_FALSE(run.listener->scraperDown);
    EXPECT_EQ(played("cut"), 1);
}

} // namespace
} // namespace peel::test
