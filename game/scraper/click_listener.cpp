/*
 * Turns one press into strokes, boosts and stops. While input is on, a hold unfreezes time, adds
 * to downtime_ and starts a stroke, which lowers the blade and clones a generator; a release stops
 * that generator, lifts the blade and clears the hold. The flags are public because other
 * components switch them, and update reads them afresh each frame. The order of steps in update
 * matters, since endStroke clears what the earlier steps read.
 */
#include "game/scraper/click_listener.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/follow_scraper.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/scraper_movement.h"
#include "game/scraper/scraper_services.h"

namespace peel {

namespace {
// The view widens towards this while a boost lasts.
constexpr float BoostFieldOfView = 95;

// Closes a share of the remaining gap each frame, fast at first and slower near the target. With
// dt 0.02 the share is 4%, so 60 moves to 61.4 on the way to 95. The clamp stops a long frame from
// overshooting.
void easeFieldOfView(Camera* camera, float target, float dt) {
    if (!camera) return;
    camera->fieldOfView += (target - camera->fieldOfView) * std::clamp(2 * dt, 0.0f, 1.0f);
}
} // namespace

void ClickListener::awake() {
    instance = this;
}

void ClickListener::start() {
    // The level waits, frozen, for the first press.
    engine().time().timeScale = 0;
    scraper::initHaptics(engine());
}

void ClickListener::update() {
    Engine& e = engine();
    const bool held = scraper::pressHeld(e);
    const bool released = scraper::pressReleased(e);

    // With input off, a hold neither builds up time nor starts a stroke, but the release check
    // below still runs.
    if (_input) {
        if (held) {
            scraper::vibrate(e, 20);
            e.time().timeScale = 1;
            downtime_ += e.time().deltaTime;
            // The boost flag limits this to one start per hold; endStroke clears it.
            if (downtime_ > BoostHold && !boost) startBoost();
        }
        // Must come before endStroke, which sets downtime_ to zero and would hide that this was a
        // long hold.
        if (released && downtime_ > BoostHold) {
            ScraperMovement* body = _scrapermovement.get();
            if (body && body->shockeffect) body->shockeffect->Play();
            scraper::shakeCamera(e, 0.5f, 10);
        }
        if (downtime_ > BoostHold) easeFieldOfView(maincam.get(), BoostFieldOfView, e.time().deltaTime);
        // Tests the hold, not a fresh press, so a press kept down until canscrap turns false
        // starts a stroke without being let go first. The scraperDown test keeps it to one stroke
        // at a time.
        if (held && !scraperDown && !canscrap) startStroke();
    }

    // A release always ends a running stroke, whether presses count or not.
    if (released && scraperDown) endStroke();

    // Runs once per stop: trigered blocks repeats and is not cleared in this class, so whatever
    // ends the zone has to reset it before another can be handled. It follows the release check
    // because endStroke leaves the generator alone while stop is set, and this block then stops
    // it.
    if (stop && !_input && !trigered) {
        // A no-scraping zone has begun: the stroke held into it stops growing.
        if (spiralGenerator)
            if (auto* generator = spiralGenerator->getComponent<MeshGenerator>()) generator->StopScraping();
        // Nothing is peeled on the bridge: no furrow is drawn across it.
        if (trail) trail->emitting = false;
        logInfo("stope");
        trigered = true;
    }
}

void ClickListener::startBoost() {
    ScraperMovement* body = _scrapermovement.get();
    if (body && body->effect) {
        body->effect->Play();
        // Grows the effect gradually; endStroke sets it back to 1 with a zero-length tween.
        if (TweenManager* tw = scraper::tweens(engine())) tw->scale(body->effect->transform(), 5.0f, 5);
    }
    scraper::shakeCamera(engine(), 0.3f, 10);
    scraper::playSound("boost");
    boost = true;
}

void ClickListener::startStroke() {
    scraper::playSound("cut");
    Transform* blade = scraper.get();
    // The height test avoids lowering a blade that is already down: one at 2.5 goes to 0.5, while
    // one at 0.5 stays.
    if (blade && blade->position().y > 1) blade->translate({0, -2, 0}, Space::World);
    if (GameObject* original = spiralGeneratorTemplate.get()) {
        // Read after the blade is lowered, so the spiral begins at the cutting height.
        const Vec3 at = blade ? blade->position() : Vec3(0);
        GameObject& clone = scene().instantiate(*original, at, Quat(1, 0, 0, 0));
        spiralGenerator = clone;
        if (auto* follow = clone.getComponent<FollowScraper>()) follow->scraper = scraper;
    }
    if (trail) trail->emitting = true;
    scraperDown = true;
}

void ClickListener::endStroke() {
    scraper::pauseSound("cut");
    scraper::playSound("jump");
    if (Transform* blade = scraper.get()) blade->translate({0, 2, 0}, Space::World);
    scraperDown = false;
    // When the run is stopped, the reference is kept so that update can still stop the generator.
    // Otherwise it is dropped here, and later strokes cannot touch the released spiral.
    if (!stop) {
        if (spiralGenerator)
            if (auto* generator = spiralGenerator->getComponent<MeshGenerator>()) {
                generator->StopScraping();
                // A spiral released by the player stays in the level.
                generator->setEnabled(false);
            }
        spiralGenerator.reset();
    }
    if (trail) trail->emitting = false;
    downtime_ = 0;
    boost = false;
    ScraperMovement* body = _scrapermovement.get();
    if (body && body->effect) {
        body->effect->Stop();
        if (TweenManager* tw = scraper::tweens(engine())) tw->scale(body->effect->transform(), 1.0f, 0);
    }
}

PEEL_REFLECT(ClickListener, "ClickListener") {
    type.doc("The one-button control of a level: holding the press lowers the blade and peels a spiral, "
             "releasing lifts it and lets the spiral go.");
    type.base<Component>()
        .field("scraper", &ClickListener::scraper)
        .doc("The scraper blade that is lowered and raised.")
        .field("spiralGeneratorTemplate", &ClickListener::spiralGeneratorTemplate)
        .doc("The template cloned for each stroke.")
        .field("spiralGenerator", &ClickListener::spiralGenerator)
        .doc("The generator of the current or last stroke.")
        .field("scraperDown", &ClickListener::scraperDown)
        .doc("The blade is down and a stroke is running.")
        .field("trail", &ClickListener::trail)
        .doc("Trail behind the blade; emits during a stroke.")
        .field("downtime_", &ClickListener::downtime_)
        .doc("How long the press has been held (scaled time).")
        .field("_scrapermovement", &ClickListener::_scrapermovement)
        .doc("The scraper body, for its boost and shock effects.")
        .field("maincam", &ClickListener::maincam)
        .doc("Camera whose field of view widens during a boost.")
        .field("canscrap", &ClickListener::canscrap)
        .doc("True inside a no-scraping zone: presses start no stroke.")
        .field("stop", &ClickListener::stop)
        .doc("The run is stopped (zone end or crash); a released stroke is not stopped again.")
        .field("_input", &ClickListener::_input)
        .doc("Press handling is on; must be true in the inspector at level start, since nothing else sets it "
             "before the first press.")
        .field("trigered", &ClickListener::trigered)
        .doc("The stop of the current no-scraping zone has been handled.")
        .field("boost", &ClickListener::boost)
        .doc("The boost of the current hold has started.");
}

} // namespace peel
