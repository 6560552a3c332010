/*
 * Runs the level's coins, hoop, multiplier gate, diamond and mover in a stepped scene and checks
 * what they leave behind. Contact is staged by sending a gravity-free body at a trigger, or the
 * gate at the rig, and stepping until a sound count or a list size shows the hit, with 120 frames
 * as the limit. Sound counts add up over a test, so each wait names the next total, not 1 again.
 * The diamond and the mover need no contact: one turns by itself, the other follows injected keys.
 */
#include "engine/input/input.h"
#include "engine/physics/sphere_collider.h"
#include "game/scraper/basketball.h"
#include "game/scraper/coins.h"
#include "game/scraper/diamond_rotate.h"
#include "game/scraper/link_player.h"
#include "game/scraper/move.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

class Pickups : public ScraperTest {
public:
    // A body that flies through triggers along `velocity`.
    GameObject& flyer(const std::string& tag, const Vec3& position, const Vec3& velocity) {
        // The one string serves as both name and tag; the tests use it to choose what the pickup
        // is hit by: brick, spirel or multiply.
        GameObject& go = object(tag, position);
        go.setTag(tag);
        auto& body = go.addComponent<Rigidbody>();
        // Without gravity the path stays straight, so a flyer aimed at a trigger's height arrives
        // at that height.
        body.useGravity = false;
        go.addComponent<BoxCollider>().size = Vec3(0.5f);
        body.setVelocity(velocity);
        return go;
    }
    // Builds a coin whose collider is a trigger, so flyers pass through it instead of bouncing
    // off. A null parent leaves the coin at the scene root.
    coins& coin(const Vec3& position, Transform* parent, Transform& movepoint, Text& label) {
        GameObject& go = object("Coin", position, parent);
        auto& trigger = go.addComponent<SphereCollider>();
        trigger.isTrigger = true;
        auto& c = go.addComponent<coins>();
        c.movepoint = movepoint;
        c.cointext = label;
        return c;
    }
};

TEST_F(Pickups, CoinSpinsAndCountsItsFrames) {
    Transform& target = object("Collect", {0, 10, 20}).transform();
    Text& label = object("Label").addComponent<RichTextLabel>();
    coins& c = coin({0, 0.5f, 3}, nullptr, target, label);
    h.step(60);
    EXPECT_EQ(c.coincount_, 60);
    // Sixty steps make one second, so the coin stands at 100 degrees after a second of turning
    // about z.
    EXPECT_NEAR(c.transform().localEulerAngles().z, 100, 0.01f);
    EXPECT_EQ(label.getText(), "");
}

TEST_F(Pickups, BrickThenSpiralCollectTheCoinAndTheLabelCountsCoins) {
    GameObject& platform = object("Platform", {0, 0.5f, 3});
    Transform& target = object("Collect", {0, 10, 20}).transform();
    Text& label = object("Label").addComponent<RichTextLabel>();
    coins& first = coin({0, 0.5f, 3}, &platform.transform(), target, label);
    coins& second = coin({5, 0.5f, 3}, nullptr, target, label);
    h.step(30); // the coins' own counters run ahead of the collected count

    // The brick covers the 3 units to the coin in about 0.3 s at 10 units a second, well inside
    // the 120 frames allowed.
    flyer("brick", {-3, 0.5f, 3}, {10, 0, 0});
    ASSERT_GT(stepUntil([&] { return played("coin") == 1; }, 120), 0);
    // The label shows the coins collected in this level, not a frame counter.
    EXPECT_EQ(label.getText(), " 1");
    EXPECT_GT(first.coincount_, 30);
    EXPECT_EQ(first.transform().parent(), &platform.transform()); // a brick does not detach it
    EXPECT_EQ(tweens().activeCount(first.transform()), 1);

    // The coin is already on its way to the target, so the spiral starts 3 units behind where the
    // coin is now, not behind where it was made.
    flyer("spirel", first.transform().position() + Vec3(0, 0, -3), {0, 0, 10});
    ASSERT_GT(stepUntil([&] { return played("coin") == 2; }, 120), 0);
    // Touched again: another flight and another label write, but still one coin.
    EXPECT_EQ(first.transform().parent(), nullptr);
    // The second touch adds a flight without ending the first, so both tweens run on the same
    // transform.
    EXPECT_EQ(tweens().activeCount(first.transform()), 2);
    EXPECT_EQ(label.getText(), " 1");
    EXPECT_EQ(coins::collectedInLevel(h.engine()), 1);

    // Once off its platform, the coin no longer rides along.
    const Vec3 before = first.transform().position();
    // No step runs between the move and the check, so the tweens cannot shift the coin and exact
    // equality holds.
    platform.transform().setPosition({0, 0.5f, 30});
    EXPECT_EQ(first.transform().position(), before);

    flyer("spirel", second.transform().position() + Vec3(0, 0, -3), {0, 0, 10});
    ASSERT_GT(stepUntil([&] { return played("coin") == 3; }, 120), 0);
    EXPECT_EQ(label.getText(), " 2");

    // After its 50 s flight the coin arrives and is put away.
    h.stepSeconds(50.5f);
    // The wait is counted from the last launch, that of the second coin, so the earlier flights
    // are over as well.
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_FALSE(second.gameObject().activeSelf());
    EXPECT_TRUE(math::approximately(second.transform().position(), target.position()));
}

