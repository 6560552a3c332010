/*
 * Flies pooled coin images across the screen to the counter's icon. An image's active state marks
 * it as in use: launch claims the first inactive one, update moves it, and arrival hides it again
 * and counts it through land. Positions are fractions of the screen written to the anchors, so
 * they hold at any resolution. Entries of flights_ match flyers by index.
 */
#include "game/scraper/coin_counter.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace peel {

Ref<CoinCounter> CoinCounter::instance;

void CoinCounter::awake() {
    instance = this;
    // Sized once here; loops stop at the shorter list, so a flyer added later is never launched.
    flights_.assign(flyers.size(), Flight{});
    for (const Ref<RectTransform>& f : flyers)
        if (f) f->gameObject().setActive(false);
}

// The instance is static and so shared by all engines in the process; the engine check keeps one
// level's coin from reaching another's counter. Without a usable counter the call does nothing.
void CoinCounter::launchFrom(Engine& engine, const Vec3& worldPosition) {
    CoinCounter* counter = instance.get();
    if (counter && &counter->engine() == &engine && counter->isActiveAndEnabled())
        counter->launch(worldPosition);
}

Vec2 CoinCounter::targetPoint() const {
    const Vec2 screen = uiScreenSize(engine());
    // Also guards the division below against a screen with no size.
    if (!target || screen.x <= 0 || screen.y <= 0) return Vec2(0.9f, 0.95f);
    return target->screenRect().center() / screen;
}

void CoinCounter::launch(const Vec3& worldPosition) {
    // Starting from the target is the fallback: with no camera, or with the coin behind it (v.z
    // not positive), the image simply pops at the counter.
    Vec2 from = targetPoint();
    const Vec2 screen = uiScreenSize(engine());
    if (Camera* camera = Camera::main(scene()); camera && screen.y > 0) {
        const Vec3 v =
            camera->worldToViewportPoint(worldPosition, camera->aspectFor(int(screen.x), int(screen.y)));
        if (v.z > 0) from = Vec2(v.x, v.y);
    }
    for (size_t i = 0; i < flyers.size() && i < flights_.size(); ++i) {
        RectTransform* f = flyers[i].get();
        if (!f || f->gameObject().activeSelf()) continue;
        flights_[i] = Flight{from, 0};
        f->anchorMin = f->anchorMax = from;
        f->gameObject().setActive(true);
        return;
    }
    land(); // every flyer is in the air
}

int CoinCounter::flying() const {
    int n = 0;
    for (const Ref<RectTransform>& f : flyers)
        n += f && f->gameObject().activeSelf();
    return n;
}

void CoinCounter::land() {
    ++landed_;
    // Set, not added, so coins landing together do not swell the icon further.
    bump_ = 1;
}

void CoinCounter::update() {
    // Real time: a coin collected just before a pause still lands.
    const float dt = engine().time().unscaledDeltaTime;
    const Vec2 to = targetPoint();
    for (size_t i = 0; i < flyers.size() && i < flights_.size(); ++i) {
        RectTransform* f = flyers[i].get();
        if (!f || !f->gameObject().activeSelf()) continue;
        Flight& flight = flights_[i];
        // Progress runs from 0 to 1: with 0.55 s of flight, a 0.055 s frame adds 0.1. A zero or
        // negative flight time lands the coin on its next update.
        flight.t += flightTime > 0 ? dt / flightTime : 1;
        if (flight.t >= 1) {
            f->gameObject().setActive(false);
            land();
            continue;
        }
        // A pop where the coin was, then an accelerating sweep to the counter.
        const float t = flight.t;
        // Squaring delays the movement: at half the time the coin has covered a quarter of the
        // way.
        const float sweep = t * t;
        const Vec2 p = glm::mix(flight.from, to, sweep);
        f->anchorMin = f->anchorMax = p;
        // Swells from 1 to 1.8 in the first fifth, then shrinks to 0.9 at landing. Both branches
        // give 1.8 at t = 0.2, so the size does not jump.
        const float pop = t < 0.2f ? 1 + 0.8f * (t / 0.2f) : 1.8f - 0.9f * ((t - 0.2f) / 0.8f);
        f->transform().setLocalScale(Vec3(pop, pop, 1));
    }
    if (target) {
        // A full bump fades in a quarter of a second; at half strength, bumpScale 1.35 gives a
        // scale of 1.175.
        bump_ = std::max(0.0f, bump_ - dt * 4);
        const float s = 1 + (bumpScale - 1) * bump_;
        target->transform().setLocalScale(Vec3(s, s, 1));
    }
}

PEEL_REFLECT(CoinCounter, "CoinCounter") {
    type.doc("The level's coin counter: a collected coin pops where it was and a coin flies from that spot "
             "on the screen to the counter, which bumps when it lands.");
    type.base<Component>()
        .field("target", &CoinCounter::target)
        .doc("Where the coins land (the counter's icon).")
        .field("flyers", &CoinCounter::flyers)
        .doc("The coin images that fly from a collected coin to the counter's icon.")
        .field("flightTime", &CoinCounter::flightTime)
        .doc("Seconds a coin takes to fly to the icon.")
        .field("bumpScale", &CoinCounter::bumpScale)
        .doc("How much the icon swells when a coin lands (1: not at all).");
}

} // namespace peel
