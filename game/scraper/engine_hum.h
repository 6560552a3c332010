#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace peel {

class ScraperMovement;

// The scraper's engine: a low hum that runs while the scraper drives, rises
// while the blade peels (higher still in a boost) and falls silent while
// the level waits, is paused, or once the run is over. The source holds the
// hum's looping clip.
class EngineHum : public Component {
public:
    Ref<AudioSource> source;
    Ref<ScraperMovement> movement;
    float drivePitch = 1.0f;
    float peelPitch = 1.25f;
    float boostPitch = 1.45f;
    float pitchRate = 5; // how fast the pitch follows, per second

    void update() override;

    // True while the hum should sound.
    bool running() const;
};

} // namespace peel
