/*
 * Turns a frame's device events into state that game code can poll: keys, mouse, touches, gamepads
 * and smoothed axes. Each frame runs beginFrame, then apply for each event, then endFrameEvents;
 * newFrame does all three. A press or release is found by comparing the current state with the
 * copy taken in beginFrame. So that a quick tap is not lost, a release that follows its press
 * within one frame waits in deferred_ and is applied at the start of the next. Mouse buttons exist
 * twice: realMouse_ holds the device's own, and mouse_ adds the button simulated by a finger.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_backend.h"

namespace peel {
namespace {

// Keyboard axes move towards their target at this rate per second, fall back
// to 0 at the same rate, and jump to 0 when the opposite side is pressed.
constexpr float AxisSensitivity = 3.0f;
constexpr float AxisGravity = 3.0f;

enum ChangeKind : uint64_t { KeyChange = 1, MouseChange = 2, TouchChange = 3, PadChange = 4 };
// Packs kind, pad and code into separate bit fields, so key 1 and mouse button 1 never collide.
// PadChange with pad 1 and code 2 gives 0x0004000100000002. The unsigned casts keep a negative
// value from spilling into the upper fields.
uint64_t changeKey(ChangeKind kind, int pad, int code) {
    return (uint64_t(kind) << 48) | (uint64_t(uint16_t(pad)) << 32) | uint32_t(code);
}

} // namespace

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    return "?";
}

const char* cursorLockModeName(CursorLockMode mode) {
    switch (mode) {
    case CursorLockMode::None:
        return "None";
    case CursorLockMode::Locked:
        return "Locked";
    case CursorLockMode::Confined:
        return "Confined";
    }
    return "?";
}

Input::Input() {
    touches_.reserve(10);
}

Input& Input::of(Engine& engine) {
    if (Input* installed = engine.find<Input>()) return *installed;
    // An engine without an input stage gets a state of its own that nothing
    // fills (installInput later adopts it).
    return engine.own(std::make_unique<Input>());
}

void Input::beginFrame(float realDeltaTime) {
    ++frame_;
    frameDelta_ = realDeltaTime;
    // These copies must be taken before any event is applied, the held-back ones below included,
    // or their presses and releases would not show as changes.
    previousKeys_ = keys_;
    previousRealMouse_ = realMouse_;
    previousMouse_ = mouse_;
    for (auto& pad : pads_)
        pad.previous = pad.held;
    primaryWasHeld_ = primaryHeld_;
    mouseDelta_ = Vec2(0);
    scroll_ = Vec2(0);
    rumbles_.clear();
    changed_.clear();
    // A lifted touch stays in the list for the rest of the frame it ended in, so that its last
    // phase can be read, and is dropped only here.
    std::erase_if(touches_, [](const Touch& t) { return !t.onScreen(); });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
        // Grows while the finger rests; applyTouch sets it back to one frame's length when the
        // finger moves.
        t.deltaTime += realDeltaTime;
    }
    // Second changes held back from the last frame come first, in order.
    deferring_.swap(deferred_);
    // Apply may add to deferred_, so the loop runs over a separate list, and whatever is held back
    // from now on belongs to the next frame.
    deferred_.clear();
    for (const InputEvent& e : deferring_)
        apply(e);
    deferring_.clear();
}

bool Input::changedThisFrame(uint64_t key) const {
    return std::find(changed_.begin(), changed_.end(), key) != changed_.end();
}

void Input::apply(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Key:
        applyKey(e);
        break;
    case InputEvent::Type::MouseButton:
        applyMouseButton(e);
        break;
    case InputEvent::Type::MouseMove:
        applyMouseMove(e);
        break;
    case InputEvent::Type::MouseWheel:
        scroll_ += e.delta;
        break;
    case InputEvent::Type::Touch:
        applyTouch(e);
        break;
    case InputEvent::Type::GamepadButton:
    case InputEvent::Type::GamepadAxis:
    case InputEvent::Type::GamepadConnected:
        applyGamepad(e);
        break;
    case InputEvent::Type::ScreenSize:
        // An empty size is ignored and the last usable one kept, as the cursor clamp and the
        // locked centre are worked out from screen_.
        if (e.position.x > 0 && e.position.y > 0) screen_ = e.position;
        break;
    }
}

void Input::applyKey(const InputEvent& e) {
    // Mouse and gamepad codes arrive as their own event kinds.
    if (e.code <= 0 || e.code >= int(KeyCode::Mouse0)) return;
    if (keys_[e.code] == e.down) return; // a repeat, or a release of a key not held
    uint64_t k = changeKey(KeyChange, 0, e.code);
    // If both a press and its release were applied now, keys_ would match previousKeys_ again and
    // neither getKeyDown nor getKeyUp would report the tap.
    if (changedThisFrame(k)) {
        deferred_.push_back(e);
        return;
    }
    markChanged(k);
    keys_[e.code] = e.down;
}

// Writes only realMouse_; mouse_ is rebuilt from it in endFrameEvents.
void Input::applyMouseButton(const InputEvent& e) {
    if (e.code < 0 || e.code >= MouseButtonCount) return;
    mousePresent_ = true;
    if (realMouse_[e.code] == e.down) return;
    uint64_t k = changeKey(MouseChange, 0, e.code);
    if (changedThisFrame(k)) {
        deferred_.push_back(e);
        return;
    }
    markChanged(k);
    realMouse_[e.code] = e.down;
}

void Input::applyMouseMove(const InputEvent& e) {
    mousePresent_ = true;
    if (e.hasDelta) mouseDelta_ += e.delta;
    if (e.hasPosition) {
        // Without a reported delta the motion is the step from the old position, so this has to
        // run before the position is replaced: from (100, 50) to (110, 50) adds (10, 0).
        if (!e.hasDelta) mouseDelta_ += e.position - mousePosition_;
        mousePosition_ = e.position;
    } else if (e.hasDelta) {
        // Only the position stops at the window's edge; mouseDelta_ keeps the full motion.
        mousePosition_ = glm::clamp(mousePosition_ + e.delta, Vec2(0), screen_);
    }
}

void Input::applyTouch(const InputEvent& e) {
    touchSeen_ = true;
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.code; });
    uint64_t k = changeKey(TouchChange, 0, e.code);
    bool lifting = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    // A Began for a finger already on the screen starts no second touch; it falls through and
    // counts as motion.
    if (e.phase == TouchPhase::Began && (it == touches_.end() || !it->onScreen())) {
        if (changedThisFrame(k)) { // the same finger lifted this frame: land in the next
            deferred_.push_back(e);
            return;
        }
        markChanged(k);
        if (it != touches_.end()) touches_.erase(it);
        Touch t;
        t.fingerId = e.code;
        // Later motion updates position alone, so rawPosition keeps the spot where the finger
        // landed.
        t.position = t.rawPosition = e.position;
        t.deltaTime = frameDelta_;
        t.phase = TouchPhase::Began;
        touches_.push_back(t);
        return;
    }
    if (it == touches_.end() || !it->onScreen()) return; // motion or lift of a finger that is not down
    // The finger landed in this same frame. Its lift waits so that the touch is seen as Began for
    // one frame.
    if (lifting && changedThisFrame(k)) {
        deferred_.push_back(e);
        return;
    }
    Touch& t = *it;
    if (e.hasPosition && e.position != t.position) {
        t.deltaPosition += e.position - t.position;
        t.position = e.position;
        t.deltaTime = frameDelta_;
        // A touch that lands and moves in one frame stays Began; the motion still shows in
        // deltaPosition.
        if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
    }
    if (lifting) {
        markChanged(k);
        t.phase = e.phase;
    }
}

void Input::applyGamepad(const InputEvent& e) {
    if (e.pad < 0 || e.pad >= GamepadCount) return;
    GamepadState& pad = pads_[e.pad];
    if (e.type == InputEvent::Type::GamepadConnected) {
        // Clears the whole pad so that nothing stays held on a device that is gone.
        if (!e.down) pad = GamepadState{};
        pad.connected = e.down;
        return;
    }
    // Any button or axis event proves the pad is there, even if no connect event came first.
    pad.connected = true;
    if (e.type == InputEvent::Type::GamepadAxis) {
        if (e.code >= 0 && e.code < int(GamepadAxis::Count))
            pad.axes[e.code] = std::clamp(e.value, -1.0f, 1.0f);
        return;
    }
    if (e.code < 0 || e.code >= GamepadButtonCount || pad.held[e.code] == e.down) return;
    uint64_t k = changeKey(PadChange, e.pad, e.code);
    if (changedThisFrame(k)) {
        deferred_.push_back(e);
        return;
    }
    markChanged(k);
    pad.held[e.code] = e.down;
}

// Runs once all events are in. The simulated button has to be settled before mouse_ is built, and
// mouse_ before primaryHeld_ is read from it.
void Input::endFrameEvents() {
    updateSimulatedMouse();
    mouse_ = realMouse_;
    if (simulatedHeld_) mouse_[0] = true;
    // Overrides whatever position the events or a finger gave: on a 1920 by 1080 screen it is
    // always (960, 540). mouseDelta_ is left alone, so motion still comes through.
    if (cursor_.lockState == CursorLockMode::Locked) mousePosition_ = screen_ * 0.5f;
    primaryHeld_ = mouse_[0];
    for (const Touch& t : touches_)
        if (t.onScreen()) primaryHeld_ = true;
    updateAxes(frameDelta_);
}

void Input::newFrame(float realDeltaTime, const std::vector<InputEvent>& events) {
    beginFrame(realDeltaTime);
    for (const InputEvent& e : events)
        apply(e);
    endFrameEvents();
}

// One finger at a time drives the mouse, from landing to lift; other fingers are ignored
// meanwhile.
void Input::updateSimulatedMouse() {
    if (!simulateMouse_) {
        mouseFinger_ = -1;
        simulatedHeld_ = false;
        return;
    }
    // Only a finger that lands in this frame can take over. One that was already resting does not,
    // so the pointer does not jump to it when the first finger lifts.
    if (mouseFinger_ < 0) {
        for (const Touch& t : touches_)
            if (t.phase == TouchPhase::Began) {
                mouseFinger_ = t.fingerId;
                break;
            }
    }
    if (mouseFinger_ < 0) {
        simulatedHeld_ = false;
        return;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == mouseFinger_; });
    if (it == touches_.end()) {
        mouseFinger_ = -1;
        simulatedHeld_ = false;
        return;
    }
    // A landing finger has no deltaPosition yet unless it also moved, so the pointer's jump to it
    // does not count as mouse motion.
    mouseDelta_ += it->deltaPosition;
    mousePosition_ = it->position;
    simulatedHeld_ = it->onScreen();
    // The lift frame still takes the finger's last position, with the button now up. Freeing
    // mouseFinger_ lets the next landing finger take over.
    if (!simulatedHeld_) mouseFinger_ = -1;
}

// Turning it off frees the finger at once, but mouse_ keeps a simulated press until the next
// endFrameEvents.
void Input::setSimulateMouseWithTouches(bool on) {
    simulateMouse_ = on;
    if (!on) {
        mouseFinger_ = -1;
        simulatedHeld_ = false;
    }
}

// Button 0 wins, and that includes a simulated press. Next comes the first finger on the screen,
// then one lifted this frame, so that a release still has a place; the mouse position is the last
// resort.
Vec2 Input::primaryPosition() const {
    if (getMouseButton(0)) return mousePosition_;
    for (const Touch& t : touches_)
        if (t.onScreen()) return t.position;
    if (!touches_.empty()) return touches_.front().position;
    return mousePosition_;
}

// Keys.

bool Input::getKeyDown(KeyCode key) const {
    int c = int(key);
    // The tests below rely on the order of the codes: keyboard, mouse, buttons of any pad, then
    // buttons of one given pad.
    if (c <= 0 || c >= KeyCodeCount) return false;
    if (c < int(KeyCode::Mouse0)) return keys_[c] && !previousKeys_[c];
    if (c < int(KeyCode::JoystickButton0)) return getMouseButtonDown(c - int(KeyCode::Mouse0));
    if (c < int(KeyCode::Joystick1Button0)) {
        int b = c - int(KeyCode::JoystickButton0);
        for (const auto& pad : pads_)
            if (pad.held[b] && !pad.previous[b]) return true;
        return false;
    }
    int i = c - int(KeyCode::Joystick1Button0);
    // Each pad takes a run of GamepadButtonCount codes: an offset of GamepadButtonCount + 3 is
    // button 3 of pads_[1].
    const auto& pad = pads_[i / GamepadButtonCount];
    int b = i % GamepadButtonCount;
    return pad.held[b] && !pad.previous[b];
}

bool Input::getKeyUp(KeyCode key) const {
    int c = int(key);
    if (c <= 0 || c >= KeyCodeCount) return false;
    if (c < int(KeyCode::Mouse0)) return !keys_[c] && previousKeys_[c];
    if (c < int(KeyCode::JoystickButton0)) return getMouseButtonUp(c - int(KeyCode::Mouse0));
    if (c < int(KeyCode::Joystick1Button0)) {
        int b = c - int(KeyCode::JoystickButton0);
        // One pad letting go is enough, even while another still holds the same button.
        for (const auto& pad : pads_)
            if (!pad.held[b] && pad.previous[b]) return true;
        return false;
    }
    int i = c - int(KeyCode::Joystick1Button0);
    const auto& pad = pads_[i / GamepadButtonCount];
    int b = i % GamepadButtonCount;
    return !pad.held[b] && pad.previous[b];
}

// Keeps a name polled every frame from flooding the log. Key and axis names share the list, so a
// name already reported as one is not reported again as the other.
bool Input::warnOnce(std::string_view what) const {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return false;
    warned_.emplace_back(what);
    return true;
}

bool Input::getKey(std::string_view name) const {
    if (auto k = parseKeyCode(name)) return getKey(*k);
    if (warnOnce(name)) logWarning(cat("Input: no key is named \"", name, "\""));
    return false;
}
bool Input::getKeyDown(std::string_view name) const {
    if (auto k = parseKeyCode(name)) return getKeyDown(*k);
    if (warnOnce(name)) logWarning(cat("Input: no key is named \"", name, "\""));
    return false;
}
bool Input::getKeyUp(std::string_view name) const {
    if (auto k = parseKeyCode(name)) return getKeyUp(*k);
    if (warnOnce(name)) logWarning(cat("Input: no key is named \"", name, "\""));
    return false;
}

bool Input::anyKey() const {
    for (bool k : keys_)
        if (k) return true;
    // Reads mouse_, so a finger simulating the mouse counts as a key held.
    for (bool m : mouse_)
        if (m) return true;
    for (const auto& pad : pads_)
        for (bool b : pad.held)
            if (b) return true;
    return false;
}

bool Input::anyKeyDown() const {
    for (int c = 1; c < int(KeyCode::Mouse0); ++c)
        if (keys_[c] && !previousKeys_[c]) return true;
    for (int b = 0; b < MouseButtonCount; ++b)
        if (mouse_[b] && !previousMouse_[b]) return true;
    for (const auto& pad : pads_)
        for (int b = 0; b < GamepadButtonCount; ++b)
            if (pad.held[b] && !pad.previous[b]) return true;
    return false;
}

// Mouse.

bool Input::getMouseButtonDown(int b) const {
    return b >= 0 && b < MouseButtonCount && mouse_[b] && !previousMouse_[b];
}
bool Input::getMouseButtonUp(int b) const {
    return b >= 0 && b < MouseButtonCount && !mouse_[b] && previousMouse_[b];
}
// The three real-button queries leave out the press simulated by a finger, which
// getMouseButtonDown and getMouseButtonUp include.
bool Input::getRealMouseButton(int b) const {
    return b >= 0 && b < MouseButtonCount && realMouse_[b];
}
bool Input::getRealMouseButtonDown(int b) const {
    return b >= 0 && b < MouseButtonCount && realMouse_[b] && !previousRealMouse_[b];
}
bool Input::getRealMouseButtonUp(int b) const {
    return b >= 0 && b < MouseButtonCount && !realMouse_[b] && previousRealMouse_[b];
}

// Axes.

float Input::keyAxisRaw(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) const {
    // Both sides held cancel out to 0, which lets the smoothed axis fall back to rest.
    float v = 0;
    if (getKey(posA) || getKey(posB)) v += 1;
    if (getKey(negA) || getKey(negB)) v -= 1;
    return v;
}

// With dt 0.02 a step is 0.06, so a held key takes the axis from 0 to 1 in 17 frames. At 0.6 with
// the opposite key pressed, it drops to 0 and reaches -0.06 in the same call. On release it stops
// exactly at 0 instead of swinging past.
static void smoothTowards(float& value, float target, float dt) {
    if (target != 0 && value != 0 && std::signbit(target) != std::signbit(value)) value = 0; // snap
    if (target == 0) {
        float step = AxisGravity * dt;
        value = std::fabs(value) <= step ? 0 : value - std::copysign(step, value);
    } else {
        float step = AxisSensitivity * dt;
        value = std::clamp(value + std::copysign(step, target), -1.0f, 1.0f);
        if (std::fabs(value) > std::fabs(target)) value = target;
    }
}

void Input::updateAxes(float dt) {
    smoothTowards(horizontal_.value,
                  keyAxisRaw(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D), dt);
    smoothTowards(vertical_.value, keyAxisRaw(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W),
                  dt);
}

float Input::gamepadAxis(int pad, GamepadAxis axis) const {
    if (!gamepadConnected(pad) || int(axis) < 0 || axis >= GamepadAxis::Count) return 0;
    return pads_[pad].axes[int(axis)];
}

namespace {
struct AxisName {
    const char* name;
    int id;
};
// The numbers carry meaning elsewhere: getAxis smooths 0 and 1, and keyStickAxisRaw takes 0 as
// horizontal. Names must match exactly, case included.
constexpr AxisName axisNames[] = {
    {"Horizontal", 0},        {"Vertical", 1},    {"Mouse X", 2},       {"Mouse Y", 3},
    {"Mouse ScrollWheel", 4}, {"LeftStickX", 5},  {"LeftStickY", 6},    {"RightStickX", 7},
    {"RightStickY", 8},       {"LeftTrigger", 9}, {"RightTrigger", 10},
};
int axisId(std::string_view name) {
    for (auto& a : axisNames)
        if (name == a.name) return a.id;
    return -1;
}
// Compares by size and keeps the sign: 0.3 and -0.8 give -0.8. On a tie the first argument wins.
float larger(float a, float b) {
    return std::fabs(a) >= std::fabs(b) ? a : b;
}
} // namespace

bool Input::hasAxis(std::string_view name) {
    return axisId(name) >= 0;
}

// Gives -1 for an unknown name, without a warning.
int Input::axisNumber(std::string_view name) {
    return axisId(name);
}

float Input::getAxis(std::string_view name) const {
    switch (axisId(name)) {
    case 0:
        // Only the keyboard part is smoothed; the stick's value is used as it stands, and
        // whichever is pushed further wins.
        return larger(horizontal_.value, stick(GamepadAxis::LeftX));
    case 1:
        return larger(vertical_.value, stick(GamepadAxis::LeftY));
    case -1:
        if (warnOnce(name)) logWarning(cat("Input: no axis is named \"", name, "\""));
        return 0;
    default:
        return getAxisRaw(name);
    }
}

float Input::getAxisRaw(std::string_view name) const {
    int id = axisId(name);
    // An unknown name still goes on as -1, so the overload that takes a number has to accept it.
    if (id < 0 && warnOnce(name)) logWarning(cat("Input: no axis is named \"", name, "\""));
    return getAxisRaw(id);
}

// Any number other than 0 is read as the vertical axis, so callers should pass only 0 or 1.
float Input::keyStickAxisRaw(int axisNumber) const {
    if (axisNumber == 0)
        return larger(keyAxisRaw(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D),
                      stick(GamepadAxis::LeftX));
    return larger(keyAxisRaw(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W),
                  stick(GamepadAxis::LeftY));
}

void Input::rumble(int pad, float low, float high, float seconds) {
    low = std::clamp(low, 0.0f, 1.0f);
    high = std::clamp(high, 0.0f, 1.0f);
    // Recorded before the backend is looked at, so the request can be seen in rumbles_ even when
    // there is none. beginFrame empties the list.
    rumbles_.push_back({pad, low, high, seconds});
    if (!backend_) return;
    // A negative pad means every connected one; otherwise only the pad with that number, if
    // connected, is driven.
    for (int p = 0; p < GamepadCount; ++p)
        if ((pad < 0 || pad == p) && pads_[p].connected) backend_->rumble(p, low, high, seconds);
}

} // namespace peel
