/*
 * Plays input scripts through the kit-input scene and checks what reaches the avatar, which
 * on-screen controls or prompts show, what the monitor panel prints and what a rebind saves. The
 * fixture installs the platform on a harness, runs one frame and keeps pointers to the avatar, its
 * movement and the control layout. The tests then hand a script to the input stage and step the
 * engine. Script frames count from the fixture's own first step, so step(60) called next ends on
 * frame 61, and a script has to be in place before the frames it names are run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../../engine/input/input_test_util.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_stage.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/input_postprocess_controller.h"
#include "kit/input/simple_avatar_movement.h"
#include "kit/input/virtual_input_monitor_ui.h"
#include "kit_input_fixture.h"

namespace peel {
namespace {

namespace fs = std::filesystem;

// assets/scenes/kit-input.json, headless on a screen of W x H pixels, 60
// frames and 50 fixed steps a second, played from input scripts.
template <int W, int H> struct KitInputSceneOn : ::testing::Test {
    // ASSERT macros need a function returning void and can't be used in a constructor, so a
    // missing avatar throws instead, which GoogleTest reports as a failed test.
    KitInputSceneOn() : settings("settings.json") {
        PlatformOptions options;
        options.settingsPath = settings.path();
        options.scene = "scenes/kit-input.json";
        options.width = W;
        options.height = H;
        PlatformStatus status = installPlatform(h.engine(), options);
        EXPECT_TRUE(status.sceneOk);
        // This is frame 1 in the scripts' count. The scripts written out in the tests begin at
        // frame 3 or later.
        h.step();
        GameObject* avatarObject = h.scene().find("Avatar");
        if (!avatarObject) throw std::runtime_error("no avatar");
        avatar = avatarObject->getComponent<AvatarOverallInput>();
        movement = avatarObject->getComponent<SimpleAvatarMovement>();
        binding = h.scene().find("Avatar/PlayerRig")->getComponent<PlayerCameraController>();
        layout = binding->avatarLayout();
    }
    void play(const std::string& events) { test::playScript(*h.engine().find<InputStage>(), events); }
    // A script that does not load fails with its first error, or with an empty text if the loader
    // gave none, and returns before the backend is replaced.
    void playFile(const std::string& path) {
        auto result = loadInputScript(path);
        ASSERT_TRUE(result.script.has_value()) << (result.errors.empty() ? "" : result.errors.front());
        h.engine().find<InputStage>()->setBackend(std::make_unique<ScriptedInputBackend>(*result.script));
    }
    // The name must be one of the avatar's inputs, as the result of the lookup is dereferenced at
    // once. The entry is live, so read it after the step in question.
    AvatarOverallInput::VirtualInputComponent& entry(const char* name) {
        return *avatar->inputs().find(name);
    }
    // The mode is read from the control's own object in the layout, so each input has a mode of
    // its own.
    InputHubController::Mode mode(const char* input) {
        return layout->transform().find(input)->gameObject().getComponent<InputHubController>()->inputMode();
    }
    // Searches below the layout and finds objects that are switched off as well: the tests ask for
    // PromptCanvas while it is hidden.
    GameObject& inLayout(const char* path) { return layout->transform().find(path)->gameObject(); }
    std::string prompts() { return inLayout("PromptCanvas/Prompts").template getComponent<Text>()->text; }
    std::string panel() {
        return h.scene().find("Panel/Values/Text")->getComponent<VirtualInputMonitorUI>()->shownText();
    }
    Vec3 position() { return avatar->transform().position(); }

    // Declared before the harness, so it is built first and destroyed last, and the file outlives
    // the engine that was given its path. The pointers below refer to objects in the harness's
    // scene.
    test::TempFile settings;
    test::Harness h{1.0f / 60.0f};
    AvatarOverallInput* avatar = nullptr;
    SimpleAvatarMovement* movement = nullptr;
    PlayerCameraController* binding = nullptr;
    GameObject* layout = nullptr;
};

using KitInputScene = KitInputSceneOn<1080, 1920>;
using KitInputWindow = KitInputSceneOn<540, 960>; // the size of a window, as the screenshots are taken

TEST_F(KitInputScene, StartsWithTheTouchControlsAndThePlayerOnTheAvatar) {
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(avatar->HasPlayer());
    EXPECT_TRUE(inLayout("TouchControls").activeSelf());
    EXPECT_FALSE(inLayout("PromptCanvas").activeSelf());
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
    EXPECT_FALSE(h.log().contains("Input config not found"));
}

TEST_F(KitInputScene, TheKeyboardWalksTurnsAndJumpsAndThePromptsShowIt) {
    Vec3 start = position();
    play(R"({"frame": 3, "type": "key", "key": "D", "action": "down"},
            {"frame": 3, "type": "key", "key": "W", "action": "down"},
            {"frame": 3, "type": "key", "key": "E", "action": "down"},
            {"frame": 70, "type": "key", "key": "Space", "action": "press"})");
    // Ends on frame 61, nine short of the Space press, so the checks up to the next step see
    // walking and steering without a jump.
    h.step(60);
    Vec3 moved = position() - start;
    EXPECT_GT(moved.x, 2);
    EXPECT_GT(moved.z, 2);
    // D and W together give (1, 1), scaled to length 1: 1 / sqrt(2) = 0.7071 on each axis, which
    // the panel prints as 0.71.
    EXPECT_NEAR(entry("Movement").Direction.x, std::sqrt(0.5f), 1e-5);
    EXPECT_EQ(entry("Steer").Axis, 1);
    EXPECT_EQ(mode("Movement"), InputHubController::Mode::Keyboard);
    EXPECT_FALSE(inLayout("TouchControls").activeSelf());
    EXPECT_TRUE(inLayout("PromptCanvas").activeSelf());
    EXPECT_EQ(prompts(),
              "Movement = A/D/S/W\nJump = Space MouseRight\nSteer = Q/E\nViewDelta = Mouse X/Mouse Y\n"
              "Interact = F\n");
    EXPECT_NE(panel().find("Movement  (0.71, 0.71)  Keyboard\n"), std::string::npos);
    EXPECT_NE(panel().find("Steer  1.00  Keyboard\n"), std::string::npos);
    EXPECT_GT(math::angle(avatar->transform().rotation(), math::euler(0, 180, 0)), 90); // it turned
    h.step(20);
    EXPECT_EQ(movement->jumps(), 1);
}

TEST_F(KitInputScene, AGamepadTakesOverWithItsSticksAndButtons) {
    Vec3 start = position();
    play(R"({"frame": 3, "type": "gamepad", "connected": true},
            {"frame": 3, "type": "gamepadAxis", "axis": "LeftX", "value": -1},
            {"frame": 3, "type": "gamepadAxis", "axis": "RightY", "value": 0.6},
            {"frame": 30, "type": "gamepadButton", "button": 0, "action": "press", "frames": 3})");
    h.step(40);
    EXPECT_LT(position().x - start.x, -1.5f);
    EXPECT_EQ(entry("Movement").Direction, Vec2(-1, 0));
    // The stick is at 0.6; the lower bound leaves room for what the dead zone takes off the
    // reading.
    EXPECT_GT(entry("ViewDelta").Direction.y, 0.4f);
    EXPECT_EQ(mode("Movement"), InputHubController::Mode::Gamepad);
    EXPECT_EQ(mode("Jump"), InputHubController::Mode::Gamepad);
    EXPECT_EQ(movement->jumps(), 1);
    EXPECT_EQ(prompts(),
              "Movement = LeftStickX/LeftStickY\nJump = JoystickButton0\nSteer = LeftTrigger/RightTrigger\n"
              "ViewDelta = RightStickX/RightStickY\nInteract = JoystickButton2\n");
    // Back on the keyboard, the prompts follow.
    play(R"({"frame": 45, "type": "gamepadAxis", "axis": "LeftX", "value": 0},
            {"frame": 45, "type": "key", "key": "A", "action": "down"})");
    // The second script goes on in the same frame count: this runs frames 42 to 49, with its
    // events at 45. The stick is centred in the frame in which A goes down, so the pad no longer
    // drives Movement.
    h.step(8);
    EXPECT_EQ(mode("Movement"), InputHubController::Mode::Keyboard);
    EXPECT_EQ(prompts().substr(0, 19), "Movement = A/D/S/W\n");
}

TEST_F(KitInputScene, TheMouseLooksAndJumps) {
    // The mouse moves 40 pixels right and 20 down in each of frames 3 to 6:
    // (4, -2) a frame, which reaches the avatar as it is: the view turns as
    // far as the mouse moves, not one unit a step whatever the motion.
    std::string moves;
    // Each event ends in a comma, so the list needs one more event after it, which the button
    // press below supplies.
    for (int frame = 3; frame <= 6; ++frame)
        moves += R"({"frame": )" + std::to_string(frame) + R"(, "type": "mouseMove", "delta": [40, -20]},)";
    play(moves + R"({"frame": 8, "type": "mouseButton", "button": 1, "action": "press", "frames": 2})");
    // Stops on frame 6, the last one with motion, where 40 and -20 pixels read as 4 and -2, a
    // tenth of a unit a pixel.
    h.step(5);
    EXPECT_NEAR(entry("ViewDelta").Direction.x, 4, 1e-5);
    EXPECT_NEAR(entry("ViewDelta").Direction.y, -2, 1e-5);
    EXPECT_EQ(mode("ViewDelta"), InputHubController::Mode::Mouse);
    h.step(10);
    EXPECT_EQ(mode("Jump"), InputHubController::Mode::Mouse);
    EXPECT_EQ(movement->jumps(), 1);
}

// Two thumbs and a third finger: the joystick, the wheel and the jump button at once.
TEST_F(KitInputScene, TheTouchControlsDriveTheAvatarTogether) {
    // Finger 0 drags the joystick 100 pixels up, finger 1 drags the wheel 65 right and 10 up, and
    // finger 2 holds Jump from frame 8 to 40.
    Vec3 start = position();
    play(R"({"frame": 3, "type": "touch", "finger": 0, "phase": "began", "position": [270, 320]},
            {"frame": 3, "type": "touch", "finger": 1, "phase": "began", "position": [810, 440]},
            {"frame": 5, "type": "touch", "finger": 0, "phase": "moved", "position": [270, 420]},
            {"frame": 5, "type": "touch", "finger": 1, "phase": "moved", "position": [875, 450]},
            {"frame": 8, "type": "touch", "finger": 2, "phase": "began", "position": [955, 115]},
            {"frame": 40, "type": "touch", "finger": 2, "phase": "ended", "position": [955, 115]})");
    h.step(30);
    EXPECT_EQ(entry("Movement").Direction, Vec2(0, 1));
    // The wheel reads 65 / 100 = 0.65 from the sideways drag; the 10 pixels up do not count.
    EXPECT_NEAR(entry("Steer").Axis, 0.65f, 1e-5);
    EXPECT_TRUE(entry("Jump").isPressed());
    for (const char* input : {"Movement", "Steer", "Jump"})
        EXPECT_EQ(mode(input), InputHubController::Mode::Touchscreen) << input;
    EXPECT_GT(position().z - start.z, 1.5f);
    // Jump is still held at frame 31, yet a long hold is one jump.
    EXPECT_EQ(movement->jumps(), 1);
    EXPECT_TRUE(inLayout("TouchControls").activeSelf());
    // The wheel is drawn under the finger's start, turned by the axis.
    GameObject& wheel = inLayout("TouchControls/Steer/Touchscreen/Wheel");
    // A full axis is 60 degrees, so 0.65 turns the wheel by 39, which reads as 321 because the
    // angle is given as a positive one.
    EXPECT_NEAR(wheel.transform().localEulerAngles().z, 360 - 0.65f * 60, 1e-3); // clockwise: steering right
    EXPECT_NE(panel().find("Steer  0.65  Touchscreen\n"), std::string::npos);
    h.step(15);
    EXPECT_FALSE(entry("Jump").isPressed());
}

TEST_F(KitInputScene, ThePanelRebindsAControlAndKeepsIt) {
    GameObject* row = h.scene().find("Panel/Rebind Jump Keyboard");
    ASSERT_NE(row, nullptr);
    Text* label = h.scene().find("Panel/Rebind Jump Keyboard/Label")->getComponent<Text>();
    h.step();
    EXPECT_EQ(label->text, "Jump (Keyboard): Space");
    auto& events = h.engine().find<UiStage>()->eventSystem();
    // The click goes straight to the event system, so no pointer event appears in the scripted
    // input.
    ASSERT_TRUE(events.clickButton(*row->getComponent<Button>()));
    h.step();
    EXPECT_EQ(label->text, "Jump (Keyboard): press a control...");
    play(R"({"frame": 6, "type": "key", "key": "J", "action": "press"},
            {"frame": 20, "type": "key", "key": "J", "action": "press"})");
    h.step(4);
    EXPECT_EQ(label->text, "Jump (Keyboard): J");
    // Two presses of J make one jump: the one at frame 6 chose the key, the one at frame 20 uses
    // it.
    h.step(20);
    EXPECT_EQ(movement->jumps(), 1); // J jumps now, with no restart
    // The bindings are saved beside the settings file whose path the fixture gave the platform.
    std::ifstream saved(fs::path(settings.path()).parent_path() / "bindings.json");
    std::string text(std::istreambuf_iterator<char>(saved), {});
    EXPECT_NE(text.find("\"Name\": \"J\""), std::string::npos);
}

// A pad's axis is rebound by moving it: both halves of Steer take the stick,
// which then steers with its own sign.
TEST_F(KitInputScene, ThePanelRebindsThePadsSteeringToAStick) {
    GameObject* row = h.scene().find("Panel/Rebind Steer Gamepad");
    ASSERT_NE(row, nullptr);
    Text* label = h.scene().find("Panel/Rebind Steer Gamepad/Label")->getComponent<Text>();
    h.step();
    EXPECT_EQ(label->text, "Steer (Gamepad): LeftTrigger");
    ASSERT_TRUE(h.engine().find<UiStage>()->eventSystem().clickButton(*row->getComponent<Button>()));
    play(R"({"frame": 4, "type": "gamepad", "connected": true},
            {"frame": 5, "type": "gamepadAxis", "axis": "RightX", "value": 0.2},
            {"frame": 6, "type": "gamepadAxis", "axis": "RightX", "value": 0.8},
            {"frame": 12, "type": "gamepadAxis", "axis": "RightX", "value": -0.5})");
    h.step(3); // to frame 5: a small push is not taken
    EXPECT_EQ(label->text, "Steer (Gamepad): press a control...");
    h.step();
    EXPECT_EQ(label->text, "Steer (Gamepad): RightStickX");
    // The stick's reading (past its dead zone) reaches the avatar as it is.
    const Input& in = Input::of(h.engine());
    // To frame 11, the last before the stick swings to the other side.
    h.step(5);
    EXPECT_GT(in.getAxisRaw("RightStickX"), 0.7f);
    EXPECT_EQ(entry("Steer").Axis, in.getAxisRaw("RightStickX"));
    EXPECT_EQ(mode("Steer"), InputHubController::Mode::Gamepad);
    // To frame 14, with the stick at -0.5.
    h.step(3);
    EXPECT_LT(in.getAxisRaw("RightStickX"), -0.3f);
    EXPECT_EQ(entry("Steer").Axis, in.getAxisRaw("RightStickX"));
    std::ifstream saved(fs::path(settings.path()).parent_path() / "bindings.json");
    auto doc = nlohmann::json::parse(saved);
    // The whole entry is compared, so an extra key fails as well as a wrong name.
    EXPECT_EQ(doc["Player0"]["Steer"]["Gamepad"],
              nlohmann::json::parse(R"({"NegativeName": "RightStickX", "PositiveName": "RightStickX"})"));
}

// The script of docs/screenshots/kit-input-touch.png: at its frame 44 the
// joystick, the turned wheel and Jump are all held.
TEST_F(KitInputWindow, TheScreenshotScriptHoldsAllThreeTouchControls) {
    playFile(PEELRUN_SOURCE_ASSETS "/replays/kit-input-touch.json");
    // The fixture has run one frame, so 43 more end on frame 44.
    h.step(43);
    EXPECT_NEAR(entry("Movement").Direction.x, 0.35f, 1e-5);
    EXPECT_NEAR(entry("Movement").Direction.y, 0.55f, 1e-5);
    EXPECT_NEAR(entry("Steer").Axis, 0.62f, 1e-5);
    EXPECT_TRUE(entry("Jump").isPressed());
    GameObject& wheel = inLayout("TouchControls/Steer/Touchscreen/Wheel");
    // 0.62 of 60 degrees is 37.2, so the wheel stands at 322.8.
    EXPECT_NEAR(wheel.transform().localEulerAngles().z, 360 - 0.62f * 60, 1e-3);
    EXPECT_EQ(wheel.getComponent<Image>()->color.a, 0.85f); // shown
    h.step(30);
    EXPECT_EQ(entry("Movement").Direction, Vec2(0));
    EXPECT_EQ(wheel.getComponent<Image>()->color.a, 0); // hidden once the fingers lift
}

} // namespace
} // namespace peel
