/*
 * Drives the scraper body forward and turns course markers and collisions into the events of a
 * run. Each update holds the body at its ride height, rewrites its velocity, eases the camera's
 * field of view and watches for a stall. The trigger and collision callbacks steer the stroke
 * through flags on the shared ClickListener. A crash, a stall and a touched figure lose the run,
 * throw the parts about and disable the component; the finish leaves it enabled, so the view can
 * go on widening until the delayed win.
 */
#include "game/scraper/scraper_movement.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"
#include "engine/services/tween.h"
#include "game/scraper/bricks.h"
#include "game/scraper/click_listener.h"
#include "game/scraper/follow_scraper.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/scraper_services.h"

namespace peel {

namespace {
// Accepts an empty reference or an object without a MeshGenerator and then does nothing.
void stopGenerator(const Ref<GameObject>& generator) {
    if (generator)
        if (auto* g = generator->getComponent<MeshGenerator>()) g->StopScraping();
}
} // namespace

void ScraperMovement::start() {
    fov = 60;
    // Read once, so the body must already stand at its riding height when the component starts.
    rideHeight_ = bodyPosition().y;
}

void ScraperMovement::update() {
    Engine& e = engine();
    if (Rigidbody* body = scraper.get()) {
        // Bricks and coil pieces can press the body down; below its ride
        // height its front would catch on the edge where two ground pieces
        // meet (ground and bridge), so it is lifted back at once.
        Vec3 p = body->position();
        // The margin keeps rounding noise from moving the body each frame: with a ride height of
        // 0.5, 0.4995 is left alone and 0.498 is lifted. Heights above are not corrected.
        if (p.y < rideHeight_ - 1e-3f) {
            p.y = rideHeight_;
            body->movePosition(p);
        }
        // Replaces the whole vector, so speed picked up from gravity or a hit lasts no longer than
        // the next update. Setting the velocity field to zero is therefore enough to halt the body
        // at the finish.
        body->setVelocity(velocity);
    }
    // Closes a share of the gap that grows with the frame time: going from 60 to 106 with a frame
    // of 0.02 s, the first step is 46 * 0.04 = 1.84 degrees. The clamp keeps a frame longer than
    // half a second from overshooting.
    if (Camera* c = cam.get())
        c->fieldOfView += (fov - c->fieldOfView) * std::clamp(2 * e.time().deltaTime, 0.0f, 1.0f);
    ClickListener* listener = ClickListener::instance.get();
    if (listener && listener->_input && scraper::pressHeld(e) && grasseffect) grasseffect->setActive(true);
    if (scraper::pressReleased(e) && grasseffect) grasseffect->setActive(false);
    watchProgress(e.time().deltaTime);
}

// Restarts the timer only when z has passed the mark by more than StallProgress, so slow creeping
// counts once it adds up. With the mark at 10, reaching 10.3 in time sets a new mark, while
// hovering at 10.2 for 3 s loses the run. The first call takes its mark from where the body
// stands.
void ScraperMovement::watchProgress(float deltaTime) {
    if (finished_) return;
    const float z = bodyPosition().z;
    if (!progressStarted_ || z > progressMark_ + StallProgress) {
        progressStarted_ = true;
        progressMark_ = z;
        stalledFor_ = 0;
        return;
    }
    // Scaled time: the frozen wait for the first press is no stall.
    stalledFor_ += deltaTime;
    if (stalledFor_ < StallSeconds) return;
    logInfo("stalled");
    crash();
}

// Without a separate body, the component's own transform stands in for it.
Vec3 ScraperMovement::bodyPosition() const {
    return scraper ? scraper->transform().position() : transform().position();
}

// The triggered flag pairs the zone markers: "end" acts only outside a zone and "start" only
// inside one, so touching the same marker twice changes nothing.
void ScraperMovement::onTriggerEnter(Collider& other) {
    const GameObject& marker = other.gameObject();
    if (marker.compareTag("endpoint")) finish();
    if (marker.compareTag("end") && !triggered) zoneEnds();
    if (marker.compareTag("start") && triggered) zoneResumes();
    if (marker.compareTag("stickman")) touchFigure();
}

Routine ScraperMovement::_delaypanel() {
    co_await WaitSeconds{5};
    scraper::winRun();
}

void ScraperMovement::finish() {
    // The body stands still from here on; without this flag watchProgress() would call that a
    // stall after 3 s and lose the run before the 5 s win delay is over.
    finished_ = true;
    velocity = Vec3(0);
    startRoutine(_delaypanel());
    if (Camera* c = cam.get())
        if (TweenManager* tw = scraper::tweens(engine())) {
            if (movepoint) tw->move(c->transform(), movepoint->position(), 0.5f).setEase(Ease::Linear);
            // The quaternion's x taken as degrees: the view ends within a degree of level.
            const Quat q = scraper ? scraper->transform().rotation() : transform().rotation();
            tw->rotate(c->transform(), Vec3(q.x, -62, 5), 0.5f).setEase(Ease::Linear);
        }
    // Only the target changes here; update() eases the camera towards it.
    fov = 106;
    // Following would compete with the two tweens for the camera's transform.
    if (_camScript) _camScript->setEnabled(false);
    if (ClickListener* listener = ClickListener::instance.get()) {
        listener->_input = false;
        stopGenerator(listener->spiralGenerator);
    }
}

void ScraperMovement::zoneEnds() {
    if (ClickListener* listener = ClickListener::instance.get()) {
        // With _input off, update() cannot switch the grass back on while the press is still held.
        listener->_input = false;
        listener->canscrap = true;
        listener->stop = true;
    }
    triggered = true;
    logInfo("end");
    if (grasseffect) grasseffect->setActive(false);
    if (effect) effect->gameObject().setActive(false);
}

void ScraperMovement::zoneResumes() {
    if (effect) effect->gameObject().setActive(true);
    ClickListener* listener = ClickListener::instance.get();
    if (listener) {
        listener->canscrap = false;
        listener->stop = false;
        listener->_input = true;
        if (scraper::pressHeld(engine()) && listener->scraperDown) {
            // The stroke held through the zone ends here; the next frame starts a new one.
            listener->scraperDown = false;
            if (bodyPosition().y > 1 && listener->scraper)
                listener->scraper->translate({0, 1, 0}, Space::World);
            logInfo("input");
        }
    }
    triggered = false;
    if (listener) listener->trigered = false;
    logInfo("start");
}

// Unlike crash(), this leaves the body's own speed and its box collider as they are and switches
// gravity on.
void ScraperMovement::touchFigure() {
    logInfo("triggered");
    scraper::loseRun();
    if (scraper) scraper->useGravity = true;
    fallApart(0.5f, 10);
    velocity = Vec3(0);
    setEnabled(false);
}

void ScraperMovement::onCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject();
    if (!other) return;
    if (other->compareTag("bricks") || other->compareTag("iron") || other->compareTag("stickmanbox")) {
        crash();
        // The wall takes the blow where the scraper met it.
        if (auto* wall = other->getComponent<bricks>()) {
            // The blow lands at the mean of the contact points: contacts at x = 1 and x = 3 give x
            // = 2. With no contacts the body's position is used, which also avoids a division by
            // zero.
            Vec3 at(0);
            for (const ContactPoint& c : collision.contacts)
                at += c.point;
            wall->takeCrash(collision.contacts.empty() ? bodyPosition()
                                                       : at / float(collision.contacts.size()));
        }
    }
}

