#include "game/scraper/bricks.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

// The scraper body drives into real markers, walls and figures at 2 units a second.
using Course = ScraperTest;

GameObject* generatorOf(const ScraperTest::Run& run) {
    return run.listener->spiralGenerator.get();
}

TEST_F(Course, EndMarkerStopsTheStrokeAndStartMarkerResumesScraping) {
    Run run = makeRun();
    box("ZoneEnd", "end", {0, 0.5f, 3}, {4, 4, 0.5f}, true);
    box("ZoneStart", "start", {0, 0.5f, 13}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    GameObject* first = generatorOf(run);
    ASSERT_TRUE(first);
    EXPECT_TRUE(run.grass->activeSelf());

    ASSERT_GT(stepUntil([&] { return logLines("end") > 0; }), 0);
    // The marker's flags and the press handler's stop land in the same frame.
    EXPECT_FALSE(run.listener->_input);
    EXPECT_TRUE(run.listener->canscrap);
    EXPECT_TRUE(run.listener->stop);
    EXPECT_TRUE(run.listener->trigered);
    EXPECT_EQ(logLines("stope"), 1);
    EXPECT_FALSE(run.grass->activeSelf());
    EXPECT_FALSE(run.effect->gameObject().activeSelf());
    auto* g = first->getComponent<MeshGenerator>();
    EXPECT_FALSE(g->scrape);
    EXPECT_TRUE(g->enabled());
    EXPECT_TRUE(run.listener->scraperDown);
    const float stoppedAt = g->tEnd;

    // Released inside the zone: the blade rises, the generator is not stopped again.
    h.step(10);
    const float bladeDown = run.blade->localPosition().y;
    release();
    h.step();
    EXPECT_NEAR(run.blade->localPosition().y, bladeDown + 2, 1e-4f);
    EXPECT_FALSE(run.listener->scraperDown);
    EXPECT_EQ(g->tEnd, stoppedAt);
    EXPECT_TRUE(g->enabled());
    EXPECT_EQ(logLines("stope"), 1);

    // A press inside the zone starts nothing.
    press();
    h.step(5);
    EXPECT_FALSE(run.listener->scraperDown);
    EXPECT_EQ(generatorOf(run), first);

    // A spiral stopped by a zone removes itself after its life span.
    Ref<GameObject> firstRef(first);
    ASSERT_GT(stepUntil([&] { return !firstRef; }, 400), 0);
    EXPECT_GT(h.time().time - stoppedAt, 3.0f);

    ASSERT_GT(stepUntil([&] { return logLines("start") > 0; }), 0);
    EXPECT_TRUE(run.listener->_input);
    EXPECT_FALSE(run.listener->canscrap);
    EXPECT_FALSE(run.listener->stop);
    EXPECT_FALSE(run.listener->trigered);
    EXPECT_TRUE(run.effect->gameObject().activeSelf());
    EXPECT_EQ(logLines("input"), 0);
    h.step();
    // Still held: the next frame starts a new stroke.
    EXPECT_TRUE(run.listener->scraperDown);
    ASSERT_TRUE(generatorOf(run));
    EXPECT_NE(generatorOf(run), first);
}

struct HeldCase {
    float blade, body, bladeAfter; // bladeAfter: local to the body
};
class HeldThroughZone : public ScraperTest, public ::testing::WithParamInterface<HeldCase> {};

// A stroke held through a zone ends at the "start" marker (the blade rises by
// one unit only when the body rides above 1), and the press handler, running
// after the marker in the same frame, starts the next stroke at once.
TEST_P(HeldThroughZone, StartMarkerEndsTheHeldStroke) {
    const HeldCase c = GetParam();
    Run run = makeRun(c.blade, c.body);
    box("ZoneEnd", "end", {0, c.body, 3}, {4, 4, 0.5f}, true);
    box("ZoneStart", "start", {0, c.body, 5}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    GameObject* first = generatorOf(run);
    ASSERT_TRUE(first);
    ASSERT_GT(stepUntil([&] { return logLines("start") > 0; }), 0);
    EXPECT_EQ(logLines("input"), 1);
    EXPECT_TRUE(run.listener->scraperDown);
    EXPECT_NEAR(run.blade->localPosition().y, c.bladeAfter, 1e-4f);
    ASSERT_TRUE(generatorOf(run));
    EXPECT_NE(generatorOf(run), first);
    EXPECT_EQ(played("cut"), 2);
}

INSTANTIATE_TEST_SUITE_P(Heights, HeldThroughZone,
                         ::testing::Values(HeldCase{2, 0.5f, -0.5f}, HeldCase{3.5f, 1.5f, -1}));

TEST_F(Course, SecondEndWithoutStartChangesNothing) {
    Run run = makeRun();
    box("ZoneEnd", "end", {0, 0.5f, 3}, {4, 4, 0.5f}, true);
    box("ZoneEnd2", "end", {0, 0.5f, 5}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    ASSERT_GT(stepUntil([&] { return logLines("end") > 0; }), 0);
    // Lift the flags the zone set, as if something else had; the second marker must not set them again.
    run.listener->canscrap = false;
    h.stepSeconds(2);
    EXPECT_GT(run.body->transform().position().z, 5.5f);
    EXPECT_EQ(logLines("end"), 1);
    EXPECT_FALSE(run.listener->canscrap);
    EXPECT_TRUE(run.movement->inNoScrapingZone());
}

TEST_F(Course, StartWithoutEndChangesNothing) {
    Run run = makeRun();
    box("ZoneStart", "start", {0, 0.5f, 3}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    GameObject* first = generatorOf(run);
    run.effect->gameObject().setActive(false);
    h.stepSeconds(2.5f);
    EXPECT_GT(run.body->transform().position().z, 3.5f);
    EXPECT_EQ(logLines("start"), 0);
    EXPECT_EQ(logLines("input"), 0);
    EXPECT_FALSE(run.effect->gameObject().activeSelf());
    EXPECT_TRUE(run.listener->scraperDown);
    EXPECT_EQ(generatorOf(run), first);
}

TEST_F(Course, EndpointTurnsTheCameraAndWinsFiveSecondsLater) {
    Run run = makeRun();
    box("Finish", "endpoint", {0, 0.5f, 3}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    GameObject* generator = generatorOf(run);
    ASSERT_TRUE(generator);
    ASSERT_GT(stepUntil([&] { return !run.listener->_input; }), 0);
    const float enteredAt = h.time().time;
    auto* g = generator->getComponent<MeshGenerator>();
    EXPECT_FALSE(g->scrape);
    EXPECT_FALSE(run.cameraFollow->enabled());
    EXPECT_EQ(run.movement->velocity, Vec3(0));
    EXPECT_EQ(run.movement->targetFov(), 106);
    const float firstStop = g->tEnd;

    h.stepSeconds(1);
    EXPECT_NEAR(glm::length(run.rigidbody->velocity()), 0, 1e-3f);
    EXPECT_TRUE(math::approximately(run.camera->transform().position(), run.movepoint->position()));
    const Vec3 view = run.camera->transform().eulerAngles();
    EXPECT_NEAR(view.x, 0, 1e-3f);
    EXPECT_NEAR(view.y, 298, 1e-3f);
    EXPECT_NEAR(view.z, 5, 1e-3f);
    EXPECT_GT(run.camera->fieldOfView, 90);

    // A release during the finish still ends the stroke: a second stop, then disabled.
    release();
    h.step();
    EXPECT_GT(g->tEnd, firstStop);
    EXPECT_FALSE(g->enabled());
    EXPECT_FALSE(winPanel->activeSelf());

    ASSERT_GT(stepUntil([&] { return winPanel->activeSelf(); }), 0);
    EXPECT_NEAR(h.time().time - enteredAt, 5, 0.05f);
    EXPECT_EQ(played("win"), 1);
    EXPECT_FALSE(run.listener->enabled());
}

TEST_F(Course, EachEndpointEntryWinsAgain) {
    Run run = makeRun();
    box("Finish", "endpoint", {0, 0.5f, 3}, {4, 4, 0.5f}, true);
    h.step();
    press();
    h.step();
    ASSERT_GT(stepUntil([&] { return !run.listener->_input; }), 0);
    const float first = h.time().time;
    // Back out and in again.
    h.step(30);
    run.body->transform().setPosition({0, 0.5f, 0});
    run.movement->velocity = {0, 0, 2};
    h.step(60);
    run.movement->velocity = {0, 0, 2};
    float second = -1;
    for (int i = 0; i < 200 && second < 0; ++i) {
        h.step();
        if (run.movement->velocity == Vec3(0)) second = h.time().time;
    }
    ASSERT_GT(second, first);
    stepUntil([&] { return played("win") == 1; }, 600);
    EXPECT_NEAR(h.time().time - first, 5, 0.05f);
    stepUntil([&] { return played("win") == 2; }, 600);
    EXPECT_NEAR(h.time().time - second, 5, 0.05f);
}

class Crash : public ScraperTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Crash, WallIronOrFigureBoxEndsTheRun) {
    Run run = makeRun();
    box("Obstacle", GetParam(), {0, 0.5f, 3}, {4, 2, 0.5f});
    h.step();
    press();
    h.step();
    const int shakesBefore = shakes().shakesStarted();
    ASSERT_GT(stepUntil([&] { return !run.movement->enabled(); }), 0);
    // One shake per part of the scraper, all in the crash's frame.
    EXPECT_EQ(shakes().shakesStarted() - shakesBefore, 2);
    EXPECT_TRUE(run.partA->getComponent<Rigidbody>());
    EXPECT_TRUE(run.partB->getComponent<Rigidbody>());
    EXPECT_FALSE(run.body->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(run.cameraFollow->enabled());
    EXPECT_TRUE(run.listener->stop);
    EXPECT_EQ(run.movement->velocity, Vec3(0));
    EXPECT_EQ(played("dead"), 1);
    EXPECT_EQ(played("lost"), 1);
    EXPECT_TRUE(paused("cut"));
    EXPECT_FALSE(run.listener->enabled());
    EXPECT_FALSE(levelPanel->activeSelf());
    EXPECT_FALSE(lostPanel->activeSelf());
    h.stepSeconds(1.6f);
    EXPECT_TRUE(lostPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Tags, Crash, ::testing::Values("bricks", "iron", "stickmanbox"));

// The wall takes the crash: the pieces around where the scraper hit fly out
// of it, away from the scraper; the rest shake and settle where they were.
TEST_F(Course, ACrashKnocksOutThePiecesWhereTheScraperHitAndShakesTheRest) {
    Run run = makeRun();
    GameObject& wall = box("Wall", "bricks", {0, 0.5f, 3}, {4, 2, 0.5f});
    auto& pieces = wall.addComponent<bricks>();
    GameObject& hit = object("Hit", {0, 0.5f, 3}, &wall.transform());
    GameObject& far = object("Far", {1.8f, 1.5f, 3}, &wall.transform());
    pieces.childern = {hit, far};
    const Vec3 farAt = far.transform().localPosition();
    h.step();
    press();
    h.step();
    ASSERT_GT(stepUntil([&] { return !run.movement->enabled(); }), 0);
    EXPECT_EQ(hit.transform().parent(), nullptr);
    ASSERT_TRUE(hit.getComponent<Rigidbody>());
    EXPECT_GT(hit.getComponent<Rigidbody>()->velocity().z, 0);
    EXPECT_TRUE(far.transform().isChildOf(wall.transform()));
    EXPECT_FALSE(far.getComponent<Rigidbody>());
    EXPECT_TRUE(pieces.shaking());
    bool moved = false;
    for (int i = 0; i < 20; ++i, h.step())
        moved = moved || far.transform().localPosition() != farAt;
    EXPECT_TRUE(moved);
    h.stepSeconds(0.5f);
    EXPECT_GT(hit.transform().position().z, 3.3f);
    EXPECT_FALSE(pieces.shaking());
    EXPECT_EQ(far.transform().localPosition(), farAt);
}

TEST_F(Course, UntaggedWallIsNoCrash) {
    Run run = makeRun();
    box("Obstacle", "Untagged", {0, 0.5f, 3}, {4, 2, 0.5f});
    h.step();
    press();
    h.stepSeconds(2);
    EXPECT_TRUE(run.movement->enabled());
    EXPECT_EQ(played("lost"), 0);
}

TEST_F(Course, TouchingAFigureLosesAndTheScraperFallsApart) {
    Run run = makeRun();
    box("Figure", "stickman", {0, 0.5f, 3}, {1, 2, 0.5f}, true);
    h.step();
    press();
    h.step();
    const int shakesBefore = shakes().shakesStarted();
    ASSERT_GT(stepUntil([&] { return logLines("triggered") > 0; }), 0);
    EXPECT_EQ(shakes().shakesStarted() - shakesBefore, 2);
    EXPECT_TRUE(run.rigidbody->useGravity);
    EXPECT_TRUE(run.partA->getComponent<Rigidbody>());
    EXPECT_FALSE(run.movement->enabled());
    EXPECT_FALSE(run.listener->enabled());
    EXPECT_EQ(played("lost"), 1);
    // Left to physics, the body falls.
    const float y = run.body->transform().position().y;
    h.stepSeconds(0.5f);
    EXPECT_LT(run.body->transform().position().y, y - 0.5f);
}

TEST_F(Course, APressedDownScraperRidesOverTheSeamOntoABridge) {
    // Ground up to z = 10, a bridge after it, both with their top at 0. A
    // brick pressing the body a centimetre into the ground just before the
    // seam must not leave its front stuck on the bridge's edge.
    Run run = makeRun(2, 0.55f);
    box("Ground", "Untagged", {0, -0.5f, 5}, {8, 1, 10});
    box("Bridge", "Untagged", {0, -0.15f, 15}, {4, 0.3f, 10});
    run.movement->velocity = {0, 0, 5};
    h.step();
    press();
    h.step();
    ASSERT_GT(stepUntil([&] { return run.body->transform().position().z > 8; }), 0);
    // The brick keeps pressing while the body crosses.
    const int crossed = stepUntil(
        [&] {
            run.rigidbody->addForce({0, -400, 0});
            return run.body->transform().position().z > 14;
        },
        120);
    EXPECT_GT(crossed, 0);
    EXPECT_TRUE(run.movement->enabled());
    EXPECT_EQ(played("lost"), 0);
}

// A scraper driving for 8 s of play: stopped dead by an untagged wall (a seam
// or a wedged brick is the same to the player), crawling, driving freely, or
// standing at the finish.
struct StallCase {
    const char* name;
    float speed;
    const char* obstacle; // tag of a box 3 units ahead, "" for none
    bool loses;
};
class Stall : public ScraperTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stall, AScraperThatMakesNoProgressForThreeSecondsLoses) {
    const StallCase& k = GetParam();
    Run run = makeRun();
    run.movement->velocity = {0, 0, k.speed};
    if (*k.obstacle)
        box("Obstacle", k.obstacle, {0, 0.5f, 3}, {4, 2, 0.5f}, std::string(k.obstacle) == "endpoint");
    // The level waits frozen for the press: that wait is no stall.
    h.step(600);
    press();
    h.step();
    const int lostAt = stepUntil([&] { return !run.movement->enabled(); }, 8 * 60);
    EXPECT_EQ(lostAt > 0, k.loses);
    EXPECT_EQ(played("lost"), k.loses ? 1 : 0);
    EXPECT_EQ(logLines("stalled"), k.loses ? 1 : 0);
    if (!k.loses) return;
    // The wall stops a 2 unit/s scraper about a second in; three more to give up.
    if (k.speed == 2) {
        EXPECT_NEAR(lostAt / 60.0f, 1.0f + ScraperMovement::StallSeconds, 0.5f);
    }
    EXPECT_FALSE(run.listener->enabled());
    EXPECT_EQ(run.movement->velocity, Vec3(0));
    h.stepSeconds(1.6f);
    EXPECT_TRUE(lostPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, Stall,
                         ::testing::Values(StallCase{"Wedged", 2, "Untagged", true},
                                           StallCase{"Crawling", 0.05f, "", true},
                                           StallCase{"DrivingFreely", 2, "", false},
                                           StallCase{"AtTheFinish", 2, "endpoint", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace peel::test
