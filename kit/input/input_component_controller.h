#pragma once
#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/input/input.h"
#include "kit/input/avatar_overall_input.h"
#include "kit/input/named_control.h"

namespace peel {

// A device component: turns one control of one device kind into a virtual
// input record of its own. A hub runs it (Process) once per fixed step; the
// engine never does. The reading rules for control names are NamedControl's.
class InputComponentController : public Component {
public:
    using VirtualInputComponent = AvatarOverallInput::VirtualInputComponent;

    int DeviceIndex = 0; // copied by the configuration; nothing reads it
    std::shared_ptr<VirtualInputComponent> VirtualInput = std::make_shared<VirtualInputComponent>();

    // Reads the device and writes VirtualInput.
    virtual void Process() {}
    // The record written (one is made when a scene left the field empty).
    VirtualInputComponent& record() {
        if (!VirtualInput) VirtualInput = std::make_shared<VirtualInputComponent>();
        return *VirtualInput;
    }
    // Something is pressed or moved: an axis off zero, a direction of squared
    // length 1e-10 or more, or a pressed button.
    bool IsActive() const {
        if (!VirtualInput) return false;
        const VirtualInputComponent& v = *VirtualInput;
        // The squared-length test is made in single precision: 1e-10 there is 9.9999994e-11.
        return v.Axis != 0 || glm::dot(v.Direction, v.Direction) >= 1e-10f || v.isPressed();
    }

protected:
    const Input& input() const {
        if (!input_) [[unlikely]]
            findInput();
        return *input_;
    }
    float GetAnalogButton(const std::string& name, bool invert) const;
    bool GetButton(const std::string& name, bool invert, float threshold) const;
    float GetAxis(const std::string& negative, const std::string& positive, bool invert,
                  float sensitivity) const;
    // The same rules on controls resolved once (what Process uses every
    // step), inline so that a device's Process reads its controls in place.
    bool button(const NamedControl& control, bool invert, float threshold) const {
        if (control.empty) return false;
        float v = control.read(input(), invert);
        return invert ? v < -threshold : v > threshold;
    }
    float axis(const NamedControl& negative, const NamedControl& positive, bool sameName, bool invert,
               float sensitivity) const {
        if (negative.empty || positive.empty) return 0;
        const Input& in = input();
        // A finger on the screen moves the mouse on phones: it is not mouse motion.
        if ((negative.mouseMotion || positive.mouseMotion) && touchOnScreen(in)) return 0;
        if (sameName) return positive.read(in, invert) * sensitivity;
        float n = std::clamp(negative.read(in, false), 0.0f, 1.0f);
        float p = std::clamp(positive.read(in, false), 0.0f, 1.0f);
        return (invert ? -1.0f : 1.0f) * (p - n) * sensitivity;
    }
    float axis(const NamedAxisCache::Pair& pair, bool invert, float sensitivity) const {
        return axis(pair.negative, pair.positive, pair.same, invert, sensitivity);
    }

private:
    void findInput() const;
    static bool touchOnScreen(const Input& in) {
        for (const Touch& t : in.touches())
            if (t.onScreen()) return true;
        return false;
    }
    mutable Input* input_ = nullptr; // the engine's, found at the first read
};

} // namespace peel
