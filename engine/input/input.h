#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/cursor.h"
#include "engine/input/input_event.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace peel {

class Engine;
class InputBackend;

// One gamepad as this frame sees it. Buttons: 0 A (south), 1 B (east),
// 2 X (west), 3 Y (north), 4 left shoulder, 5 right shoulder, 6 back,
// 7 start, 8 left stick, 9 right stick, 10 guide, 11..14 d-pad up, down,
// left, right.
struct GamepadState {
    bool connected = false;
    std::array<bool, GamepadButtonCount> held{};
    std::array<bool, GamepadButtonCount> previous{};
    std::array<float, int(GamepadAxis::Count)> axes{};
};

struct RumbleRequest {
    int pad;
    float low, high, seconds;
};

// The device state of the current frame: keys, mouse, named axes, touches,
// gamepads and the cursor. Filled at the start of every frame from the
// backend's events (InputStage); read by everything else. Found as a
// service (engine.find<Input>()) or through Input::of(engine).
//
// A key, button or finger changes state at most once per frame: a press and
// release that arrive in the same frame are seen as a press in this frame and
// a release in the next, so a quick tap is never lost.
class Input {
public:
    Input();

    // The input of an engine; one without input installed gets an idle one (nothing held).
    static Input& of(Engine& engine);

    // The frame: clear the per-frame state, apply the events, derive the rest.
    void beginFrame(float realDeltaTime);
    void apply(const InputEvent& event);
    void endFrameEvents();
    // All three at once.
    void newFrame(float realDeltaTime, const std::vector<InputEvent>& events);

    // Keys (mouse and gamepad codes included: Mouse0 is mouse button 0).
    // The reads of a resolved control are inline (below): the device
    // components make a few dozen of them every fixed step.
    bool getKey(KeyCode key) const;
    bool getKeyDown(KeyCode key) const;
    bool getKeyUp(KeyCode key) const;
    // By name or decimal number; an unknown name reads false (with one warning).
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // Mouse buttons 0 (left), 1 (right), 2 (middle), 3..6.
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    // The physical mouse alone, without what touches simulate.
    bool getRealMouseButton(int button) const;
    bool getRealMouseButtonDown(int button) const;
    bool getRealMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    Vec2 mouseScrollDelta() const { return scroll_; }
    bool mousePresent() const { return mousePresent_; }

    // Named axes: "Horizontal" and "Vertical" (arrow keys and A/D, S/W,
    // smoothed; the left stick), "Mouse X", "Mouse Y" (pixels moved this frame
    // x 0.1), "Mouse ScrollWheel" (notches x 0.1), "LeftStickX", "LeftStickY",
    // "RightStickX", "RightStickY", "LeftTrigger", "RightTrigger".
    // An unknown name reads 0 (with one warning).
    float getAxis(std::string_view name) const;
    float getAxisRaw(std::string_view name) const;
    static bool hasAxis(std::string_view name);
    // A named axis resolved once, for code that reads it every step: the
    // axis's number, -1 for a name that is no axis (which reads 0).
    static int axisNumber(std::string_view name);
    float getAxisRaw(int axisNumber) const;

