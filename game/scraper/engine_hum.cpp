/*
 * Keeps a looping sound in step with the scraper. Each update first decides whether the hum should
 * be heard, pausing or resuming the source, and then eases its pitch towards one of three targets.
 * It only reads the movement and the current ClickListener, and changes neither.
 */
#include "game/scraper/engine_hum.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_movement.h"

namespace peel {

// All conditions must hold, so a missing or disabled body, frozen time or zero velocity each
// silence the hum.
bool EngineHum::running() const {
    const ScraperMovement* body = movement.get();
    return body && body->isActiveAndEnabled() && engine().time().timeScale > 0 &&
           glm::length(body->velocity) > 0;
}

void EngineHum::update() {
    AudioSource* hum = source.get();
    if (!hum) return;
    if (!running()) {
        if (hum->isPlaying()) hum->pause();
        return;
    }
    // Resuming comes first, so a paused hum continues where it left off; play then starts only a
    // source that is still not playing.
    if (hum->isPaused()) hum->unPause();
    if (!hum->isPlaying()) hum->play();
    const ClickListener* press = ClickListener::instance.get();
    // A raised blade, or no listener, means drivePitch whatever the boost flag says.
    const float target = !press || !press->scraperDown ? drivePitch : press->boost ? boostPitch : peelPitch;
    // At pitchRate 5, a 0.02 s frame closes a tenth of the gap; the clamp prevents overshoot on
    // long frames.
    const float step = std::clamp(pitchRate * engine().time().unscaledDeltaTime, 0.0f, 1.0f);
    hum->pitch += (target - hum->pitch) * step;
}

PEEL_REFLECT(EngineHum, "EngineHum") {
    type.doc("The scraper's engine: a low hum that runs while the scraper drives, rises while the blade "
             "peels (higher still in a boost) and falls silent while the level waits, is paused, or once the "
             "run is over.");
    type.base<Component>()
        .field("source", &EngineHum::source)
        .doc("The looping audio source of the hum.")
        .field("movement", &EngineHum::movement)
        .doc("The scraper whose state sets the pitch.")
        .field("drivePitch", &EngineHum::drivePitch)
        .doc("Pitch while the scraper only drives.")
        .field("peelPitch", &EngineHum::peelPitch)
        .doc("Pitch while it peels.")
        .field("boostPitch", &EngineHum::boostPitch)
        .doc("Pitch while it boosts.")
        .field("pitchRate", &EngineHum::pitchRate)
        .doc("How fast the pitch follows, per second.");
}

} // namespace peel
