/*
 * Compares a joint's load with fixed limits on each physics step and passes an overload to the
 * visual as a request to cut. The joint gives way only later, when the visual's completion event
 * comes back with this object's name; the component then destroys itself.
 */
#include "kit/characters/joint_dismember_physics.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/reflect/type_builder.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"
#include "kit/foundations/inspector_attributes.h"

namespace peel {

void JointDismemberPhysics::awake() {
    // Squared once here, so limits changed after awake do not affect the test in fixedUpdate.
    sqrBreakForce = breakForce * breakForce;
    sqrBreakTorque = breakTorque * breakTorque;
    visual =
        Ref<RagdollDismembermentVisual>(gameObject().getComponentInParent<RagdollDismembermentVisual>(true));
    joint = Ref<Joint>(gameObject().getComponent<Joint>());
    if (RagdollDismembermentVisual* v = visual.get()) {
        // The listener holds a handle, not a bare this, so a call arriving after destruction does
        // nothing.
        Ref<JointDismemberPhysics> self(this);
        listener_ = v->OnDismemberCompleted.addListener([self](std::string name) {
            if (JointDismemberPhysics* me = self.get()) me->completed(name);
        });
    }
}

void JointDismemberPhysics::fixedUpdate() {
    const Joint* j = joint.get();
    if (!j) return;
    float scale = engine().time().timeScale;
    // Squared to match the squared lengths: at time scale 0.5, a force of 1500 counts as 750 and
    // stays below a limit of 1000.
    float s = scale * scale;
    Vec3 f = j->currentForce(), t = j->currentTorque();
    if (s * glm::dot(f, f) > sqrBreakForce || s * glm::dot(t, t) > sqrBreakTorque) BreakJoint();
}

void JointDismemberPhysics::BreakJoint() {
    if (RagdollDismembermentVisual* v = visual.get()) v->Dismember(gameObject().name());
    // Keeps fixedUpdate from repeating the request; the completion listener stays registered.
    setEnabled(false);
}

void JointDismemberPhysics::completed(const std::string& name) {
    // Completions for other fragments of the same visual arrive here too.
    if (name != gameObject().name()) return;
    if (Joint* j = joint.get()) j->breakForce = 0;
    scene().destroy(*this);
}

void JointDismemberPhysics::onDestroy() {
    // The index is still -1 if awake found no visual to listen to.
    if (RagdollDismembermentVisual* v = visual.get(); v && listener_ >= 0)
        v->OnDismemberCompleted.removeListener(listener_);
}

PEEL_REFLECT(JointDismemberPhysics, "JointDismemberPhysics") {
    type.doc("Watches the joint of a ragdoll bone: loaded beyond a force or torque limit it requests the cut "
             "of the fragment named like its own object, then waits for that cut to complete to let the "
             "joint break and leave.");
    using J = JointDismemberPhysics;
    type.base<Component>()
        .field("breakForce", &J::breakForce, ReadOnlyField(true), HeaderAttribute("Parameters"))
        .doc("Joint force beyond which the fragment is cut off.")
        .field("breakTorque", &J::breakTorque, ReadOnlyField(true))
        .doc("Joint torque beyond which the fragment is cut off.")
        .operation("BreakJoint", &J::BreakJoint)
        .doc("Requests the cut of the fragment named like this object and disables this component.");
}

} // namespace peel
