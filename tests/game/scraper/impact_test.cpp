/*
 * Fires tagged, gravity-free coils along +z at targets built from primitive boxes and checks what
 * the hit does to both sides. spiral() supplies the projectile and wall() the brick target; the
 * tests then step real physics until a sign of the hit appears, so the exact frame of contact is
 * never assumed. Sounds, vibrations, camera shakes and tweens are read through counters, some of
 * them compared with a value taken before the hit. Forces are read in the step of the hit,
 * resulting motion after further steps.
 */
#include "engine/anim/animator.h"
#include "game/scraper/board.h"
#include "game/scraper/bricks.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/ragdoll.h"
#include "game/scraper/saw.h"
#include "game/scraper/stickman.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

// Launched spirals fly into real walls, boards, figures and ragdolls.
class Impact : public ScraperTest {
public:
    // The coil starts moving at 8 units a second with gravity off, so it keeps its height. With
    // the default size its front face is at z + 0.5; a wall centred 3 units ahead has its near
    // face at 2.75, leaving 2.25 units or about 0.28 s of flight, well inside the 120-step limit
    // the tests use.
    GameObject& spiral(const Vec3& position, const Vec3& size = {1, 1, 1}, float forwardForce = 50) {
        GameObject& go = object("Spiral", position);
        go.setTag("spirel");
        go.setLayer(SpiralLayer);
        auto& body = go.addComponent<Rigidbody>();
        body.useGravity = false;
        go.addComponent<BoxCollider>().size = size;
        go.addComponent<Spirel_>().forwardforce_brick = forwardForce;
        body.setVelocity({0, 0, 8});
        return go;
    }
    // A brick wall with `pieces` loose bricks as children.
    GameObject& wall(const Vec3& position, int pieces, const Vec3& size = {2, 2, 0.5f}) {
        // Bricks are both listed in childern and parented to the wall, so childCount() later tells
        // whether they were released. They sit 0.4 apart in height and get no Rigidbody here.
        GameObject& w = box("Wall", "bricks", position, size);
        auto& list = w.addComponent<bricks>();
        for (int i = 0; i < pieces; ++i)
            list.childern.push_back(
                object("Brick" + std::to_string(i), position + Vec3(0, 0.4f * i, 0), &w.transform()));
        return w;
    }
};

struct BurstCase {
    float forwardForce;
    int pieces;
};
class WallBurst : public Impact, public ::testing::WithParamInterface<BurstCase> {};

