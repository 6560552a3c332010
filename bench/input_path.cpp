// The whole input path of a fixed step (every post-processor runs its hub,
// the hub its devices, and the value reaches the avatar's entry by name) for
// 4 players with 8 virtual inputs each, against the floor: the same device
// state read straight from the input (key codes and axes resolved before
// the loop) into plain values. The ratio is the point.
//
// Measured (Release, CPU time, pinned to one core of a loaded shared
// machine, three runs of 5 interleaved repetitions): path median 0.82 us
// (0.81-0.87), floor median 70 ns (69-70), ratio 11.8 (11.5-12.5). Before
// the reads of a resolved control were inline the path was 1.11 us
// (1.10-1.17) and the floor 113 ns (109-116), ratio 9.9 (9.6-10.5): the
// floor makes the same key reads, so it gained more than the path did.
// The path grows with the inputs one for one (1 player: 0.17 us against
// 16 ns). What is left is mostly waiting for memory: per input the step
// touches some twenty cache lines in a dozen separate objects (the
// post-processor, its hub, two or three devices and their records, the
// camera binding, the avatar's entry), and the largest single costs in a
// profile are the hub's first reads of its own fields and of each device.
// The name checks and the reads themselves (every stick read looks at all
// eight pads, the floor at pad 0 only) come after.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/install_input.h"
#include "engine/ui/rect_transform.h"
#include "kit/camera/player_camera_controller.h"
#include "kit/input/input_postprocess_controller.h"
#include "kit/input/mechanical_axis_controller.h"
#include "kit/input/mechanical_button_controller.h"
#include "kit/input/mechanical_direction2d_controller.h"
#include "kit/input/touchscreen_button_controller.h"
#include "kit/input/touchscreen_joystick_controller.h"
#include "kit/input/touchscreen_steer_controller.h"

