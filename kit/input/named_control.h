#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input.h"

namespace peel {

// A control name of the device components, resolved once to what it reads:
//   empty, "None"                        0
//   "MouseLeft", "MouseRight", "MouseMiddle"   1 while mouse button 0, 1 or 2 is held
//   "Mouse X", "Mouse Y", "Mouse ScrollWheel"  the mouse's motion or scroll this frame
//   "LeftStickX", "LeftStickY", "RightStickX", "RightStickY", "LeftTrigger",
//   "RightTrigger"                       the gamepad's sticks (y up) and triggers
//   a key name or decimal key code       1 while the key is held ("Space", "A",
//                                        "JoystickButton0" for a gamepad button)
//   anything else                        0
// Names compare exactly. `invert` negates the axes and changes nothing else.
struct NamedControl {
    enum class Kind : uint8_t { None, MouseButton, Axis, Key };
    Kind kind = Kind::None;
    int code = 0;             // mouse button or key code
    int axis = -1;            // the platform's axis, by its number
    bool mouseMotion = false; // "Mouse X" or "Mouse Y"
    bool empty = true;        // the name was empty (an unbound control)

    static NamedControl parse(std::string_view name);
    // Inline: the device components read a few dozen controls every fixed step.
    float read(const Input& input, bool invert) const {
        switch (kind) {
        case Kind::None:
            return 0;
        case Kind::MouseButton:
            return input.getMouseButton(code) ? 1.0f : 0.0f;
        case Kind::Axis: {
            float v = input.getAxisRaw(axis);
            return invert ? -v : v;
        }
        case Kind::Key:
            return input.getKey(KeyCode(code)) ? 1.0f : 0.0f;
        }
        return 0;
    }
};

// Whether a name a cache holds is still the field's, checked every step.
// The names are a few characters long: they are compared a word at a time
// in place (a library comparison would be a call into memcmp each time, a
// byte loop a branch a character).
inline bool sameName(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    auto word = [](const char* at) {
        uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    auto half = [](const char* at) {
        uint32_t w;
        std::memcpy(&w, at, 4);
        return w;
    };
    if (n >= 8) {
        // Whole words, the last one overlapping its neighbour.
        for (size_t i = 0; i + 8 < n; i += 8)
            if (word(p + i) != word(q + i)) return false;
        return word(p + n - 8) == word(q + n - 8);
    }
    if (n >= 4) return half(p) == half(q) && half(p + n - 4) == half(q + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Whether `name` reads a control: what a saved binding may hold. Empty,
// "None", a key code no key has and anything unknown read nothing.
bool namesControl(std::string_view name);

// A device component's name field, resolved again only when the name changes
// (a rebinding), so that a step reads its controls without looking names up.
class NamedControlCache {
public:
    const NamedControl& operator()(const std::string& name) {
        if (!sameName(name, name_)) [[unlikely]]
            resolve(name);
        return control_;
    }

private:
    void resolve(const std::string& name);
    std::string name_;
    NamedControl control_;
};

// The two names of an axis, resolved together; `same` tells that both name
// one control (a mouse or stick axis read with its own sign).
class NamedAxisCache {
public:
    struct Pair {
        NamedControl negative, positive;
        bool same = true;
    };
    const Pair& operator()(const std::string& negative, const std::string& positive) {
        if (!sameName(negative, negativeName_) || !sameName(positive, positiveName_)) [[unlikely]]
            resolve(negative, positive);
        return pair_;
    }

private:
    void resolve(const std::string& negative, const std::string& positive);
    std::string negativeName_, positiveName_;
    Pair pair_;
};

// Which kind of device a rebinding listens to.
enum class DeviceKind { Keyboard, Mouse, Gamepad };

// The name of the control of that kind that went down or moved this frame,
// as the device components spell it; nothing when none did. Mouse and stick
// axes count once they move past a third of their range (the mouse: 3 pixels).
std::optional<std::string> pressedControlName(const Input& input, DeviceKind kind);

} // namespace peel