void ScraperMovement::crash() {
    if (_camScript) _camScript->setEnabled(false);
    if (ClickListener* listener = ClickListener::instance.get()) listener->stop = true;
    velocity = Vec3(0);
    scraper::loseRun();
    scraper::pauseSound("cut");
    if (Rigidbody* body = scraper.get()) {
        // Stopped dead at the wall, not driven on into it.
        body->setVelocity(Vec3(0));
        body->addForce({0, 10, 0}, ForceMode::Force);
        if (auto* box = body->gameObject().getComponent<BoxCollider>()) box->setEnabled(false);
    }
    scraper::playSound("dead");
    scraper::playHit();
    fallApart(0.2f, 5);
    // Ends the updates, so the velocity is not written again and the stall timer cannot cause a
    // second crash.
    setEnabled(false);
}

void ScraperMovement::fallApart(float shakeDuration, float shakeSpeed) {
    Engine& e = engine();
    if (crasheffect) crasheffect->Play();
    const Vec3 centre = bodyPosition();
    // The parts are bodies that knock bricks about, and a flying brick takes
    // coins: they fly as the simulation draws, the same under every seed.
    Random& random = e.random();
    for (const Ref<GameObject>& part : rb) {
        if (!part) continue;
        Rigidbody* body = part->getComponent<Rigidbody>();
        if (!body) body = &part->addComponent<Rigidbody>();
        for (Collider* c : part->getComponents<Collider>())
            c->setEnabled(true);
        // A part left as a child would go on following the scraper's transform.
        part->transform().setParent(nullptr, true);
        Vec3 out = part->transform().position() - centre;
        // Only the horizontal direction counts. A part straight above or below the centre has
        // none, and normalising a zero vector would give NaN, so it gets a random sideways
        // direction that points backwards.
        out.y = 0;
        out = glm::length(out) > 1e-3f ? glm::normalize(out) : Vec3(random.range(-1.0f, 1.0f), 0, -1);
        // With the default throwSpeed 3.5 and throwLift 5, a part with a unit direction flies
        // outwards at 2.45 to 4.55 and upwards at 3.5 to 6, with 1.75 backwards on top.
        body->setVelocity(out * throwSpeed * random.range(0.7f, 1.3f) +
                          Vec3(0, throwLift * random.range(0.7f, 1.2f), -throwSpeed * 0.5f));
        body->setAngularVelocity(
            Vec3(random.range(-9.0f, 9.0f), random.range(-9.0f, 9.0f), random.range(-9.0f, 9.0f)));
        // Asked for once per part, so an empty list gives no shake.
        scraper::shakeCamera(e, shakeDuration, shakeSpeed);
    }
}

