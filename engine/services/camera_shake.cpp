#include "engine/services/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace peel {

// Enough to read on a phone held at arm's length, from a camera some ten units away.
const Vec3 CameraShake::DefaultAmount{0.5f, 0.5f, 0.2f};

float CameraShake::defaultCurve(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Falls quickly at first: halfway through, at t = 0.5, a quarter of the strength is left.
    return (1 - t) * (1 - t);
}

void CameraShake::shakeOnce(float duration, float speed) {
    shakeOnce(duration, speed, DefaultAmount);
}

void CameraShake::shakeOnce(float duration, float speed, const Vec3& amount, Curve curve) {
    Shake s;
    s.duration = std::max(0.0f, duration);
    s.speed = speed;
    s.amount = amount;
    // Calling an empty std::function throws, so an omitted curve is replaced here, before offsetOf
    // can use it.
    s.curve = curve ? std::move(curve) : Curve(&CameraShake::defaultCurve);
    // A fixed spread of phases: each shake looks different, and runs repeat exactly.
    s.seed = float(started_) * 12.9898f;
    ++started_;
    shakes_.push_back(std::move(s));
}

void CameraShake::setCamera(Transform* camera) {
    explicit_ = camera;
}

Transform* CameraShake::camera(Engine& engine) const {
    if (Transform* t = explicit_.get()) return t;
    if (Camera* main = Camera::main(engine.scene())) return &main->transform();
    GameObject* go = engine.scene().findWithTag("MainCamera");
    return go ? &go->transform() : nullptr;
}

namespace {
// Smooth noise in [-1, 1]: a few incommensurate sines.
float wobble(float x, float phase) {
    // The weights add up to 1, which keeps the result within [-1, 1]. The main sine makes one full
    // cycle per unit of x.
    return (std::sin(x * 6.2831853f + phase) * 0.6f + std::sin(x * 13.7f + phase * 1.7f) * 0.3f +
            std::sin(x * 27.1f + phase * 2.3f) * 0.1f);
}
} // namespace

Vec3 CameraShake::offsetOf(const Shake& s) const {
    float t = s.duration > 0 ? s.elapsed / s.duration : 1;
    float strength = s.curve(t);
    float x = s.elapsed * s.speed;
    return Vec3(wobble(x, s.seed), wobble(x, s.seed + 2.1f), wobble(x, s.seed + 4.2f)) * s.amount * strength;
}

void CameraShake::beginFrame(Engine&) {
    // Take last frame's wobble off before anyone moves the camera.
    if (Transform* t = shaken_.get()) t->setPosition(t->position() - applied_);
    shaken_.reset();
    applied_ = Vec3(0);
}

void CameraShake::lateUpdate(Engine& engine) {
    if (shakes_.empty()) return;
    float dt = engine.time().deltaTime;
    Vec3 offset(0);
    for (auto& s : shakes_) {
        s.elapsed += dt;
        if (s.elapsed < s.duration) offset += offsetOf(s);
    }
    shakes_.erase(std::remove_if(shakes_.begin(), shakes_.end(),
                                 [](const Shake& s) { return s.elapsed >= s.duration; }),
                  shakes_.end());
    Transform* cam = camera(engine);
    if (!cam) return;
    cam->setPosition(cam->position() + offset);
    shaken_ = cam;
    applied_ = offset;
}

} // namespace peel
