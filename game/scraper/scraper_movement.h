#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"

namespace peel {

class FollowScraper;

// The scraper body: drives forward at `velocity`, reacts to the course
// markers and falls apart when it crashes into a wall, an iron block or a figure.
class ScraperMovement : public Component {
public:
    Ref<Rigidbody> scraper;
    Vec3 velocity{0, 0, 2};
    std::vector<Ref<GameObject>> rb;
    Ref<ParticleSystem> effect;
    Ref<ParticleSystem> shockeffect;
    Ref<Transform> movepoint;
    Ref<Camera> cam;
    Ref<FollowScraper> _camScript;
    Ref<GameObject> grasseffect;
    // Debris that bursts from the nose when the scraper crashes or hits a figure.
    Ref<ParticleSystem> crasheffect;
    // How hard the loose parts are thrown: outwards, upwards and back.
    float throwSpeed = 3.5f;
    float throwLift = 5;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

    // The field of view the following camera eases towards.
    float targetFov() const { return fov; }
    bool inNoScrapingZone() const { return triggered; }

    // Waits 5 s, then wins the run.
    Routine _delaypanel();

    // A scraper that gains less than StallProgress forward in StallSeconds of
    // play, anywhere but the finish, is stuck (wedged by a brick or caught on
    // an edge): the run is lost, so that no player waits for ever.
    static constexpr float StallSeconds = 3.0f;
    static constexpr float StallProgress = 0.25f;

private:
    PEEL_REFLECT_PRIVATE(ScraperMovement);
    void finish();
    void zoneEnds();
    void zoneResumes();
    void touchFigure();
    void crash();
    // The parts come loose: each gets a body (and its colliders), leaves the
    // scraper and is thrown away from it, spinning.
    void fallApart(float shakeDuration, float shakeSpeed);
    void watchProgress(float deltaTime);
    Vec3 bodyPosition() const;

    bool triggered = false;
    float fov = 60;
    float rideHeight_ = 0; // the body's height when the run starts
    bool finished_ = false;
    bool progressStarted_ = false;
    float progressMark_ = 0; // the body's z when it last made progress
    float stalledFor_ = 0;   // play time since then
};

} // namespace peel
