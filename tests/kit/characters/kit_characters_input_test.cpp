#include <gtest/gtest.h>

#include "../../engine/input/input_test_util.h"
#include "../input/kit_input_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform.h"
#include "kit/characters/character_basic_controller.h"

namespace peel {
namespace {

// assets/scenes/kit-characters.json on the whole platform, played from input scripts.
struct KitCharactersPlayed : ::testing::Test {
    KitCharactersPlayed() : settings("settings.json") {
        PlatformOptions options;
        options.settingsPath = settings.path();
        options.scene = "scenes/kit-characters.json";
        options.width = 1080;
        options.height = 1920;
        EXPECT_TRUE(installPlatform(h.engine(), options).sceneOk);
        h.step();
        hero = h.scene().find("Hero")->getComponent<CharacterBasicController>();
        hero->OnLand.addListener([this] { events.push_back("land"); });
        hero->OnAirborne.addListener([this] { events.push_back("airborne"); });
    }
    void play(const std::string& events) { test::playScript(*h.engine().find<InputStage>(), events); }
    Vec3 position() { return hero->transform().position(); }

    test::TempFile settings;
    test::Harness h{1.0f / 60.0f};
    CharacterBasicController* hero = nullptr;
    std::vector<std::string> events;
};

TEST_F(KitCharactersPlayed, TheCharacterWalksAndJumpsOnTheKeyboardAndTheGamepad) {
    h.step(30);
    ASSERT_TRUE(hero->IsGrounded());
    Vec3 start = position();
    play(R"({"frame": 40, "type": "key", "key": "W", "action": "down"},
            {"frame": 100, "type": "key", "key": "W", "action": "up"},
            {"frame": 110, "type": "key", "key": "Space", "action": "press", "frames": 3},
            {"frame": 200, "type": "gamepad", "connected": true},
            {"frame": 200, "type": "gamepadAxis", "axis": "LeftX", "value": 1},
            {"frame": 230, "type": "gamepadAxis", "axis": "LeftX", "value": 0})");
    // The figure walks while the character does, and stands idle before and after.
    auto* animator = h.scene().find("Hero/Figure")->getComponent<Animator>();
    ASSERT_TRUE(animator);
    auto walk = [&] { return animator->weights().at(2); }; // of the backwards walk, idle, walk
    EXPECT_EQ(walk(), 0);
    h.step(50); // to frame 81
    EXPECT_EQ(animator->weights(), (std::vector<float>{0, 0, 1}));
    h.step(30); // to frame 111
    Vec3 walked = position() - start;
    EXPECT_NEAR(walked.z, hero->MoveSpeed * 1.0f, 0.3f); // a second forward at its speed
    EXPECT_NEAR(walked.x, 0, 0.05f);
    h.step(85); // a jump of about a second, to frame 196
    EXPECT_EQ(std::count(events.begin(), events.end(), "airborne"), 1);
    EXPECT_TRUE(hero->IsGrounded());
    EXPECT_NEAR(walk(), 0, 1e-3); // the damped speed has settled
    Vec3 before = position();
    h.step(40); // the pad's stick to the right for half a second
    EXPECT_NEAR(position().x - before.x, hero->MoveSpeed * 0.5f, 0.3f);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

} // namespace
} // namespace peel
