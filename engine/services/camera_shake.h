#pragma once
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/stage.h"

namespace peel {

class Transform;

// Shakes the main camera. Each shake wobbles the camera's position by up to
// `amount` (world units per axis) with a smooth noise `speed` times per
// second, faded by `curve` over its duration. The offset is added in the
// late-update phase, after every component has placed the camera, and
// taken off again at the start of the next frame: the shake moves the
// camera by a delta, so code that moves the camera (absolutely or step by
// step) keeps working and never sees the wobble. Shakes overlap by adding.
// The main camera is the one set with setCamera(), or else the first
// enabled camera tagged "MainCamera" (Camera::main), or else the first
// active object with that tag.
class CameraShake : public Stage {
public:
    // How strongly a shake acts at t in [0, 1] of its duration.
    using Curve = std::function<float(float)>;
    static const Vec3 DefaultAmount;
    // Full strength at the start, fading smoothly to nothing.
    static float defaultCurve(float t);

    struct Shake {
        float duration = 0;
        float speed = 0;
        Vec3 amount{0};
        Curve curve;
        float elapsed = 0;
        float seed = 0;
    };

    // One shake of the main camera (delta movement).
    void shakeOnce(float duration, float speed);
    void shakeOnce(float duration, float speed, const Vec3& amount, Curve curve = {});

    void setCamera(Transform* camera);
    // The camera a shake moves this frame in the engine's scene, null when
    // there is none.
    Transform* camera(Engine& engine) const;
    const std::vector<Shake>& shakes() const { return shakes_; }
    // The offset applied in the last late update.
    const Vec3& currentOffset() const { return applied_; }
    int shakesStarted() const { return started_; }

    void beginFrame(Engine& engine) override;
    void lateUpdate(Engine& engine) override;

private:
    Vec3 offsetOf(const Shake& s) const;

    std::vector<Shake> shakes_;
    Ref<Transform> explicit_;
    Ref<Transform> shaken_; // the camera the current offset sits on
    Vec3 applied_{0};
    int started_ = 0;
};

} // namespace peel
