/*
 * Translates control names to readable controls and back. Parsing happens in the caches' resolve
 * functions, when a name has changed, and in namesControl, which judges whether a name may be
 * saved. pressedControlName goes the other way for rebinding and takes mouse and axis names from
 * the tables parse matches against, so a name from there parses back to the same control.
 */
#include "kit/input/named_control.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace peel {
namespace {

struct MouseButtonName {
    const char* name;
    int button;
};
constexpr MouseButtonName mouseButtons[] = {{"MouseLeft", 0}, {"MouseRight", 1}, {"MouseMiddle", 2}};

constexpr const char* mouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
constexpr const char* padAxes[] = {"LeftStickX",  "LeftStickY",  "RightStickX",
                                   "RightStickY", "LeftTrigger", "RightTrigger"};

} // namespace

NamedControl NamedControl::parse(std::string_view name) {
    NamedControl c;
    c.empty = name.empty();
    // Both read nothing, but only the empty name leaves `empty` set.
    if (c.empty || name == "None") return c;
    for (const auto& m : mouseButtons)
        if (name == m.name) {
            c.kind = Kind::MouseButton;
            c.code = m.button;
            return c;
        }
    for (const char* a : mouseAxes)
        if (name == a) {
            c.kind = Kind::Axis;
            c.axis = Input::axisNumber(a);
            c.mouseMotion = name != "Mouse ScrollWheel";
            return c;
        }
    for (const char* a : padAxes)
        if (name == a) {
            c.kind = Kind::Axis;
            c.axis = Input::axisNumber(a);
            return c;
        }
    // Key names come last; a name that fails here too keeps Kind::None.
    if (auto key = parseKeyCode(name); key && *key != KeyCode::None) {
        c.kind = Kind::Key;
        c.code = int(*key);
    }
    return c;
}

bool namesControl(std::string_view name) {
    NamedControl c = NamedControl::parse(name);
    if (c.kind != NamedControl::Kind::Key) return c.kind != NamedControl::Kind::None;
    // A decimal code can parse without belonging to a key, so the range is checked first and then
    // whether the code has a name.
    return c.code > 0 && c.code < KeyCodeCount && !keyCodeName(KeyCode(c.code)).empty();
}

void NamedControlCache::resolve(const std::string& name) {
    // A new cache needs no first resolve for an empty name: the default control equals what parse
    // gives for it.
    name_ = name;
    control_ = NamedControl::parse(name_);
}

void NamedAxisCache::resolve(const std::string& negative, const std::string& positive) {
    negativeName_ = negative;
    positiveName_ = positive;
    pair_ = {NamedControl::parse(negative), NamedControl::parse(positive), negative == positive};
}

std::optional<std::string> pressedControlName(const Input& input, DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Keyboard:
        // Stops before the mouse buttons' codes. If several keys go down in one frame, the lowest
        // code that has a name wins.
        for (int code = 1; code < int(KeyCode::Mouse0); ++code)
            if (input.getKeyDown(KeyCode(code))) {
                std::string name = keyCodeName(KeyCode(code));
                if (!name.empty()) return name;
            }
        return std::nullopt;
    case DeviceKind::Mouse:
        // Buttons come before motion, so a click with a moving mouse reports the button.
        for (const auto& m : mouseButtons)
            if (input.getRealMouseButtonDown(m.button)) return std::string(m.name);
        // The larger movement wins and a tie goes to x: (-5, 2) gives "Mouse X", (4, -6) gives
        // "Mouse Y", and (2, 2) gives neither.
        if (std::fabs(input.mouseDelta().x) >= 3 &&
            std::fabs(input.mouseDelta().x) >= std::fabs(input.mouseDelta().y))
            return std::string("Mouse X");
        if (std::fabs(input.mouseDelta().y) >= 3) return std::string("Mouse Y");
        if (input.mouseScrollDelta().y != 0) return std::string("Mouse ScrollWheel");
        return std::nullopt;
    case DeviceKind::Gamepad:
        for (int b = 0; b < GamepadButtonCount; ++b)
            if (input.getKeyDown(joystickKey(b))) return keyCodeName(joystickKey(b));
        // The first axis in table order past the limit wins, even if another is pushed further:
        // 0.3 is ignored, -0.5 counts.
        for (const char* a : padAxes)
            if (std::fabs(input.getAxisRaw(a)) > 1.0f / 3) return std::string(a);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace peel