namespace peel {
namespace {

using Type = AvatarOverallInput::InputType;

constexpr int Players = 4;

// One virtual input: its kind and its controls on the keyboard (or mouse)
// and on the gamepad.
struct Binding {
    const char* name;
    Type type;
    const char* keys[4]; // button: one; axis: negative, positive; direction: four
    const char* pad[4];
    bool mouse = false; // `keys` are mouse names
};

const Binding bindings[] = {
    {"Movement",
     Type::Direction,
     {"A", "D", "S", "W"},
     {"LeftStickX", "LeftStickX", "LeftStickY", "LeftStickY"}},
    {"ViewDelta",
     Type::Direction,
     {"Mouse X", "Mouse X", "Mouse Y", "Mouse Y"},
     {"RightStickX", "RightStickX", "RightStickY", "RightStickY"},
     true},
    {"Steer", Type::Axis, {"Q", "E"}, {"LeftTrigger", "RightTrigger"}},
    {"Jump", Type::Button, {"Space"}, {"JoystickButton0"}},
    {"Interact", Type::Button, {"F"}, {"JoystickButton2"}},
    {"Crouch", Type::Button, {"C"}, {"JoystickButton1"}},
    {"Sprint", Type::Button, {"LeftShift"}, {"JoystickButton4"}},
    {"Exit", Type::Button, {"Escape"}, {"JoystickButton6"}},
};

InputComponentController& mechanical(GameObject& hub, const char* device, const Binding& b,
                                     const char* const* names) {
    GameObject& go = hub.scene().createObject(device, &hub.transform());
    switch (b.type) {
    case Type::Button: {
        auto& c = go.addComponent<MechanicalButtonController>();
        c.Name = names[0];
        return c;
    }
    case Type::Axis: {
        auto& c = go.addComponent<MechanicalAxisController>();
        c.NegativeName = names[0];
        c.PositiveName = names[1];
        return c;
    }
    case Type::Direction: {
        auto& c = go.addComponent<MechanicalDirection2DController>();
        c.HorizontalNegativeName = names[0];
        c.HorizontalPositiveName = names[1];
        c.VerticalNegativeName = names[2];
        c.VerticalPositiveName = names[3];
        return c;
    }
    }
    throw;
}

template <class T> T& touch(GameObject& hub, Vec2 min, Vec2 max) {
    GameObject& go = hub.scene().createObject("Touchscreen", &hub.transform());
    auto& rt = go.addComponent<RectTransform>();
    rt.anchorMin = min;
    rt.anchorMax = max;
    return go.addComponent<T>();
}

struct Players4 {
    Players4() {
        InputOptions options;
        options.headless = true;
        installInput(engine, options);
        input = engine.find<Input>();
        for (int p = 0; p < Players; ++p) {
            GameObject& avatarObject = engine.scene().createObject("Avatar");
            auto& avatar = avatarObject.addComponent<AvatarOverallInput>();
            for (const Binding& b : bindings) {
                auto record = std::make_shared<AvatarOverallInput::VirtualInputComponent>();
                record->Type = b.type;
                avatar.authoredInputs().push_back({b.name, record});
            }
            GameObject& rig = engine.scene().createObject("Rig", &avatarObject.transform());
            rig.addComponent<PlayerCameraController>().PlayerIndex = p;
            for (const Binding& b : bindings) {
                GameObject& hubObject = engine.scene().createObject(b.name, &rig.transform());
                auto& hub = hubObject.addComponent<InputHubController>();
                hub.setDevice(b.mouse ? InputHubController::Mode::Mouse : InputHubController::Mode::Keyboard,
                              &mechanical(hubObject, b.mouse ? "Mouse" : "Keyboard", b, b.keys));
                hub.setDevice(InputHubController::Mode::Gamepad, &mechanical(hubObject, "Gamepad", b, b.pad));
                if (b.type == Type::Direction && !b.mouse)
                    hub.setDevice(InputHubController::Mode::Touchscreen,
                                  &touch<TouchscreenJoystickController>(hubObject, {0, 0}, {0.5f, 0.4f}));
                if (b.type == Type::Axis)
                    hub.setDevice(InputHubController::Mode::Touchscreen,
                                  &touch<TouchscreenSteerController>(hubObject, {0.5f, 0.1f}, {1, 0.4f}));
                auto& post = hubObject.addComponent<InputPostprocessController>();
                post.AvatarInputName = b.name;
                postprocessors.push_back(&post);
            }
        }
        // Something held on every device kind: keys, a moving mouse, a pad's stick and button.
        input->newFrame(1.0f / 60, {InputEvent::key(KeyCode::W, true), InputEvent::key(KeyCode::D, true),
                                    InputEvent::key(KeyCode::Space, true), InputEvent::mouseMoveBy({12, -3}),
                                    InputEvent::gamepadAxis(0, GamepadAxis::LeftX, 0.8f),
                                    InputEvent::gamepadButton(0, 2, true)});
    }
    Engine engine;
    Input* input = nullptr;
    std::vector<InputPostprocessController*> postprocessors;
};

void InputPathPerFixedStep(benchmark::State& state) {
    Players4 world;
    for (auto _ : state)
        for (InputPostprocessController* p : world.postprocessors)
            p->fixedUpdate();
    state.counters["inputs"] = double(world.postprocessors.size());
}

// The floor: the same controls, resolved to codes before the loop, read
// straight from the device state into one plain value per input.
void RawDeviceReadPerFixedStep(benchmark::State& state) {
    Players4 world;
    const Input& in = *world.input;
    struct Value {
        Vec2 direction{0};
        float axis = 0;
        bool pressed = false;
    };
    std::array<std::array<Value, std::size(bindings)>, Players> values{};
    auto key = [&](KeyCode k) { return in.getKey(k) ? 1.0f : 0.0f; };
    for (auto _ : state) {
        for (auto& player : values) {
            Vec2 keys{key(KeyCode::D) - key(KeyCode::A), key(KeyCode::W) - key(KeyCode::S)};
            Vec2 stick{in.gamepadAxis(0, GamepadAxis::LeftX), in.gamepadAxis(0, GamepadAxis::LeftY)};
            player[0].direction = glm::dot(stick, stick) > 0 ? stick : keys;
            Vec2 mouse = in.mouseDelta() * 0.1f;
            Vec2 right{in.gamepadAxis(0, GamepadAxis::RightX), in.gamepadAxis(0, GamepadAxis::RightY)};
            player[1].direction = glm::dot(right, right) > 0 ? right : mouse;
            float triggers =
                in.gamepadAxis(0, GamepadAxis::RightTrigger) - in.gamepadAxis(0, GamepadAxis::LeftTrigger);
            player[2].axis = triggers != 0 ? triggers : key(KeyCode::E) - key(KeyCode::Q);
            const std::pair<KeyCode, int> buttons[] = {{KeyCode::Space, 0},
                                                       {KeyCode::F, 2},
                                                       {KeyCode::C, 1},
                                                       {KeyCode::LeftShift, 4},
                                                       {KeyCode::Escape, 6}};
            for (size_t i = 0; i < std::size(buttons); ++i)
                player[3 + i].pressed =
                    in.getKey(buttons[i].first) || in.getKey(joystickKey(buttons[i].second));
        }
        benchmark::DoNotOptimize(values);
    }
    state.counters["inputs"] = double(Players * std::size(bindings));
}

BENCHMARK(InputPathPerFixedStep);
BENCHMARK(RawDeviceReadPerFixedStep);

} // namespace
} // namespace peel
