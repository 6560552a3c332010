#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace peel {

// Keeps this object at `offset` from the followed transform (position only;
// the rotation stays the object's own). On the camera and on every spiral.
// The camera can be pushed in on a point for a moment (a figure the coil
// hits): it closes in to `pushView` from the point and turns to look at
// it, then eases back to its place and its own rotation.
class FollowScraper : public Component {
public:
    Ref<Transform> scraper;
    Vec3 offset{0};
    // Where the camera closes in to, from the point it pushes in on: high
    // enough to look down past a coil between it and the point.
    Vec3 pushView{1.2f, 4.2f, -2.6f};

    // The push's phases (in, held, back out), seconds of game time.
    static constexpr float PushIn = 0.15f, PushHold = 0.6f, PushOut = 0.5f;

    void update() override;

    // Pushes in on `point`; a push under way turns to the new point. With
    // `watch`, the camera keeps looking at the point as `watch` carries it
    // away (a figure in flight), from where it closed in.
    void pushTowards(const Vec3& point, Transform* watch = nullptr);
    // How far in the push is now: 0 (none) to 1 (closed in).
    float pushed() const;

private:
    Vec3 pushPoint_{0}, watchOffset_{0};
    Ref<Transform> watch_;
    Quat restRotation_ = math::Identity;
    float pushClock_ = -1; // seconds since the push began; < 0: none
};

} // namespace peel
