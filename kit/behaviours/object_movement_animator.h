#pragma once
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace peel {

// Feeds the animator with the velocity of RootTransform measured from its
// motion between fixed steps, in its own axes; motion of its parent (a
// platform, a vehicle) does not count.
class ObjectMovementAnimator : public Component {
public:
    Ref<Transform> RootTransform;
    std::string VelocityXName = "DX";
    std::string VelocityYName = "DY";
    std::string VelocityZName = "DZ";
    std::string DampTimeName = "MovementDamp";

    const Vec3& measuredVelocity() const { return velocity; }

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;

private:
    Transform& root() const { return RootTransform ? *RootTransform : transform(); }
    Ref<Animator> animator;
    Vec3 lastPosition{0};
    Ref<Transform> lastParent;
    Vec3 velocity{0};
};

} // namespace peel
