/*
 * Plays scripted key, mouse, touch and gamepad events into a test engine and checks what the input
 * devices, the hub that picks between them, the cursor lock and the rebinding capture make of
 * them. A typical test loads its script and sets the control names, steps the engine so that the
 * frame's events arrive, calls Process() by hand and then reads the record the component wrote.
 * The order matters: Process() reads the input of the frame already stepped to. The table tests
 * build a fresh fixture for every row, so held keys and mouse motion cannot leak from one row into
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/input/cursor_mode_input.h"
#include "kit/input/input_hub_controller.h"
#include "kit/input/mechanical_axis_controller.h"
#include "kit/input/mechanical_button_controller.h"
#include "kit/input/mechanical_direction2d_controller.h"
#include "kit_input_fixture.h"

namespace peel {
namespace {

// One row for the axis test: the control names and settings given to the axis, the events played
// to it and the value it must then hold.
struct AxisCase {
    const char* what;
    const char* negative;
    const char* positive;
    bool invert;
    float sensitivity;
    const char* events; // at frame 1
    float expected;
};

TEST(MechanicalAxis, ReadsItsPairByTheNameRules) {
    const char* bothKeys = R"({"frame": 1, "type": "key", "key": "A", "action": "down"},
                              {"frame": 1, "type": "key", "key": "D", "action": "down"})";
    const char* onlyD = R"({"frame": 1, "type": "key", "key": "D", "action": "down"})";
    const char* mouseRight = R"({"frame": 1, "type": "mouseMove", "delta": [40, 0]})";
    const char* mouseAndFinger = R"({"frame": 1, "type": "mouseMove", "delta": [40, 0]},
                                    {"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [10, 10]})";
    // Both mouse axes move here, so that a pair made of two different mouse axes has something to
    // weigh on each side.
    const char* mouseUpAndALittleRight = R"({"frame": 1, "type": "mouseMove", "delta": [5, 30]})";
    // One script serves two rows: the stick row reads LeftX at -1, and the trigger row reads the
    // right trigger at 0.5 against a left one at rest.
    const char* stick = R"({"frame": 1, "type": "gamepadAxis", "axis": "LeftX", "value": -1},
                           {"frame": 1, "type": "gamepadAxis", "axis": "RightTrigger", "value": 0.5})";
    // The value is positive minus negative, times the sensitivity, with the sign turned by Invert.
    // A mouse delta counts a tenth per pixel: 40 pixels read 4, and sensitivity 2 makes 8. With
    // two different mouse axes, 5 pixels right give 0.5 on the negative side and 30 pixels up give
    // 3, cut to 1, on the positive side, so 1 - 0.5 = 0.5. An empty name silences the whole axis
    // even with D held, while an unknown name adds 0 and lets D through as 1.
    const AxisCase cases[] = {
        {"both keys cancel", "A", "D", false, 2, bothKeys, 0},
        {"the positive key", "A", "D", false, 2, onlyD, 2},
        {"inverted", "A", "D", true, 2, onlyD, -2},
        {"an empty name reads nothing", "", "D", false, 1, onlyD, 0},
        {"an unknown name reads 0", "Nope", "D", false, 1, onlyD, 1},
        {"one mouse axis keeps its signed value", "Mouse X", "Mouse X", false, 2, mouseRight, 8},
        {"a finger on the screen silences mouse motion", "Mouse X", "Mouse X", false, 2, mouseAndFinger, 0},
        {"two mouse axes: positive parts, each at most 1", "Mouse X", "Mouse Y", false, 1,
         mouseUpAndALittleRight, 0.5f},
        {"a gamepad stick", "LeftStickX", "LeftStickX", false, 1, stick, -1},
        {"gamepad triggers as a pair", "LeftTrigger", "RightTrigger", false, 1, stick, 0.5f},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::KitInput f;
        f.play(c.events);
        auto& axis = f.h.scene().createObject("Axis").addComponent<MechanicalAxisController>();
        axis.NegativeName = c.negative;
        axis.PositiveName = c.positive;
        axis.Invert = c.invert;
        axis.Sensitivity = c.sensitivity;
        // The events are set for frame 1, which this first step reaches; without it Process()
        // would find no key down and no motion.
        f.h.step();
        axis.Process();
        EXPECT_NEAR(axis.VirtualInput->Axis, c.expected, 1e-5);
    }
}

struct ButtonCase {
    const char* what;
    const char* name;
    bool invert;
    const char* events;
    bool pressed;
};

// In the table, Invert stops a held key from pressing but leaves upward mouse motion pressing.
// Event pads count from 0 and pad names from 1, so "pad": 1 answers to Joystick2Button0 and not to
// Joystick1Button0, while JoystickButton0 without a pad number takes it from whichever pad it
// comes.
TEST(MechanicalButton, PressesPastItsThreshold) {
    const char* space = R"({"frame": 1, "type": "key", "key": "Space", "action": "down"})";
    const char* up = R"({"frame": 1, "type": "mouseMove", "delta": [0, 10]})";
    const char* down = R"({"frame": 1, "type": "mouseMove", "delta": [0, -10]})";
    const char* pad = R"({"frame": 1, "type": "gamepadButton", "pad": 1, "button": 0, "action": "down"})";
    const char* right = R"({"frame": 1, "type": "mouseButton", "button": 1, "action": "down"})";
    const ButtonCase cases[] = {
        {"a held key", "Space", false, space, true},
        {"an inverted key never presses", "Space", true, space, false},
        {"a key by its code", "32", false, space, true},
        {"mouse moving up", "Mouse Y", false, up, true},
        {"mouse moving up, inverted", "Mouse Y", true, up, true},
        {"mouse moving down", "Mouse Y", false, down, false},
        {"any pad's button", "JoystickButton0", false, pad, true},
        {"that pad's button", "Joystick2Button0", false, pad, true},
        {"another pad's button", "Joystick1Button0", false, pad, false},
        {"a mouse button", "MouseRight", false, right, true},
        {"names compare exactly", "space", false, space, false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::KitInput f;
        f.play(c.events);
        auto& button = f.h.scene().createObject("Button").addComponent<MechanicalButtonController>();
        button.Name = c.name;
        button.Invert = c.invert;
        f.h.step();
        button.Process();
        EXPECT_EQ(button.VirtualInput->isPressed(), c.pressed);
    }
}

// The two axes are read separately and the pair is not scaled to unit length, so D with W gives a
// vector about 1.41 long. Code that needs an even speed on diagonals has to limit it itself.
TEST(MechanicalDirection, AKeyboardDiagonalIsOneOnEachAxis) {
    test::KitInput f;
    f.play(R"({"frame": 1, "type": "key", "key": "D", "action": "down"},
              {"frame": 1, "type": "key", "key": "W", "action": "down"})");
    auto& d = f.h.scene().createObject("Dir").addComponent<MechanicalDirection2DController>();
    d.HorizontalNegativeName = "A";
    d.HorizontalPositiveName = "D";
    d.VerticalNegativeName = "S";
    d.VerticalPositiveName = "W";
    f.h.step();
    d.Process();
    EXPECT_EQ(d.VirtualInput->Direction, Vec2(1, 1));
}

TEST(InputComponent, ADirectionShorterThanTheThresholdIsIdle) {
    test::KitInput f;
    auto& d = f.h.scene().createObject("Dir").addComponent<MechanicalDirection2DController>();
    // The record is written directly, without Process(), because IsActive() judges whatever the
    // record holds. The two lengths bracket the threshold: their squares are 1e-11, which is idle,
    // and 2e-10, which is active.
    d.VirtualInput->Direction = {std::sqrt(1e-11f), 0};
    EXPECT_FALSE(d.IsActive());
    d.VirtualInput->Direction = {0, std::sqrt(2e-10f)};
    EXPECT_TRUE(d.IsActive());
    // With the direction cleared, the axis alone has to make the component active; its negative
    // value shows that size counts and not sign.
    d.VirtualInput->Direction = Vec2(0);
    d.VirtualInput->Axis = -0.01f;
    EXPECT_TRUE(d.IsActive());
}

// A "Jump" hub with a keyboard (Space) and a gamepad (button 0).
struct Hub : ::testing::Test {
    Hub() {
        GameObject& go = f.h.scene().createObject("Jump");
        hub = &go.addComponent<InputHubController>();
        keyboard = &f.device<MechanicalButtonController>(go, "Keyboard");
        keyboard->Name = "Space";
        gamepad = &f.device<MechanicalButtonController>(go, "Gamepad");
        gamepad->Name = "JoystickButton0";
        hub->setDevice(InputHubController::Mode::Keyboard, keyboard);
        hub->setDevice(InputHubController::Mode::Gamepad, gamepad);
        // The listener asks the hub for its mode instead of being handed one, so the hub must have
        // switched before it raises the event.
        hub->OnInputModeChanged.addListener([this] { heard.push_back(hub->inputMode()); });
    }
    test::KitInput f;
    // These point to components in the scene of the fixture above and are valid only as long as
    // that scene keeps them.
    InputHubController* hub;
    MechanicalButtonController *keyboard, *gamepad;
    std::vector<InputHubController::Mode> heard;
};

TEST_F(Hub, TheLastDeviceUsedStaysInChargeAndTheGamepadWinsOverTheKeyboard) {
    using M = InputHubController::Mode;
    // Space is held in frames 2 and 3 and released by frame 4. In frame 6 both devices go down
    // together, which puts the choice between them to the test, and in frame 8 both are let go.
    f.play(R"({"frame": 2, "type": "key", "key": "Space", "action": "press", "frames": 2},
              {"frame": 6, "type": "key", "key": "Space", "action": "down"},
              {"frame": 6, "type": "gamepadButton", "button": 0, "action": "down"},
              {"frame": 8, "type": "key", "key": "Space", "action": "up"},
              {"frame": 8, "type": "gamepadButton", "button": 0, "action": "up"})");
    auto own = hub->Input;
    keyboard->setEnabled(false); // devices run whether enabled or not
    struct Step {
        M mode;
        bool pressed;
    };
    // Entry i is what frame i + 1 must show. Frames 4 and 5 keep Keyboard with nothing pressed,
    // and frames 8 and 9 keep Gamepad the same way: releasing a device does not give up its
    // charge.
    const Step steps[] = {{M::None, false},     {M::Keyboard, true},  {M::Keyboard, true},
                          {M::Keyboard, false}, {M::Keyboard, false}, {M::Gamepad, true},
                          {M::Gamepad, true},   {M::Gamepad, false},  {M::Gamepad, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i + 1);
        f.h.step();
        hub->Process();
        EXPECT_EQ(hub->inputMode(), steps[i].mode);
        EXPECT_EQ(hub->Input->isPressed(), steps[i].pressed);
        if (i == 0) {
            EXPECT_EQ(hub->Input, own); // no device yet: the hub's own record
        }
    }
    // Nine frames give two events, since the event marks a change of mode and not each frame a
    // device is in use.
    EXPECT_EQ(heard, (std::vector<M>{M::Keyboard, M::Gamepad}));
    // The hub hands out the very record of the device in charge, not a copy with equal values, so
    // a reader must fetch Input again after the mode changes.
    EXPECT_EQ(hub->Input, gamepad->VirtualInput);
}

// Devices may go between steps: the mode in charge follows whatever device
// of its kind the hub holds at the next step, and none keeps the record.
TEST_F(Hub, TheModeInChargeFollowsItsDeviceWhenItIsReplacedOrDestroyed) {
    using M = InputHubController::Mode;
    f.play(R"({"frame": 1, "type": "gamepadButton", "button": 0, "action": "down"},
              {"frame": 2, "type": "gamepadButton", "button": 0, "action": "up"})");
    f.h.step();
    hub->Process();
    // The rest of the test is about a gamepad already in charge, so it stops here if that did not
    // come about.
    ASSERT_EQ(hub->inputMode(), M::Gamepad);
    EXPECT_EQ(hub->Input, gamepad->VirtualInput);

    auto& spare = f.device<MechanicalButtonController>(gamepad->gameObject(), "Spare");
    // The script has no event for button 1, so the spare is idle throughout: the mode can stay
    // Gamepad only by being kept, not by a new press.
    spare.Name = "JoystickButton1";
    hub->setDevice(M::Gamepad, &spare);
    f.h.step(); // nothing held
    hub->Process();
    EXPECT_EQ(hub->inputMode(), M::Gamepad);
    EXPECT_EQ(hub->Input, spare.VirtualInput);

    // Taken before the spare is destroyed, as its field cannot be read afterwards.
    auto kept = spare.VirtualInput;
    f.h.scene().destroyImmediate(spare);
    f.h.step();
    hub->Process();
    EXPECT_EQ(hub->inputMode(), M::Gamepad);
    EXPECT_EQ(hub->Input, kept);
    // The test did not clear the slot itself; the hub must report a destroyed device as null and
    // not return a stale pointer.
    EXPECT_EQ(hub->device(M::Gamepad), nullptr);
    // Neither replacing nor destroying the device counts as a change of mode, so the first switch
    // to Gamepad is the one event heard.
    EXPECT_EQ(heard, (std::vector<M>{M::Gamepad}));
}

TEST(InputHub, AHubWithoutDevicesKeepsNoneAndItsOwnRecord) {
    test::KitInput g;
    auto& lonely = g.h.scene().createObject("Lonely").addComponent<InputHubController>();
    auto own = lonely.Input;
    g.h.step();
    // With no device to ask, Process() must still run through and leave both the mode and the
    // record as they were.
    lonely.Process();
    EXPECT_EQ(lonely.inputMode(), InputHubController::Mode::None);
    EXPECT_EQ(lonely.Input, own);
}

TEST_F(Hub, ARebindingIsReadAtTheNextStep) {
    f.play(R"({"frame": 1, "type": "key", "key": "J", "action": "down"})");
    f.h.step();
    hub->Process();
    EXPECT_FALSE(keyboard->VirtualInput->isPressed());
    keyboard->Name = "J";
    // No step lies between the two calls: J is still down in the same frame, and the hub's
    // Process() runs its devices again. What changes the result is the new name alone, so a
    // control looked up for "Space" must not be reused.
    hub->Process();
    EXPECT_TRUE(keyboard->VirtualInput->isPressed());
}

// The caches notice a rebinding by comparing names a word at a time: a
// name that differs in any one character, at any length, is another name.
TEST(NamedControlCache, ANameChangedInAnyOneCharacterIsSeen) {
    // Lengths 0 to 24 cover the empty name, whole runs of eight characters and the leftover tails
    // of every size between them, where a comparison by words is easiest to get wrong.
    for (size_t length = 0; length <= 24; ++length) {
        const std::string name(length, 'k');
        // The copy has its own storage, so equality must come from the characters and not from a
        // shared address.
        EXPECT_TRUE(sameName(name, std::string(name))) << length;
        EXPECT_FALSE(sameName(name, name + "k")) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            // 'k' and 'K' differ in a single bit, the smallest change a comparison could miss, and
            // it also fixes that case matters.
            other[at] = 'K';
            EXPECT_FALSE(sameName(name, other)) << "length " << length << ", changed at " << at;
        }
    }
}

} // namespace
} // namespace peel

namespace peel {
namespace {

TEST(CursorModeInput, KeepsTheCursorLockedWhileEnabledWithOneRoutine) {
    test::KitInput f;
    Input& in = *f.input;
    // The engine may already run routines of its own, so the later counts are compared with this
    // one and not with zero.
    size_t before = f.h.engine().routines().count();
    auto& cursor = f.h.scene().createObject("Cursor").addComponent<CursorModeInput>();
    f.h.step();
    EXPECT_EQ(in.cursor().lockState, CursorLockMode::Locked);
    EXPECT_FALSE(in.cursor().visible);
    // Unlocked by something else: locked again within 0.3 s.
    in.setCursorLockState(CursorLockMode::None);
    in.setCursorVisible(true);
    // A little over the 0.3 s between checks, so at least one check falls inside the wait.
    f.h.stepSeconds(0.35f);
    EXPECT_EQ(in.cursor().lockState, CursorLockMode::Locked);
    cursor.setEnabled(false);
    // Counted without a step in between: disabling has to stop the routine at once, not at its
    // next turn.
    EXPECT_EQ(f.h.engine().routines().count(), before);
    in.setCursorLockState(CursorLockMode::None);
    // Longer than two check intervals, so a routine left running would have locked the cursor
    // again by now.
    f.h.stepSeconds(0.7f);
    EXPECT_EQ(in.cursor().lockState, CursorLockMode::None);
    // Switching on, off and on within one frame must not pile up routines; one remains, as after a
    // single enable.
    cursor.setEnabled(true);
    cursor.setEnabled(false);
    cursor.setEnabled(true);
    EXPECT_EQ(f.h.engine().routines().count(), before + 1);
}

} // namespace
} // namespace peel

#include "kit/input/named_control.h"

namespace peel {
namespace {

struct CaptureCase {
    const char* what;
    DeviceKind kind;
    const char* events;   // at frame 1
    const char* expected; // null: nothing taken
};

// What a rebinding takes as the new control: the first control of the
// listened device that went down or moved far enough this frame.
TEST(ControlCapture, TakesTheControlThatWentDownOrMovedFarEnough) {
    const char* j = R"({"frame": 1, "type": "key", "key": "J", "action": "down"})";
    const char* rightButton = R"({"frame": 1, "type": "mouseButton", "button": 1, "action": "down"})";
    // Rows with small values mark what is too little to take: a mouse motion of 2 by 1, or a stick
    // at 0.3. Direction is dropped from the name, so -6 pixels give "Mouse Y" and a stick at -0.9
    // gives "LeftStickY".
    const CaptureCase cases[] = {
        {"a key", DeviceKind::Keyboard, j, "J"},
        {"a key for the mouse", DeviceKind::Mouse, j, nullptr},
        {"a mouse button", DeviceKind::Mouse, rightButton, "MouseRight"},
        {"a mouse button for the keyboard", DeviceKind::Keyboard, rightButton, nullptr},
        {"a small mouse motion", DeviceKind::Mouse, R"({"frame": 1, "type": "mouseMove", "delta": [2, 1]})",
         nullptr},
        {"a sideways mouse motion", DeviceKind::Mouse,
         R"({"frame": 1, "type": "mouseMove", "delta": [5, 4]})", "Mouse X"},
        {"a vertical mouse motion", DeviceKind::Mouse,
         R"({"frame": 1, "type": "mouseMove", "delta": [1, -6]})", "Mouse Y"},
        {"the wheel", DeviceKind::Mouse, R"({"frame": 1, "type": "scroll", "delta": 1})",
         "Mouse ScrollWheel"},
        {"a pad button", DeviceKind::Gamepad,
         R"({"frame": 1, "type": "gamepadButton", "button": 2, "action": "down"})", "JoystickButton2"},
        {"a stick pushed far", DeviceKind::Gamepad,
         R"({"frame": 1, "type": "gamepadAxis", "axis": "LeftY", "value": -0.9})", "LeftStickY"},
        {"a stick nudged", DeviceKind::Gamepad,
         R"({"frame": 1, "type": "gamepadAxis", "axis": "LeftY", "value": 0.3})", nullptr},
        {"a trigger", DeviceKind::Gamepad,
         R"({"frame": 1, "type": "gamepadAxis", "axis": "RightTrigger", "value": 1})", "RightTrigger"},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::KitInput f;
        // A pad is connected in the same frame for every row, ahead of the row's own events. The
        // nudged stick shows that the connection itself is not taken as a control.
        f.play(R"({"frame": 1, "type": "gamepad", "connected": true},)" + std::string(c.events));
        f.h.step();
        auto taken = pressedControlName(*f.input, c.kind);
        if (c.expected)
            EXPECT_EQ(taken.value_or("(nothing)"), c.expected);
        else
            EXPECT_FALSE(taken.has_value()) << *taken;
    }
}

} // namespace
} // namespace peel
