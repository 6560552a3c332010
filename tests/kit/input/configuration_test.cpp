/*
 * Follows input from the fixture scene's devices through hubs and post-processors to the avatar,
 * and checks what depends on it: prompts, layout switching, player handover and vibration. One
 * fixture loads the full layout scene; the other builds single hubs with hand-set records, so that
 * the post-processing can be tried with exact values. Devices are configured from the player's
 * templates in the first frame, so scripted key events start at frame 2 or later. Frame numbers in
 * the scripts count from the load, and each step call must reach the frame whose effect is checked
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene_file.h"
#include "engine/services/android_bridge.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/input_configuration_controller.h"
#include "kit/input/input_postprocess_controller.h"
#include "kit/input/input_vibration_controller.h"
#include "kit/input/layout_switch_ui.h"
#include "kit/input/manager_input_controller.h"
#include "kit/input/mechanical_axis_controller.h"
#include "kit/input/mechanical_button_controller.h"
#include "kit/input/mechanical_direction2d_controller.h"
#include "kit/input/mechanical_prompts_ui.h"
#include "kit_input_fixture.h"
#include "layout_fixture.h"

namespace peel {
namespace {

// Loading is a separate call so that a test can pass an altered scene or prepare the engine first.
// No frame is run, which leaves the devices as they are before configuration.
struct Configuration : ::testing::Test {
    void load(const std::string& text = test::layoutSceneText()) {
        auto result = loadSceneText(f.h.scene(), text, "layout-fixture.json");
        for (auto& e : result.errors)
            ADD_FAILURE() << e;
        // The fatal assertions need a function returning void, which is why this is not done in a
        // constructor.
        ASSERT_TRUE(result.ok());
        avatar = f.h.scene().find("Avatar")->getComponent<AvatarOverallInput>();
        rig = f.h.scene().find("Avatar/Rig")->getComponent<PlayerCameraController>();
        layout = rig->avatarLayout();
        ASSERT_NE(layout, nullptr);
    }
    template <class T> T& layoutDevice(const char* path) {
        return *layout->transform().find(path)->gameObject().getComponent<T>();
    }
    // Gives the avatar's own record of an input, as opposed to the raw record held by a device.
    // The name must exist in the scene.
    AvatarOverallInput::VirtualInputComponent& entry(const char* name) {
        return *avatar->inputs().find(name);
    }

    test::KitInput f;
    AvatarOverallInput* avatar = nullptr;
    PlayerCameraController* rig = nullptr;
    GameObject* layout = nullptr;
};

TEST_F(Configuration, EachDeviceTakesItsPlayersTemplateAtTheLayoutsFirstFrame) {
    load();
    auto& jump = layoutDevice<MechanicalButtonController>("Jump/Keyboard");
    // Empty before the first frame, which proves that the "Space" seen afterwards came from the
    // template and not from the layout.
    EXPECT_EQ(jump.Name, "");
    f.h.step();
    EXPECT_EQ(jump.Name, "Space");
    EXPECT_EQ(layoutDevice<MechanicalButtonController>("Jump/Mouse").Name, "MouseRight");
    EXPECT_EQ(layoutDevice<MechanicalDirection2DController>("Movement/Keyboard").VerticalPositiveName, "W");
    EXPECT_EQ(layoutDevice<MechanicalButtonController>("Jump/Touchscreen").Name, "T");
    // The record comes by reference: the layout's device and the template share it.
    auto* manager = ManagerInputController::Instance();
    ASSERT_NE(manager, nullptr);
    // Pointers are compared, not contents: a press written through the device must be visible
    // through the template, as the next two lines show.
    EXPECT_EQ(jump.VirtualInput, manager->findTemplate(2, "Jump", "Keyboard")->VirtualInput);
    jump.VirtualInput->setIsPressed(true);
    EXPECT_TRUE(manager->findTemplate(2, "Jump", "Keyboard")->VirtualInput->isPressed());
    // Fire has no template; a touchscreen device without one is silent.
    EXPECT_TRUE(f.h.log().contains(
        LogLevel::Info, "Input config not found! playerIndex = 2 input name = Fire device name = Keyboard"));
    EXPECT_FALSE(f.h.log().contains("device name = Touchscreen"));
    // Without a template the device keeps the name that the layout gave it.
    EXPECT_EQ(layoutDevice<MechanicalButtonController>("Fire/Keyboard").Name, "F");
}

TEST_F(Configuration, ATemplateOfAnotherClassIsAnErrorAndStopsTheRest) {
    // The argument swaps the Jump keyboard template for one of a different class, while the device
    // in the layout stays a button.
    load(test::layoutSceneText(R"("type": "MechanicalAxisController", "fields": {"PositiveName": "Space"})"));
    f.h.step();
    EXPECT_TRUE(f.h.log().contains(LogLevel::Error,
                                   "the template Player2/Jump/Keyboard is a MechanicalAxisController, "
                                   "which does not configure a MechanicalButtonController"));
    // An empty name is the state before configuration, so the error ended the pass before it
    // reached this device or Movement.
    EXPECT_EQ(layoutDevice<MechanicalButtonController>("Jump/Mouse").Name, ""); // after it: unconfigured
    EXPECT_EQ(layoutDevice<MechanicalDirection2DController>("Movement/Keyboard").HorizontalNegativeName, "");
}

TEST_F(Configuration, TheKeyboardReachesTheAvatarThroughHubAndPostprocessor) {
    load();
    // Frame 1 goes to configuration, so the keys go down in frame 2, the first frame in which
    // their names are known.
    f.play(R"({"frame": 2, "type": "key", "key": "Space", "action": "down"},
              {"frame": 2, "type": "key", "key": "D", "action": "down"},
              {"frame": 2, "type": "key", "key": "W", "action": "down"},
              {"frame": 4, "type": "key", "key": "Space", "action": "up"})");
    // Counting events as well as reading the state catches a press that is reported again while
    // the key is held: Space is down for two frames but may count once.
    int presses = 0, releases = 0;
    entry("Jump").OnPress.addListener([&] { ++presses; });
    entry("Jump").OnRelease.addListener([&] { ++releases; });
    f.h.step(2);
    EXPECT_TRUE(entry("Jump").isPressed());
    // (1, 1) from the keys, shortened to length 1 on the way to the avatar.
    EXPECT_NEAR(entry("Movement").Direction.x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(entry("Movement").Direction.y, std::sqrt(0.5f), 1e-6);
    // The device's record keeps the raw (1, 1) of length 1.414, while the avatar gets about
    // (0.707, 0.707). Normalizing therefore works on the avatar's side and leaves the source
    // alone.
    EXPECT_EQ(layoutDevice<MechanicalDirection2DController>("Movement/Keyboard").VirtualInput->Direction,
              Vec2(1, 1));
    // Runs frames 3 and 4; the release is scripted for frame 4.
    f.h.step(2);
    EXPECT_FALSE(entry("Jump").isPressed());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    // The mouse's right button is the same Jump.
    f.play(R"({"frame": 6, "type": "mouseButton", "button": 1, "action": "down"})");
    f.h.step(2);
    EXPECT_TRUE(entry("Jump").isPressed());
    // Keyboard and mouse feed the same hub, and its mode tells which of them was used last.
    EXPECT_EQ(layout->transform().find("Jump")->gameObject().getComponent<InputHubController>()->inputMode(),
              InputHubController::Mode::Mouse);
}

TEST_F(Configuration, PromptsFollowTheDeviceInUse) {
    load();
    auto* prompts = layout->transform().find("Prompts")->gameObject().getComponent<Text>();
    // Each input has a hub with a mode of its own, so the checks below ask the hub whose control
    // was just used.
    auto hub = [&](const char* name) {
        return layout->transform().find(name)->gameObject().getComponent<InputHubController>();
    };
    f.h.step();
    EXPECT_EQ(prompts->text, ""); // the layout starts on the touchscreen, which has no prompts
    // The layout's touchscreen Jump is a key (T) here, standing in for an on-screen button.
    f.play(R"({"frame": 3, "type": "key", "key": "A", "action": "press"},
              {"frame": 5, "type": "gamepadButton", "button": 0, "action": "press"},
              {"frame": 7, "type": "key", "key": "T", "action": "press"},
              {"frame": 9, "type": "key", "key": "Space", "action": "press"})");
    using M = InputHubController::Mode;
    // Keyboard and mouse share one text, so Jump lists both of its controls even though only the
    // keyboard was touched.
    const std::string keyboard = "Jump = Space MouseRight\nMovement = A/D/S/W\nFire = F\n";
    // Inputs with no gamepad control keep their line, with nothing after the equals sign.
    const std::string gamepad = "Jump = JoystickButton0\nMovement =\nFire =\n";
    const struct {
        const char* hub;
        M mode;
        // A reference suffices because both strings are declared above the table and outlive it.
        const std::string& text;
    } steps[] = {{"Movement", M::Keyboard, keyboard},
                 {"Jump", M::Gamepad, gamepad},
                 {"Jump", M::Touchscreen, gamepad}, // no prompts for touch: the last text stays
                 {"Jump", M::Keyboard, keyboard}};
    for (const auto& s : steps) {
        // With one frame already run, the passes end at frames 3, 5, 7 and 9, just where the
        // scripted presses lie.
        f.h.step(2);
        EXPECT_EQ(hub(s.hub)->inputMode(), s.mode) << s.hub;
        EXPECT_EQ(prompts->text, s.text);
    }
}

// A device whose record a test sets by hand.
struct HandDevice : InputComponentController {};

struct Postprocess : ::testing::Test {
    // Builds an avatar with one input of each kind and a rig beneath it; the hubs are hung under
    // that rig so that they belong to this avatar.
    Postprocess() {
        a = &f.avatar("Avatar", {{"Move", test::InputType::Direction},
                                 {"Steer", test::InputType::Axis},
                                 {"Jump", test::InputType::Button}});
        GameObject& rigObject = f.h.scene().createObject("Rig", &a->transform());
        rigObject.addComponent<PlayerCameraController>();
    }
    // One hub and post-processor for `name`, on a hand device whose record holds `value`.
    InputPostprocessController& input(const char* name,
                                      void (*value)(AvatarOverallInput::VirtualInputComponent&)) {
        // The object stays inactive while its components are added and the input name is set, so
        // whatever runs on activation already finds the name. The device is attached to the hub
        // afterwards.
        GameObject& go = f.inactive(name, &a->transform().find("Rig")->gameObject().transform());
        auto& hub = go.addComponent<InputHubController>();
        auto& post = go.addComponent<InputPostprocessController>();
        post.AvatarInputName = name;
        go.setActive(true);
        auto& device = f.device<HandDevice>(go, "Keyboard");
        // The value is written once and then stays, so a later step processes the same input again
        // under changed settings.
        value(*device.VirtualInput);
        hub.setDevice(InputHubController::Mode::Keyboard, &device);
        return post;
    }
    test::KitInput f;
    AvatarOverallInput* a;
};

TEST_F(Postprocess, DirectionsAreShortenedToOneAndAxesClampedWhileNormalizing) {
    auto& move = input("Move", [](auto& v) { v.Direction = {3, 4}; });
    auto& steer = input("Steer", [](auto& v) { v.Axis = -2.5f; });
    f.h.step();
    // (3, 4) has length 5, so dividing by it gives (0.6, 0.8). The axis value -2.5 is cut to -1
    // instead of being scaled.
    EXPECT_NEAR(a->inputs().find("Move")->Direction.x, 0.6f, 1e-6);
    EXPECT_NEAR(a->inputs().find("Move")->Direction.y, 0.8f, 1e-6);
    EXPECT_EQ(a->inputs().find("Steer")->Axis, -1);
    // The flag is turned off between frames and the raw values come through in the next one, so it
    // is read while running and not just at the start.
    move.NormalizeMagnitude = false;
    steer.NormalizeMagnitude = false;
    f.h.step();
    EXPECT_EQ(a->inputs().find("Move")->Direction, Vec2(3, 4));
    EXPECT_EQ(a->inputs().find("Steer")->Axis, -2.5f);
    move.inputHub()->device(InputHubController::Mode::Keyboard)->VirtualInput->Direction = {0.6f, 0.8f};
    move.NormalizeMagnitude = true;
    f.h.step();
    // Compared exactly, because a direction already within length 1 must not be divided again and
    // pick up rounding.
    EXPECT_EQ(a->inputs().find("Move")->Direction, Vec2(0.6f, 0.8f)); // short enough: unchanged
}

TEST_F(Postprocess, AButtonFedOnlyAnAxisReadsReleasedAndAMissingEntryIsReported) {
    // Jump is a button, and an axis value of 1 on its record does not count as a press. Crouch is
    // not among the avatar's inputs at all.
    input("Jump", [](auto& v) { v.Axis = 1; });
    input("Crouch", [](auto& v) { v.Axis = 1; });
    f.h.step(2);
    EXPECT_FALSE(a->inputs().find("Jump")->isPressed());
    // Two frames ran but one error is expected, so the missing name is not reported anew in each
    // frame.
    EXPECT_EQ(f.h.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(f.h.log().contains("no virtual input is named \"Crouch\""));
}

TEST_F(Configuration, TheLayoutSwitchStartsOnTheTouchscreenAndFollowsEachHub) {
    load();
    auto* layoutSwitch = layout->getComponent<LayoutSwitchUI>();
    // The listeners are added before the first frame, which is why the initial touchscreen report
    // is heard too.
    std::vector<std::string> heard;
    layoutSwitch->OnTouchscreenInput.addListener([&] { heard.push_back("touch"); });
    layoutSwitch->OnKeyboardMouseInput.addListener([&] { heard.push_back("keyboard"); });
    layoutSwitch->OnGamepadInput.addListener([&] { heard.push_back("gamepad"); });
    f.play(R"({"frame": 2, "type": "key", "key": "Space", "action": "down"},
              {"frame": 2, "type": "key", "key": "D", "action": "down"},
              {"frame": 4, "type": "mouseButton", "button": 1, "action": "press"})");
    // Five frames reach one past the mouse press in frame 4, long enough for Jump to return to the
    // held Space. Mouse and keyboard raise the same event, so both changes are heard as
    // "keyboard".
    f.h.step(5);
    // Two hubs switch to the keyboard in one step: two reports. Then Jump goes
    // to the mouse for a frame and back to the held Space key.
    EXPECT_EQ(heard, (std::vector<std::string>{"touch", "keyboard", "keyboard", "keyboard", "keyboard"}));
}

TEST_F(Configuration, RebindingTheRigHandsThePlayerOverAfterCloningTheNewLayout) {
    load();
    auto& other = f.avatar("Other", {{"Jump", test::InputType::Button}});
    // Giving both avatars the same layout template lets the rig clone a new layout when it moves
    // to the other one.
    other.AvatarLayoutTemplate = avatar->AvatarLayoutTemplate;
    f.h.step();
    GameObject* oldLayout = layout;
    std::vector<std::string> heard;
    // The listeners record the state at the moment of the call, so the test sees the order of the
    // handover and not just its result.
    avatar->OnPlayerExit.addListener([&] {
        heard.push_back(std::string("exit; new layout ") +
                        (rig->avatarLayout() != oldLayout ? "made" : "missing") + "; other has player " +
                        (other.HasPlayer() ? "yes" : "no"));
    });
    other.OnPlayerEnter.addListener([&] {
        heard.push_back(std::string("enter; first has player ") + (avatar->HasPlayer() ? "yes" : "no"));
    });
    rig->transform().setParent(&other.transform());
    // No frame has run since the move, so the handover happens inside setParent. The first avatar
    // is already without its player when the second gains one, so the two never both have it in
    // these events.
    EXPECT_EQ(heard, (std::vector<std::string>{"exit; new layout made; other has player no",
                                               "enter; first has player no"}));
    EXPECT_EQ(rig->ControllableAvatar.get(), &other);
    // The reference turns false once its object is destroyed. The old layout is switched off at
    // once but destroyed only by the following step, so the raw pointer is still good on the next
    // line and not after it.
    Ref<GameObject> gone(oldLayout);
    EXPECT_FALSE(oldLayout->activeSelf());
    f.h.step();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(avatar->transform().find("Rig") == nullptr);
}

// The phone vibrates while the touchscreen is in use; a gamepad in use rumbles only when
// RumbleGamepad asks for it, and the keyboard never shakes anything.
TEST_F(Configuration, VibrationReachesThePhoneOnTheTouchscreenAndThePadOnlyWhenAskedTo) {
    // A recording bridge takes the place of the phone, so each call can be read back as text. The
    // engine owns it; the reference is only for looking at the calls.
    auto& bridge = static_cast<RecordingAndroidBridge&>(
        f.h.engine().own<AndroidBridge>(std::make_unique<RecordingAndroidBridge>()));
    load();
    auto* hub = layout->transform().find("Jump")->gameObject().getComponent<InputHubController>();
    auto& vibration = f.h.scene().createObject("Rumble").addComponent<InputVibrationController>();
    // The component sits on an object of its own, outside the layout, so the hub whose mode it
    // follows has to be set by hand.
    vibration.Hub = Ref<InputHubController>(hub);
    // The layout's touchscreen Jump is a key (T) here, standing in for an on-screen button.
    f.play(R"({"frame": 2, "type": "key", "key": "Space", "action": "press"},
              {"frame": 4, "type": "key", "key": "T", "action": "press"},
              {"frame": 6, "type": "gamepadButton", "button": 0, "action": "down"})");
    f.h.step(2);
    ASSERT_EQ(hub->inputMode(), InputHubController::Mode::Keyboard);
    // Both settings are tried, since the rumble option must not make the keyboard count as a
    // gamepad.
    for (bool rumble : {false, true}) {
        vibration.RumbleGamepad = rumble;
        vibration.Vibrate(1, 1); // keyboard: nothing to shake
    }
    vibration.RumbleGamepad = false;
    EXPECT_TRUE(bridge.calls().empty());
    EXPECT_TRUE(f.input->rumbleRequests().empty());
    f.h.step(2);
    ASSERT_EQ(hub->inputMode(), InputHubController::Mode::Touchscreen);
    vibration.Vibrate(0, 0.5f);
    // Zero power silences a request even at full strength, so the four calls counted below all
    // come from the first Vibrate.
    vibration.Power = 0;
    vibration.Vibrate(1, 1);
    ASSERT_EQ(bridge.calls().size(), 4u);
    EXPECT_EQ(bridge.calls()[0].describe(), "findClass org.libsdl.app.SDLActivity -> 1");
    EXPECT_EQ(bridge.calls()[2].describe(), "callObject 2.getSystemService(\"vibrator\") -> 3");
    // A sixtieth of a second is 16.67 milliseconds, passed on as the whole number 16.
    EXPECT_EQ(bridge.calls()[3].describe(), "call 3.vibrate(long 16)"); // one frame at 60 a second
    // Power is restored so that the silence expected next comes from the gamepad setting and not
    // from zero power.
    vibration.Power = 1;
    f.h.step(2);
    ASSERT_EQ(hub->inputMode(), InputHubController::Mode::Gamepad);
    vibration.Vibrate(1, 1); // by default a gamepad does not vibrate
    EXPECT_TRUE(f.input->rumbleRequests().empty());
    vibration.RumbleGamepad = true;
    vibration.Vibrate(0.25f, 0.75f);
    ASSERT_EQ(f.input->rumbleRequests().size(), 1u);
    // At power 1 the two strengths reach the pad unchanged and in the order given, low before
    // high.
    EXPECT_EQ(f.input->rumbleRequests()[0].low, 0.25f);
    EXPECT_EQ(f.input->rumbleRequests()[0].high, 0.75f);
    EXPECT_EQ(bridge.calls().size(), 4u) << "the phone stays still while the gamepad is in use";
    // The vibrator's other calls reuse the handles fetched the first time.
    InputVibrationController::AndroidVibration::Vibrate(f.h.engine(), {0, 40, 20, 40}, -1);
    InputVibrationController::AndroidVibration::Cancel(f.h.engine());
    // Six is the earlier four plus one call each: the pattern and the cancel both go straight to
    // handle 3, with no second lookup of the class or the service.
    ASSERT_EQ(bridge.calls().size(), 6u);
    EXPECT_EQ(bridge.calls()[4].describe(), "call 3.vibrate(long[] {0, 40, 20, 40}, int -1)");
    EXPECT_EQ(bridge.calls()[5].describe(), "call 3.cancel()");
}

} // namespace
} // namespace peel
