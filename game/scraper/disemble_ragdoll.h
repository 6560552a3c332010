#pragma once
#include "engine/core/component.h"

namespace peel {

class CharacterJoint;
class RagdollDismembermentVisual;
class Rigidbody;

// On a ragdoll's neck bone: its joint gives way at the first load, and when
// it does the head comes off and the body is thrown up and forward.
class DisembleRagdoll : public Component {
public:
    void awake() override;
    void start() override;
    void onJointBreak(float breakForce) override;

private:
    PEEL_REFLECT_PRIVATE(DisembleRagdoll);
    Ref<RagdollDismembermentVisual> dismemberment;
    Ref<CharacterJoint> joint;
    Ref<Rigidbody> Character;
};

} // namespace peel
