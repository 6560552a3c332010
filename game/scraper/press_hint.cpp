/*
 * Scales its object by a sine wave each frame until a press has been seen and let go, then
 * switches the object off.
 */
#include "game/scraper/press_hint.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void PressHint::update() {
    const Input& input = Input::of(engine());
    if (input.primaryHeld()) held_ = true;
    // held_ carries the press over from earlier frames; without it, a hint nobody has touched yet
    // would count as released.
    if (held_ && !input.primaryHeld()) {
        gameObject().setActive(false);
        return;
    }
    // The level is frozen until the first press, so the pulse keeps real time.
    float s = 1 + pulseAmount * std::sin(engine().time().unscaledTime * pulseSpeed);
    // With pulseAmount 0.06, x and y run between 0.94 and 1.06.
    transform().setLocalScale({s, s, 1});
}

PEEL_REFLECT(PressHint, "PressHint") {
    type.doc("The first level's lesson: a hint that pulses gently while the level waits for the player, and "
             "goes away for good once the player has held the press and let it go.");
    type.base<Component>()
        .field("pulseAmount", &PressHint::pulseAmount)
        .doc("Relative size change of the pulse.")
        .field("pulseSpeed", &PressHint::pulseSpeed)
        .doc("Radians per real second.");
}

} // namespace peel
