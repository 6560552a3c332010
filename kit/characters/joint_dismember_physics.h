#pragma once
#include "engine/core/component.h"

namespace peel {

class Joint;
class RagdollDismembermentVisual;

// Watches the joint of a ragdoll bone: loaded beyond a force or torque limit
// it requests the cut of the fragment named like its own object, then waits
// for that cut to complete to let the joint break and leave.
class JointDismemberPhysics : public Component {
public:
    float breakForce = 1000;
    float breakTorque = 1000;

    void BreakJoint();

    void awake() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    PEEL_REFLECT_PRIVATE(JointDismemberPhysics);
    void completed(const std::string& name);

    Ref<RagdollDismembermentVisual> visual;
    Ref<Joint> joint;
    float sqrBreakForce = 0;
    float sqrBreakTorque = 0;
    int listener_ = -1;
};

} // namespace peel
