/*
 * Each update asks running() whether the hum should sound, pauses or resumes the source to match,
 * and eases the pitch towards a target chosen from the press handler's state.
 */
#include "game/scraper/engine_hum.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/reflect/type_builder.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/scraper_movement.h"

namespace peel {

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
    if (hum->isPaused()) hum->unPause();
    if (!hum->isPlaying()) hum->play();
    const ClickListener* press = ClickListener::instance.get();
    // A boost raises the pitch only while the scraper is down; with no press handler the drive
    // pitch applies.
    const float target = !press || !press->scraperDown ? drivePitch : press->boost ? boostPitch : peelPitch;
    // The step is the share of the gap closed in this frame: pitchRate 5 and 0.02 s give 0.1. The
    // clamp keeps a long frame from overshooting.
    const float step = std::clamp(pitchRate * engine().time().unscaledDeltaTime, 0.0f, 1.0f);
    hum->pitch += (target - hum->pitch) * step;
}

PEEL_REFLECT(EngineHum, "EngineHum") {
    type.base<Component>()
        .field("source", &EngineHum::source)
        .field("movement", &EngineHum::movement)
        .field("drivePitch", &EngineHum::drivePitch)
        .field("peelPitch", &EngineHum::peelPitch)
        .field("boostPitch", &EngineHum::boostPitch)
        .field("pitchRate", &EngineHum::pitchRate);
}

} // namespace peel
