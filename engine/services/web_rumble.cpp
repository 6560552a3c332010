#include <emscripten/emscripten.h>

#include "engine/services/haptics.h"

namespace peel {
namespace {

// A phone's own vibrator where the browser offers it (navigator.vibrate,
// Android's browsers); else the first gamepad that can rumble.
// clang-format off
// Browsers refuse (and complain in the console about) a vibration before the
// player's first gesture, and a touch held down is not one yet: until then
// the phone's vibrator is left alone.
EM_JS(int, peel_web_vibrate, (int ms), {
    if (typeof navigator === "undefined") return 0;
    // The page notes the first gesture where the browser does not tell.
    var active = navigator.userActivation ? navigator.userActivation.hasBeenActive : !!Module.peelGestured;
    if (navigator.vibrate && active) {
        if (navigator.vibrate(ms)) return 1;
    }
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
        var actuator = pads[i] && pads[i].vibrationActuator;
        if (actuator && actuator.playEffect) {
            actuator.playEffect("dual-rumble", {duration: ms, strongMagnitude: 0.5, weakMagnitude: 0.75})
                .catch(function() {});
            return 1;
        }
    }
    return 0;
});
// clang-format on

} // namespace

Haptics::Rumble makeGamepadRumble() {
    return [](int ms) { return peel_web_vibrate(ms) != 0; };
}

} // namespace peel
