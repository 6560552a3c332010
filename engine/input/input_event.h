#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace peel {

// Named gamepad axes (sticks range -1..1 with y up; triggers 0..1).
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// One thing that happened on a device, as a backend reports it. Backends
// (the SDL one, the scripted one) produce these; the input state applies
// them at the start of a frame; the recorder writes them down.
struct InputEvent {
    enum class Type : uint8_t {
        Key,              // code, down
        MouseButton,      // code = button 0..6, down
        MouseMove,        // position and/or delta (flags), pixels
        MouseWheel,       // delta.y: notches, positive away from the user
        Touch,            // code = finger id, phase (Began, Moved, Ended, Canceled), position
        GamepadButton,    // pad, code = button 0..19, down
        GamepadAxis,      // pad, code = GamepadAxis, value
        GamepadConnected, // pad, down = connected
        ScreenSize,       // position = width, height in pixels
    };
    Type type = Type::Key;
    bool down = false;
    bool hasPosition = false;
    bool hasDelta = false;
    int code = 0;
    int pad = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
    Vec2 delta{0};
    float value = 0;

    static InputEvent key(KeyCode k, bool down) {
        InputEvent e;
        e.type = Type::Key;
        e.code = int(k);
        e.down = down;
        return e;
    }
    static InputEvent mouseButton(int button, bool down) {
        InputEvent e;
        e.type = Type::MouseButton;
        e.code = button;
        e.down = down;
        return e;
    }
    static InputEvent mouseMoveTo(Vec2 position) {
        InputEvent e;
        e.type = Type::MouseMove;
        e.position = position;
        e.hasPosition = true;
        return e;
    }
    static InputEvent mouseMoveBy(Vec2 delta) {
        InputEvent e;
        e.type = Type::MouseMove;
        e.delta = delta;
        e.hasDelta = true;
        return e;
    }
    static InputEvent wheel(float notches) {
        InputEvent e;
        e.type = Type::MouseWheel;
        e.delta = {0, notches};
        return e;
    }
    static InputEvent touch(int finger, TouchPhase phase, Vec2 position) {
        InputEvent e;
        e.type = Type::Touch;
        e.code = finger;
        e.phase = phase;
        e.position = position;
        e.hasPosition = true;
        return e;
    }
    static InputEvent gamepadButton(int pad, int button, bool down) {
        InputEvent e;
        e.type = Type::GamepadButton;
        e.pad = pad;
        e.code = button;
        e.down = down;
        return e;
    }
    static InputEvent gamepadAxis(int pad, GamepadAxis axis, float value) {
        InputEvent e;
        e.type = Type::GamepadAxis;
        e.pad = pad;
        e.code = int(axis);
        e.value = value;
        return e;
    }
    static InputEvent gamepadConnected(int pad, bool connected) {
        InputEvent e;
        e.type = Type::GamepadConnected;
        e.pad = pad;
        e.down = connected;
        return e;
    }
    static InputEvent screenSize(Vec2 size) {
        InputEvent e;
        e.type = Type::ScreenSize;
        e.position = size;
        e.hasPosition = true;
        return e;
    }
};

} // namespace peel