TEST_F(Pickups, CoinCountStartsAgainInANewLevel) {
    Transform& target = object("Collect", {0, 10, 20}).transform();
    Text& label = object("Label").addComponent<RichTextLabel>();
    coin({0, 0.5f, 3}, nullptr, target, label);
    flyer("spirel", {0, 0.5f, 0}, {0, 0, 10});
    ASSERT_GT(stepUntil([&] { return played("coin") == 1; }, 120), 0);
    EXPECT_EQ(coins::collectedInLevel(h.engine()), 1);
    // A new level's press handler starts the count again.
    object("Control").addComponent<ClickListener>();
    // The scene is not stepped after the listener is added, so the count has to drop while the
    // component is being added.
    EXPECT_EQ(coins::collectedInLevel(h.engine()), 0);
}

TEST_F(Pickups, HoopPulsesAndTurnsItsBoardOnEveryEntry) {
    GameObject& hoop = box("Hoop", "Untagged", {0, 0.5f, 3}, {2, 2, 0.5f}, true);
    auto& goal = hoop.addComponent<basketball>();
    GameObject& basket = object("Basket", {0, 1, 3}, &hoop.transform());
    basket.transform().setLocalScale(Vec3(2.5f));
    GameObject& backboard = object("Backboard", {0, 2, 3.5f}, &hoop.transform());
    auto* burst = &object("Burst").addComponent<ParticleSystem>();
    auto* confetti = &object("Confetti").addComponent<ParticleSystem>();
    // Both systems are stopped first, so that finding them emitting later proves the entry started
    // them.
    burst->Stop();
    confetti->Stop();
    goal.basket = basket;
    goal.board = backboard.transform();
    goal.coins = burst;
    goal.partypopers = confetti;

    flyer("spirel", {0, 0.5f, 0}, {0, 0, 10});
    ASSERT_GT(stepUntil([&] { return played("coin") == 1; }, 120), 0);
    EXPECT_TRUE(burst->isEmitting());
    EXPECT_TRUE(confetti->isEmitting());
    EXPECT_NEAR(backboard.transform().localEulerAngles().z, 90, 1e-3f);
    float peak = 0;
    // The pulse doubles the scale from 2.5 to 5 and is back within 18 frames, 0.3 s. The largest
    // value is therefore collected frame by frame, as the end state alone would look untouched.
    for (int i = 0; i < 18; ++i) {
        h.step();
        peak = std::max(peak, basket.transform().localScale().x);
    }
    EXPECT_NEAR(peak, 5, 0.05f);
    EXPECT_TRUE(math::approximately(basket.transform().localScale(), Vec3(2.5f)));

    flyer("spirel", {0, 0.5f, 0}, {0, 0, 10});
    ASSERT_GT(stepUntil([&] { return played("coin") == 2; }, 120), 0);
    // The second entry adds a quarter turn to the first, 90 + 90; a board merely set to 90 would
    // fail here.
    EXPECT_NEAR(backboard.transform().localEulerAngles().z, 180, 1e-3f);
}

