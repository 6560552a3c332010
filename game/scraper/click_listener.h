#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "game/scraper/scraper_movement.h"

namespace peel {

// The one-button control of a level: holding the press lowers the blade and
// peels a spiral, releasing lifts it and lets the spiral go. Also carries the
// run's flags that the scraper body and the course markers switch.
class ClickListener : public Component {
public:
    // The level's press handler: every new level's listener takes it over.
    static inline Ref<ClickListener> instance;

    Ref<Transform> scraper;
    Ref<GameObject> spiralGeneratorTemplate;
    Ref<GameObject> spiralGenerator;
    bool scraperDown = false;
    Ref<TrailRenderer> trail;
    float downtime_ = 0;
    Ref<ScraperMovement> _scrapermovement;
    Ref<Camera> maincam;
    bool canscrap = false;
    bool stop = false;
    bool _input = true;
    bool trigered = false;
    bool boost = false;

    void awake() override;
    void start() override;
    void update() override;

    // How long a hold must last, strictly, before it boosts.
    static constexpr float BoostHold = 1.5f;

private:
    void startStroke();
    void endStroke();
    void startBoost();
};

} // namespace peel