// Stops at the step in which istrigger turns true, because the forces on the pieces are inspected
// while still pending; a further step would use them up.
TEST_P(WallBurst, SpiralBurstsTheWallAndFlingsItsPieces) {
    const BurstCase c = GetParam();
    GameObject& w = wall({0, 0.5f, 3}, c.pieces);
    // Collected before the hit, so the checks afterwards do not depend on what the wall's own list
    // holds by then.
    std::vector<GameObject*> pieces;
    for (auto& p : w.getComponent<bricks>()->childern)
        pieces.push_back(p.get());
    GameObject& s = spiral({0, 0.5f, 0}, Vec3(1), c.forwardForce);
    const int shakesBefore = shakes().shakesStarted();
    ASSERT_GT(stepUntil([&] { return s.getComponent<Spirel_>()->istrigger; }, 120), 0);
    EXPECT_EQ(played("brick"), 1);
    EXPECT_EQ(vibrations(100), 1); // on every platform
    EXPECT_EQ(shakes().shakesStarted() - shakesBefore, 1);
    EXPECT_FALSE(w.getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(w.transform().childCount(), 0);
    for (GameObject* p : pieces) {
        auto* body = p->getComponent<Rigidbody>();
        ASSERT_TRUE(body);
        EXPECT_EQ(p->transform().parent(), nullptr);
        // The sideways force is a whole number from -1000 to -1, so it is never zero and always
        // points to -x. The other two axes are bounded by forwardForce in either direction.
        const Vec3 f = body->pendingForce();
        EXPECT_LE(f.x, -1);
        EXPECT_GE(f.x, -1000);
        EXPECT_EQ(f.x, std::floor(f.x));
        EXPECT_LE(std::abs(f.y), c.forwardForce);
        EXPECT_LE(std::abs(f.z), c.forwardForce);
        // With no forward force the y and z parts must vanish, while x still has to be at most -1:
        // the sideways fling does not depend on forwardForce.
        if (c.forwardForce == 0) {
            EXPECT_EQ(Vec3(0, f.y, f.z), Vec3(0));
        }
    }
    // The pieces fly off towards -x.
    h.stepSeconds(0.5f);
    for (GameObject* p : pieces)
        EXPECT_LT(p->transform().position().x, -0.001f);
}

// The second case isolates the sideways force. The third has an empty list: the loops over pieces
// do nothing, but sound, shake, vibration and the disabled collider are still required.
INSTANTIATE_TEST_SUITE_P(Walls, WallBurst,
                         ::testing::Values(BurstCase{50, 3}, BurstCase{0, 2}, BurstCase{50, 0}));

// The walls span x from -2.1 to -0.1 and from 0.1 to 2.1, and the coil spans -2 to 2, so it
// overlaps both.
TEST_F(Impact, OneSpiralBurstsOneWallAndASecondSpiralTheNext) {
    GameObject& left = wall({-1.1f, 0.5f, 3}, 1);
    GameObject& right = wall({1.1f, 0.5f, 3}, 1);
    // A spiral wide enough to touch both walls in the same step: it bursts
    // one and crumbles on the other.
    Ref<GameObject> s(spiral({0, 0.5f, 0}, {4, 1, 1}));
    // The coil may be destroyed while stepping, so the Ref is tested before it is dereferenced.
    ASSERT_GT(stepUntil([&] { return !s || s->getComponent<Spirel_>()->istrigger; }, 120), 0);
    h.step(10);
    EXPECT_FALSE(s);
    const bool leftBurst = !left.getComponent<BoxCollider>()->enabled();
    const bool rightBurst = !right.getComponent<BoxCollider>()->enabled();
    // Which wall is struck first is left open; exactly one must burst, and the rest of the test
    // works with whichever still stands.
    EXPECT_NE(leftBurst, rightBurst);
    EXPECT_EQ(played("brick"), 1);
    GameObject& standing = leftBurst ? right : left;
    EXPECT_EQ(standing.transform().childCount(), 1);

    GameObject& second = spiral({standing.transform().position().x, 0.5f, 0});
    ASSERT_GT(stepUntil([&] { return second.getComponent<Spirel_>()->istrigger; }, 120), 0);
    EXPECT_FALSE(standing.getComponent<BoxCollider>()->enabled());
    // The count runs over the whole test: one sound from the first wall plus one from this.
    EXPECT_EQ(played("brick"), 2);
}

// A stone wall stands against a coil peeled for less than its toughness:
// the coil crumbles (and is gone), the wall keeps its collider and pieces;
// it says so: the "refuse" sound, its note on screen for a while, a shudder
// of its pieces that leaves them where they were.
struct StoneCase {
    // Both are in seconds: toughness is the peeling time the wall demands, age the time the coil
    // is given.
    float toughness, age;
    bool bursts;
};
class StoneWall : public Impact, public ::testing::WithParamInterface<StoneCase> {};

TEST_P(StoneWall, OnlyACoilOldEnoughBurstsIt) {
    const StoneCase c = GetParam();
    GameObject& w = wall({0, 0.5f, 3}, 2);
    auto& stone = *w.getComponent<bricks>();
    stone.toughness = c.toughness;
    GameObject& note = object("Note");
    note.setActive(false);
    stone.refusal = note;
    // Reads the second brick, so the wall needs at least two pieces.
    const Vec3 restAt = stone.childern[1]->transform().localPosition();
    Ref<GameObject> s(spiral({0, 0.5f, 0}));
    auto& generator = s->addComponent<MeshGenerator>();
    // Peeling has to be under way before its start time is moved; the assertion on scrape confirms
    // that.
    h.step();
    ASSERT_TRUE(generator.scrape);
    // Shifting the start back ages the coil without stepping through the time.
    generator.tZero -= c.age; // peeling began that long ago
    ASSERT_GT(stepUntil([&] { return !s || s->getComponent<Spirel_>()->istrigger; }, 120), 0);
    h.step(2);
    EXPECT_EQ(!w.getComponent<BoxCollider>()->enabled(), c.bursts);
    EXPECT_EQ(w.transform().childCount(), c.bursts ? 0 : 2);
    EXPECT_EQ(played("brick"), c.bursts ? 1 : 0);
    EXPECT_EQ(bool(s), c.bursts); // a crumbled coil is removed
    EXPECT_EQ(played("refuse"), c.bursts ? 0 : 1);
    EXPECT_EQ(note.activeSelf(), !c.bursts);
    if (c.bursts) return;
    // Samples 20 frames, since a shaking brick may happen to be at its rest position in any single
    // one.
    bool moved = false;
    for (int i = 0; i < 20; ++i, h.step())
        moved = moved || stone.childern[1]->transform().localPosition() != restAt;
    EXPECT_TRUE(moved) << "the wall shudders";
    // The full refusal time is waited on top of the frames already stepped, so note and shudder
    // must both be over. The exact comparison below rules out any leftover offset.
    h.stepSeconds(stone.refusalSeconds);
    EXPECT_FALSE(note.activeSelf());
    EXPECT_FALSE(stone.shaking());
    EXPECT_EQ(stone.childern[1]->transform().localPosition(), restAt);
    EXPECT_EQ(played("refuse"), 1);
}

// An age of 0.5 stays below 1.5 even with the 0.28 s of flight added, and 2.0 is above it without.
// A toughness of 0 lets a fresh coil through.
INSTANTIATE_TEST_SUITE_P(Ages, StoneWall,
                         ::testing::Values(StoneCase{1.5f, 0.5f, false}, StoneCase{1.5f, 2.0f, true},
                                           StoneCase{0, 0, true}));

TEST_F(Impact, TheRefusalNoteGoesWhenTheLossPanelShows) {
    auto& stone = *wall({0, 0.5f, 3}, 1).getComponent<bricks>();
    GameObject& note = object("Note");
    note.setActive(false);
    stone.refusal = note;
    // Called directly, without a coil. The note is still up after ten steps, so its going one step
    // after the panel appears is the panel's doing.
    stone.refuse();
    h.step(10);
    EXPECT_TRUE(note.activeSelf());
    lostPanel->setActive(true);
    h.step();
    EXPECT_FALSE(note.activeSelf());
}

TEST_F(Impact, SpiralRemovesAFigureBox) {
    GameObject& figureBox = box("FigureBox", "stickmanbox", {0, 0.5f, 3}, {1, 2, 0.5f});
    spiral({0, 0.5f, 0});
    ASSERT_GT(stepUntil([&] { return !figureBox.activeSelf(); }, 120), 0);
}

TEST_F(Impact, SpiralShovesTheBoardAndShowsItsReward) {
    GameObject& b = box("Board", "board", {0, 0.5f, 3}, {2, 2, 0.2f});
    auto& reaction = b.addComponent<board>();
    object("Plank", {0, 0.5f, 3}, &b.transform());
    GameObject& reward = object("Reward", {0, 1.5f, 3}, &b.transform());
    reward.setActive(false);
    auto* confetti = &object("Confetti", {0, 2, 3}).addComponent<ParticleSystem>();
    confetti->Stop();
    GameObject& coinsShown = object("Coins", {0, 2, 3});
    coinsShown.setActive(false);
    reaction.popers = confetti;
    reaction.coins = coinsShown;
    GameObject& s = spiral({0, 0.5f, 0});

    ASSERT_GT(stepUntil([&] { return !b.getComponent<BoxCollider>()->enabled(); }, 120), 0);
    // The board's own reaction runs beside the spiral's.
    EXPECT_TRUE(confetti->isEmitting());
    EXPECT_TRUE(coinsShown.activeSelf());
    EXPECT_EQ(vibrations(10), 0); // a light tap only on phones
    // Taken in the step of the hit, as the coil flies on. At 60 steps a second it covers about
    // 0.13 units per step, within the 0.15 tolerance below.
    const float target = s.transform().position().z + 1;
    // The reward waits for the shove: hidden while the tween runs, shown once it has finished.
    EXPECT_FALSE(reward.activeSelf());
    EXPECT_EQ(tweens().activeCount(b.transform()), 1);
    h.stepSeconds(0.15f);
    EXPECT_NEAR(b.transform().position().z, target, 0.15f);
    EXPECT_TRUE(reward.activeSelf());
    EXPECT_EQ(tweens().activeCount(b.transform()), 0);
}

TEST_F(Impact, SpiralTipsAFigureOverAndDefusesIt) {
    GameObject& figure = box("Figure", "stickman", {0, 0.5f, 3}, {1, 2, 0.5f}, true);
    figure.addComponent<Animator>();
    auto& tip = figure.addComponent<stickman>();
    GameObject& upper = object("Upper", {0, 1, 3}, &figure.transform());
    tip.moveup = upper.transform();
    auto* confetti = &object("Confetti", {0, 2, 3}).addComponent<ParticleSystem>();
    confetti->Stop();
    tip.partypopers = confetti;
    spiral({0, 0.5f, 0});
    const int shakesBefore = shakes().shakesStarted();

    // The lost tag is the sign of the hit. Animator, sound and shake react in that same step,
    // whereas the confetti must wait until the upper body has turned.
    ASSERT_GT(stepUntil([&] { return figure.compareTag("Untagged"); }, 120), 0);
    EXPECT_FALSE(figure.getComponent<Animator>()->enabled());
    EXPECT_EQ(played("stickman"), 1);
    EXPECT_EQ(shakes().shakesStarted() - shakesBefore, 1);
    EXPECT_EQ(vibrations(10), 0);
    EXPECT_FALSE(confetti->isEmitting());
    h.stepSeconds(0.15f);
    const Vec3 angles = upper.transform().eulerAngles();
    EXPECT_NEAR(angles.z, 106, 1e-3f);
    EXPECT_NEAR(angles.x, 0, 1e-3f);
    EXPECT_NEAR(angles.y, 0, 1e-3f);
    EXPECT_TRUE(confetti->isEmitting());

    // The figure's own component still answers later spirals; the spiral's side ignores it now.
    confetti->Stop();
    // Confetti was stopped first, so seeing it emit again proves a new hit. The sound count
    // staying at 1 shows the coil's part was not repeated.
    spiral({0, 0.5f, 0});
    ASSERT_GT(stepUntil([&] { return confetti->isEmitting(); }, 120), 0);
    EXPECT_EQ(played("stickman"), 1);
}

TEST_F(Impact, KnockedFigureNoLongerEndsTheRun) {
    Run run = makeRun();
    GameObject& figure = box("Figure", "stickman", {0, 0.5f, 6}, {1, 2, 0.5f}, true);
    figure.addComponent<Animator>();
    h.step();
    press();
    h.step();
    spiral({0, 0.5f, 1.5f});
    h.stepSeconds(4);
    EXPECT_EQ(run.cameraFollow->pushed(), 0) << "a stick figure only tips over: no push";
    EXPECT_TRUE(figure.compareTag("Untagged"));
    // Past the figure's far face at 6.25, so the scraper really drove through its place.
    EXPECT_GT(run.body->transform().position().z, 6.5f);
    EXPECT_TRUE(run.movement->enabled());
    EXPECT_EQ(logLines("triggered"), 0);
    EXPECT_EQ(played("lost"), 0);
}

// The camera pushes in on a ragdoll figure the coil hits, watches its hips
// fly for a moment, then is back at its place and its own rotation.
TEST_F(Impact, TheCameraPushesInOnAHitRagdollAndComesBack) {
    Run run = makeRun();
    GameObject& figure = box("Ragdoll", "stickman", {0, 0.5f, 6}, {1, 2, 0.5f}, true);
    auto& doll = figure.addComponent<ragdoll>();
    auto& hips = object("Hips", {0, 1, 6}).addComponent<Rigidbody>();
    hips.isKinematic = true;
    doll.rb.push_back(hips);
    h.step();
    press();
    h.step();
    spiral({0, 0.5f, 1.5f});
    const Quat rest = run.camera->transform().rotation();
    float pushed = 0, closest = 1e9f;
    bool turned = false;
    // Extremes are gathered over 240 steps because the push is temporary. Distance is measured to
    // the figure's starting place, not to the flying hips.
    for (int i = 0; i < 240; ++i, h.step()) {
        pushed = std::max(pushed, run.cameraFollow->pushed());
        closest = std::min(closest, glm::distance(run.camera->transform().position(),
                                                  Vec3(0, 0.5f + Spirel_::FigureFocusHeight, 6)));
        turned = turned || run.camera->transform().rotation() != rest;
    }
    EXPECT_EQ(pushed, 1);
    // Usually about 10 units off; closed in to pushView from the figure.
    EXPECT_NEAR(closest, glm::length(run.cameraFollow->pushView), 0.3f)
        << "the camera closed in on the figure";
    EXPECT_TRUE(turned) << "the camera turned to watch it";
    EXPECT_EQ(run.cameraFollow->pushed(), 0);
    EXPECT_EQ(run.camera->transform().rotation(), rest);
    EXPECT_LT(glm::distance(run.camera->transform().position(),
                            run.body->transform().position() + run.cameraFollow->offset),
              0.1f);
}

TEST_F(Impact, SpiralFlingsTheRagdoll) {
    // Left untagged, so the reaction has to come from the ragdoll component and not from the
    // "stickman" tag.
    GameObject& figure = box("Ragdoll", "Untagged", {0, 0.5f, 3}, {1, 2, 0.5f}, true);
    auto& doll = figure.addComponent<ragdoll>();
    // A figure stands on held bodies: the shove lets a kinematic one go too.
    for (bool held : {true, false}) {
        auto& body = object(held ? "Hips" : "Head", {0, 5, 10}).addComponent<Rigidbody>();
        body.useGravity = false;
        body.isKinematic = held;
        doll.rb.push_back(body);
    }
    spiral({0, 0.5f, 0});
    ASSERT_GT(stepUntil([&] { return played("stickman") > 0; }, 120), 0);
    // One start per body part.
    EXPECT_EQ(played("stickman"), 2);
    for (auto& body : doll.rb) {
        EXPECT_FALSE(body->isKinematic);
        // Read before another step uses the force up; the velocities two steps later must have the
        // same signs.
        EXPECT_EQ(body->pendingForce(), Vec3(-3000, 2000, 5000));
    }
    h.step(2);
    for (auto& body : doll.rb) {
        const Vec3 v = body->velocity();
        EXPECT_GT(v.z, 0);
        EXPECT_GT(v.y, 0);
        EXPECT_LT(v.x, 0);
    }
}

// The blade goes from x = 4 to 1.5 in half a second and back in the next, so 0.25 s and 1.25 s
// both give the midpoint, 2.75.
TEST_F(Impact, SawSwingsBackAndForth) {
    GameObject& blade = object("Saw", {4, 0.5f, 3});
    blade.addComponent<saw>();
    struct Sample {
        float seconds, x;
    };
    float elapsed = 0;
    h.step(); // the saw's first frame starts the swing
    for (Sample s : {Sample{0.25f, 2.75f}, Sample{0.5f, 1.5f}, Sample{0.75f, 2.75f}, Sample{1.0f, 4},
                     Sample{1.25f, 2.75f}, Sample{1.5f, 1.5f}, Sample{2.0f, 4}}) {
        // Sample times count from the start of the swing, so just the difference is stepped: from
        // 1.5 to 2.0 that is 0.5 s.
        h.stepSeconds(s.seconds - elapsed);
        elapsed = s.seconds;
        SCOPED_TRACE(s.seconds);
        EXPECT_NEAR(blade.transform().position().x, s.x, 0.1f);
    }
    EXPECT_EQ(blade.transform().position().y, 0.5f);
}

} // namespace
} // namespace peel::test