TEST_F(Pickups, MultiplierGateAddsThreeScrapersThatNeverOverlap) {
    GameObject& rig = box("Rig", "Untagged", {0, 0.5f, 0}, {1, 1, 1});
    GameObject& slots = object("Slots", {0, 0.5f, -1}, &rig.transform());
    GameObject& own = object("OwnScraper", {0, 0.5f, 0}, &slots.transform());
    GameObject& holder = object("[templates]");
    // The inactive holder keeps the template out of play, while its clones must come out active
    // once they hang under the slots.
    holder.setActive(false);
    GameObject& extra = object("ExtraScraper", Vec3(0), &holder.transform());
    extra.addComponent<BoxCollider>().isTrigger = true;
    Transform& left = object("Left", {-2, 0.5f, 0}, &rig.transform()).transform();
    Transform& right = object("Right", {2, 0.5f, 0}, &rig.transform()).transform();
    auto& link = rig.addComponent<Link_Player>();
    link.scraper_spwan = extra;
    link.parent = slots;
    // The list starts with the rig's own scraper at index 0, so the clones take indices 1 to 3.
    link.spwand_scraper = {own};
    link.point1 = left;
    link.point2 = right;

    // The gate drives into the rig.
    GameObject& gate = flyer("multiply", {0, 0.5f, 4}, {0, 0, -10});
    gate.getComponent<BoxCollider>()->isTrigger = true;
    ASSERT_GT(stepUntil([&] { return link.spwand_scraper.size() > 1; }, 120), 0);
    EXPECT_EQ(gate.tag(), "Untagged");
    ASSERT_EQ(link.spwand_scraper.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        GameObject* clone = link.spwand_scraper[i].get();
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->transform().parent(), &slots.transform());
        EXPECT_TRUE(clone->activeInHierarchy());
    }
    // A pair of moves for every scraper listed after each clone: 2 + 3 + 4.
    EXPECT_EQ(tweens().activeCount(own.transform()), 9);
    // The first clone is the other half of each pair, hence the same 9 moves as the rig's own
    // scraper.
    EXPECT_EQ(tweens().activeCount(link.spwand_scraper[1]->transform()), 9);

    h.stepSeconds(1.05f);
    EXPECT_TRUE(math::approximately(own.transform().position(), left.position()));
    EXPECT_EQ(tweens().activeCount(own.transform()), 0); // the first to arrive killed the rest
    h.stepSeconds(1.05f);
    EXPECT_TRUE(math::approximately(link.spwand_scraper[1]->transform().position(), right.position()));
    EXPECT_EQ(tweens().activeCount(link.spwand_scraper[1]->transform()), 0);
    // The later two ride side by side where they were made, one scraper's width apart.
    const Vec3 third = link.spwand_scraper[2]->transform().localPosition();
    const Vec3 fourth = link.spwand_scraper[3]->transform().localPosition();
    // Half a spacing to each side of the centre puts the two one full spacing apart. Local
    // positions leave out any movement of the rig.
    EXPECT_TRUE(math::approximately(third, Vec3(-0.5f * link.spacing.x, 0, 0)));
    EXPECT_TRUE(math::approximately(fourth, Vec3(0.5f * link.spacing.x, 0, 0)));

    // Through the same gate again: nothing more.
    gate.transform().setPosition({0, 0.5f, 4});
    // At 10 units a second the gate needs about 0.4 s for the 4 units back to the rig, so one
    // second covers the whole pass.
    h.stepSeconds(1);
    EXPECT_EQ(link.spwand_scraper.size(), 4u);
}

TEST_F(Pickups, DiamondSpinsAboutItsOwnUpAxis) {
    for (float speed : {50.0f, 0.0f, -30.0f}) {
        SCOPED_TRACE(speed);
        GameObject& gem = object("Diamond");
        // The tilt makes the gem's own up axis differ from the world's; upright, a spin about
        // either would look the same.
        gem.transform().setLocalEulerAngles({20, 0, 0});
        gem.addComponent<DiamondRotate>().speed = speed;
        h.step(60);
        // Multiplying the spin on the right applies it in the tilted frame. Sixty steps are one
        // second, so the angle equals the speed, for example 50 degrees.
        const Quat expected = math::euler(20, 0, 0) * math::euler(0, speed, 0);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows an error of about half a degree.
        EXPECT_GT(std::abs(glm::dot(gem.transform().localRotation(), expected)), 0.99999f);
        h.scene().destroyImmediate(gem);
    }
}

TEST_F(Pickups, MoverFollowsTheAxes) {
    GameObject& mover = object("Mover", {1, 0, 1});
    mover.addComponent<Move>();
    h.step();
    inputStage().inject(InputEvent::key(KeyCode::RightArrow, true));
    inputStage().inject(InputEvent::key(KeyCode::UpArrow, true));
    // The start is read after the first step and before the keys are processed, so the sum below
    // covers exactly the frames that follow.
    Vec3 expected = mover.transform().position();
    for (int i = 0; i < 90; ++i) {
        h.step();
        // The axes this frame's update read.
        const Input& input = Input::of(h.engine());
        expected +=
            Vec3(input.getAxis("Horizontal"), 0, input.getAxis("Vertical")) * 5.0f * h.time().deltaTime;
    }
    // Guards against an empty match: had the keys done nothing, both positions would still agree
    // at x = 1.
    EXPECT_GT(expected.x, 4);
    EXPECT_TRUE(math::approximately(mover.transform().position(), expected));
}

} // namespace
} // namespace peel::test
