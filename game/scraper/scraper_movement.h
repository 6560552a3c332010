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

private:
    friend struct ScraperMovementReflection;
    void finish();
    void zoneEnds();
    void zoneResumes();
    void touchFigure();
    void crash();
    // The parts come loose: each gets a body (and its colliders), leaves the
    // scraper and is thrown away from it, spinning.
    void fallApart(float shakeDuration, float shakeSpeed);
    Vec3 bodyPosition() const;

    bool triggered = false;
    float fov = 60;
};

} // namespace peel
