#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/services/android_bridge.h"
#include "kit/input/input_hub_controller.h"

namespace peel {

// A vibration request for the length of the current frame (wired to events:
// a hit, a bump). It reaches the phone's vibrator while the hub's player is
// on the touchscreen; keyboard, mouse and gamepad stay still. With
// RumbleGamepad set it also shakes the gamepads' rumble motors while the
// player is on a gamepad.
class InputVibrationController : public Component {
public:
    // The phone's vibrator through the Android Java bridge (on the desktop
    // the bridge records the calls). The handles are fetched at the first use.
    class AndroidVibration {
    public:
        static constexpr const char* ActivityClass = "org.libsdl.app.SDLActivity";
        static constexpr const char* ActivityField = "mSingleton";
        static constexpr const char* ActivitySignature = "Lorg/libsdl/app/SDLActivity;";

        // Through the engine's bridge; the handles are the engine's too.
        static void Vibrate(Engine& engine, int64_t milliseconds);
        static void Vibrate(Engine& engine, const std::vector<int64_t>& pattern, int32_t repeat);
        static bool HasVibrator() { return true; }
        static void Cancel(Engine& engine);

    private:
        struct Handles;
        static AndroidBridge* vibrator(Engine& engine, AndroidBridge::Handle& handle);
    };

    int DeviceIndex = 0; // nothing reads it
    float Power = 1;     // only tested against 0
    Ref<InputHubController> Hub;
    bool RumbleGamepad = false; // a gamepad in use rumbles too

    void Vibrate(float lowFrequency, float highFrequency);
};

} // namespace peel
