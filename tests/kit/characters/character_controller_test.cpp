/*
 * Drives a capsule character through a physics scene and checks how the controller moves its body,
 * which way it faces and which landing and take-off events it raises. Each test calls character()
 * first, because that call creates the `movement` and `jump` inputs the tests then set. Stepping
 * the scene lets the controller read those inputs, and the result is read back from the rigidbody,
 * the transform or the shared `events` list.
 */
#include "character_fixture.h"

namespace peel::test {
namespace {

using CharacterController = CharacterTest;

TEST_F(CharacterController, StandingStillLandsOnceAndKeepsOnlyTheVerticalVelocity) {
    ground();
    // The feet start half a metre up. That fall takes about 0.32 s, or 16 steps at 50 a second, so
    // 60 steps leave time to come to rest.
    auto& c = character({0, 0.5f, 0});
    h.step(60);
    EXPECT_EQ(events, (std::vector<std::string>{"land"}));
    EXPECT_TRUE(c.IsGrounded());
    Vec3 v = c.gameObject().getComponent<Rigidbody>()->velocity();
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.z, 0);
    EXPECT_NEAR(c.transform().position().y, 0, 0.06f);
}

TEST_F(CharacterController, WalkingOffALedgeTakesOffOnceAndLandsOnceBelow) {
    box("Ledge", {0, -0.5f, 0}, {2, 1, 2}, false);
    // The ledge ends at z = 1 and this box spans z = 2 to 10 with its top at y = -3. Walking at 2
    // a second for 150 steps ends near z = 6, still above it.
    box("Below", {0, -3.5f, 6}, {4, 1, 8}, false);
    auto& c = character({0, 0, 0});
    h.step(10);
    ASSERT_EQ(events, (std::vector<std::string>{"land"}));
    movement->Direction = Vec2(0, 1);
    h.step(150);
    EXPECT_EQ(events, (std::vector<std::string>{"land", "airborne", "land"}));
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_NEAR(c.transform().position().y, -3, 0.06f);
    // It walked forward at the move speed all the way (what is read after a
    // step has lost a little to friction within that step).
    EXPECT_NEAR(c.gameObject().getComponent<Rigidbody>()->velocity().z, c.MoveSpeed, 0.1f);
}

TEST_F(CharacterController, MovesAlongTheLookHeadingNeverIntoTheGround) {
    ground();
    auto& c = character({0, 0, 0});
    auto& avatar = *c.gameObject().getComponent<AvatarOverallInput>();
    // The yaw alone turns +z into +x. If the pitch were kept, cos 60 would halve the forward speed
    // and the rest would press into the ground.
    avatar.LookRotation = math::euler(60, 90, 0); // pitched down, turned right
    movement->Direction = Vec2(0, 1);
    h.step(25);
    Vec3 v = c.gameObject().getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 2, 0.1f); // less what friction took within the step
    EXPECT_NEAR(v.z, 0, 1e-4f);
    EXPECT_NEAR(c.transform().position().y, 0, 0.06f);
    EXPECT_NEAR(c.transform().position().x, 2 * 0.5f, 0.1f);
    // The body faces the heading, upright.
    EXPECT_TRUE(math::approximately(c.transform().forward(), Vec3(1, 0, 0)));
    EXPECT_TRUE(math::approximately(c.transform().up(), Vec3(0, 1, 0)));
}

TEST_F(CharacterController, TheHeadingIsTheYawOfTheLookRotation) {
    struct Case {
        Vec3 look;
        float yaw;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0}, {{0, 90, 0}, 90}, {{60, 90, 0}, 90}, {{-45, 200, 30}, 200}, {{10, 315, 0}, 315}};
    for (const Case& k : cases) {
        Quat h = CharacterBasicController::heading(math::euler(k.look));
        EXPECT_TRUE(math::approximately(h * math::Forward, math::angleAxis(k.yaw, math::Up) * math::Forward))
            << k.look.x << "," << k.look.y << "," << k.look.z;
        EXPECT_TRUE(math::approximately(h * math::Up, math::Up));
    }
}

TEST_F(CharacterController, AHeldJumpRelaunchesOnEveryTouchdown) {
    ground();
    auto& c = character({0, 0, 0});
    h.step(5);
    jump->setIsPressed(true);
    float highest = 0;
    for (int i = 0; i < 150; ++i) {
        h.step();
        highest = std::max(highest, c.transform().position().y);
    }
    // Three seconds of hops of about half a second each under standard gravity.
    int takeOffs = int(std::count(events.begin(), events.end(), "airborne"));
    EXPECT_GE(takeOffs, 3);
    // A take-off at speed 5 rises v² / 2g = 25 / 19.62, about 1.27.
    EXPECT_NEAR(highest, 5.0f * 5.0f / (2 * 9.81f), 0.15f);
    jump->setIsPressed(false);
    // Two seconds let a hop in progress finish, and with the input released nothing launches
    // another.
    h.step(100);
    EXPECT_TRUE(c.IsGrounded());
    EXPECT_EQ(events.back(), "land");
}

TEST_F(CharacterController, MissingInputNamesStopTheStepAndAreReported) {
    ground();
    auto& c = character({0, 0, 0});
    // The avatar's inputs are named "Movement" and "Jump", so this name matches neither.
    c.MovementDirection = "Walk";
    movement->Direction = Vec2(1, 0);
    h.step(20);
    EXPECT_FLOAT_EQ(c.gameObject().getComponent<Rigidbody>()->velocity().x, 0);
    EXPECT_TRUE(events.empty()); // no step ran, so no ground test either
    EXPECT_TRUE(h.log().contains(LogLevel::Error, "\"Walk\""));
}

} // namespace
} // namespace peel::test