PEEL_REFLECT(ScraperMovement, "ScraperMovement") {
    type.doc("The scraper body: drives forward at velocity, reacts to the course markers and falls apart "
             "when it crashes into a wall, an iron block or a figure.");
    type.base<Component>()
        .field("scraper", &ScraperMovement::scraper)
        .doc("The body driven forward.")
        .field("velocity", &ScraperMovement::velocity)
        .doc("Velocity written to the body every frame.")
        .field("rb", &ScraperMovement::rb)
        .doc("Parts of the scraper that receive rigid bodies and fall apart on a loss.")
        .field("effect", &ScraperMovement::effect)
        .doc("Boost effect.")
        .field("shockeffect", &ScraperMovement::shockeffect)
        .doc("Effect played when a boosted hold is released.")
        .field("movepoint", &ScraperMovement::movepoint)
        .doc("Camera position of the finish view.")
        .field("cam", &ScraperMovement::cam)
        .doc("The following camera.")
        .field("_camScript", &ScraperMovement::_camScript)
        .doc("The camera's follow component.")
        .stored("triggered", &ScraperMovement::triggered)
        .doc("\"start\" marker.")
        .field("grasseffect", &ScraperMovement::grasseffect)
        .doc("Grass particles shown while pressing.")
        .field("crasheffect", &ScraperMovement::crasheffect)
        .doc("Debris that bursts from the nose when the scraper crashes or hits a figure.")
        .field("throwSpeed", &ScraperMovement::throwSpeed)
        .doc("How hard the loose parts are thrown: outwards, upwards and back.")
        .field("throwLift", &ScraperMovement::throwLift)
        .doc("Upward speed given to the scraper's loose parts on a crash, world units per second.")
        .stored("fov", &ScraperMovement::fov)
        .doc("Target field of view of cam.");
}

} // namespace peel
