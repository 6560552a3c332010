/*
 * Turns a request into a vibration as long as the current frame and sends it to the phone or the
 * gamepads, depending on the hub's mode. The phone is reached through the AndroidBridge, with Java
 * handles fetched at first use and owned by the engine. Since one request covers one frame, a
 * longer shake needs a call in each frame.
 */
#include "kit/input/input_vibration_controller.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/android_bridge.h"

namespace peel {

// The Java objects, fetched at the first vibration and kept as long as the
// engine (on a phone: the program) lives.
struct InputVibrationController::AndroidVibration::Handles {
    // Each handle is obtained from the one before it: the class gives the activity, the activity
    // gives the vibrator service.
    AndroidBridge::Handle playerClass = 0;
    AndroidBridge::Handle currentActivity = 0;
    AndroidBridge::Handle vibrator = 0;
};

AndroidBridge* InputVibrationController::AndroidVibration::vibrator(Engine& engine,
                                                                    AndroidBridge::Handle& handle) {
    AndroidBridge* bridge = engine.find<AndroidBridge>();
    // Without a bridge the callers do nothing, and handle keeps the 0 they set.
    if (!bridge) return nullptr;
    Handles* h = engine.find<Handles>();
    if (!h) {
        // The engine takes ownership, so the next find returns this object and the Java lookups
        // are not repeated.
        h = &engine.own(std::make_unique<Handles>());
        h->playerClass = bridge->findClass(ActivityClass);
        h->currentActivity = bridge->getStaticObjectField(h->playerClass, ActivityField, ActivitySignature);
        h->vibrator = bridge->callObject(h->currentActivity, "getSystemService", "vibrator");
    }
    handle = h->vibrator;
    return bridge;
}

void InputVibrationController::AndroidVibration::Vibrate(Engine& engine, int64_t milliseconds) {
    AndroidBridge::Handle v = 0;
    if (AndroidBridge* bridge = vibrator(engine, v)) bridge->call(v, "vibrate", milliseconds);
}

// Android reads the pattern as milliseconds of pause and vibration in turn, starting with a pause:
// {0, 100, 50, 200} shakes for 100, rests for 50 and shakes for 200. A repeat of -1 plays it once;
// an index restarts from that element until Cancel.
void InputVibrationController::AndroidVibration::Vibrate(Engine& engine, const std::vector<int64_t>& pattern,
                                                         int32_t repeat) {
    AndroidBridge::Handle v = 0;
    if (AndroidBridge* bridge = vibrator(engine, v)) bridge->call(v, "vibrate", pattern, repeat);
}

void InputVibrationController::AndroidVibration::Cancel(Engine& engine) {
    AndroidBridge::Handle v = 0;
    if (AndroidBridge* bridge = vibrator(engine, v)) bridge->call(v, "cancel");
}

void InputVibrationController::Vibrate(float lowFrequency, float highFrequency) {
    InputHubController* hub = Hub.get();
    // One positive strength is enough: (0, 0.5) passes, (0, 0) does not. Power only opens or
    // closes the gate and does not scale the strengths.
    if (!hub || Power <= 0 || (lowFrequency <= 0 && highFrequency <= 0)) return;
    float frame = engine().time().deltaTime;
    switch (hub->inputMode()) {
    case InputHubController::Mode::Touchscreen:
        // deltaTime is in seconds and the fraction is cut off: a frame of 1/60 s gives 16
        // milliseconds. The two strengths have no effect on the phone.
        AndroidVibration::Vibrate(engine(), int64_t(frame * 1000));
        break;
    case InputHubController::Mode::Gamepad:
        // Pads without a motor ignore it; the request is recorded either way.
        if (RumbleGamepad) Input::of(engine()).rumble(-1, lowFrequency, highFrequency, frame);
        break;
    // Keyboard, mouse and a hub without a mode yet get no vibration.
    default:
        break;
    }
}

PEEL_REFLECT(InputVibrationController, "InputVibrationController") {
    type.doc("A vibration request for the length of the current frame (wired to events: a hit, a bump).");
    using V = InputVibrationController;
    type.base<Component>()
        .field("DeviceIndex", &V::DeviceIndex)
        .doc("Device number; no operation reads it.")
        .field("Power", &V::Power)
        .doc("Strength; only tested against 0.")
        .field("Hub", &V::Hub)
        .doc("The hub whose mode decides whether to vibrate.")
        .field("RumbleGamepad", &V::RumbleGamepad)
        .doc("Shake the gamepads' rumble motors too while the hub's player is on a gamepad.")
        .operation("Vibrate", &V::Vibrate)
        .doc(
            "Vibrates for this frame (low and high motor strength, 0 to 1): the phone while the hub's player "
            "is on the touchscreen, the rumble motors on a gamepad with RumbleGamepad.");
}

} // namespace peel