    // Touches in the order their fingers landed; the order stays while the
    // fingers stay down. Ended and canceled touches are listed for one frame.
    int touchCount() const { return int(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(size_t(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool touchSupported() const { return touchSeen_; }
    // On: the first touch acts as mouse button 0 (position and motion too).
    bool simulateMouseWithTouches() const { return simulateMouse_; }
    void setSimulateMouseWithTouches(bool on);

    // The primary pointer that the one-button game reads: mouse button 0
    // held, or any finger on the screen.
    bool primaryHeld() const { return primaryHeld_; }
    bool primaryPressed() const { return primaryHeld_ && !primaryWasHeld_; }
    bool primaryReleased() const { return !primaryHeld_ && primaryWasHeld_; }
    Vec2 primaryPosition() const;

    // Cursor.
    const CursorState& cursor() const { return cursor_; }
    void setCursorLockState(CursorLockMode mode) { cursor_.lockState = mode; }
    void setCursorVisible(bool visible) { cursor_.visible = visible; }

    // Gamepads 0..7.
    const GamepadState& gamepad(int pad) const { return pads_.at(size_t(pad)); }
    bool gamepadConnected(int pad) const { return pad >= 0 && pad < GamepadCount && pads_[pad].connected; }
    float gamepadAxis(int pad, GamepadAxis axis) const;
    // Vibrates pad `pad` (-1: every connected pad). Every request is kept in
    // rumbleRequests() for the current frame, with or without a device.
    void rumble(int pad, float low, float high, float seconds);
    const std::vector<RumbleRequest>& rumbleRequests() const { return rumbles_; }
    void setBackend(InputBackend* backend) { backend_ = backend; }

    // Screen size in pixels (set by the backend or the script).
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 size) { screen_ = size; }

    uint64_t frame() const { return frame_; }

private:
    struct AxisState {
        float value = 0;
    };
    static constexpr float StickDeadZone = 0.19f;
    static constexpr float MouseAxisScale = 0.1f;
    static float applyDeadZone(float v);
    // "Horizontal" (0) and "Vertical" (1) without smoothing: the keys against the left stick.
    float keyStickAxisRaw(int axisNumber) const;
    bool changedThisFrame(uint64_t key) const;
    void markChanged(uint64_t key) { changed_.push_back(key); }
    void applyKey(const InputEvent& e);
    void applyMouseButton(const InputEvent& e);
    void applyMouseMove(const InputEvent& e);
    void applyTouch(const InputEvent& e);
    void applyGamepad(const InputEvent& e);
    void updateSimulatedMouse();
    void updateAxes(float dt);
    float stick(GamepadAxis axis) const;
    float keyAxisRaw(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) const;
    bool warnOnce(std::string_view what) const;

    std::array<bool, KeyCodeCount> keys_{};
    std::array<bool, KeyCodeCount> previousKeys_{};
    std::array<bool, MouseButtonCount> realMouse_{};
    std::array<bool, MouseButtonCount> previousRealMouse_{};
    std::array<bool, MouseButtonCount> mouse_{};
    std::array<bool, MouseButtonCount> previousMouse_{};
    Vec2 mousePosition_{0};
    Vec2 mouseDelta_{0};
    Vec2 scroll_{0};
    bool mousePresent_ = false;

    std::vector<Touch> touches_;
    bool touchSeen_ = false;
    bool simulateMouse_ = true;
    int mouseFinger_ = -1; // the finger that drives mouse button 0, -1 none
    bool simulatedHeld_ = false;

    bool primaryHeld_ = false;
    bool primaryWasHeld_ = false;

    std::array<GamepadState, GamepadCount> pads_{};
    std::vector<RumbleRequest> rumbles_;
    InputBackend* backend_ = nullptr;

    AxisState horizontal_, vertical_;
    CursorState cursor_;
    Vec2 screen_{1080, 1920};

    std::vector<uint64_t> changed_;    // keys of state changes this frame
    std::vector<InputEvent> deferred_; // second changes, for the next frame
    std::vector<InputEvent> deferring_;
    float frameDelta_ = 0;
    uint64_t frame_ = 0;
    mutable std::vector<std::string> warned_;
};

inline bool Input::getKey(KeyCode key) const {
    int c = int(key);
    if (c <= 0 || c >= KeyCodeCount) return false;
    if (c < int(KeyCode::Mouse0)) return keys_[c];
    if (c < int(KeyCode::JoystickButton0)) return getMouseButton(c - int(KeyCode::Mouse0));
    if (c < int(KeyCode::Joystick1Button0)) {
        int b = c - int(KeyCode::JoystickButton0);
        for (const auto& pad : pads_)
            if (pad.held[b]) return true;
        return false;
    }
    int i = c - int(KeyCode::Joystick1Button0);
    return pads_[i / GamepadButtonCount].held[i % GamepadButtonCount];
}

inline bool Input::getMouseButton(int b) const {
    return b >= 0 && b < MouseButtonCount && mouse_[b];
}

inline float Input::applyDeadZone(float v) {
    float a = std::fabs(v);
    if (a < StickDeadZone) return 0;
    float scaled = (a - StickDeadZone) / (1 - StickDeadZone);
    return std::copysign(std::min(scaled, 1.0f), v);
}

inline float Input::stick(GamepadAxis axis) const {
    float best = 0;
    for (const auto& pad : pads_) {
        if (!pad.connected) continue;
        float v = pad.axes[int(axis)];
        if (axis != GamepadAxis::LeftTrigger && axis != GamepadAxis::RightTrigger) v = applyDeadZone(v);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

inline float Input::getAxisRaw(int axisNumber) const {
    switch (axisNumber) {
    case 0:
    case 1:
        return keyStickAxisRaw(axisNumber);
    case 2:
        return mouseDelta_.x * MouseAxisScale;
    case 3:
        return mouseDelta_.y * MouseAxisScale;
    case 4:
        return scroll_.y * MouseAxisScale;
    case 5:
        return stick(GamepadAxis::LeftX);
    case 6:
        return stick(GamepadAxis::LeftY);
    case 7:
        return stick(GamepadAxis::RightX);
    case 8:
        return stick(GamepadAxis::RightY);
    case 9:
        return stick(GamepadAxis::LeftTrigger);
    case 10:
        return stick(GamepadAxis::RightTrigger);
    default:
        return 0;
    }
}

} // namespace peel
