/*
 * Beheads a ragdoll when its joint breaks. Awake finds the rigidbody on this object; start finds
 * the dismemberment component here or up the parent chain, then the joint, and lowers its break
 * force to zero. The break callback uses these references, and a missing one skips only its own
 * step.
 */
#include "game/scraper/disemble_ragdoll.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/characters/ragdoll_dismemberment_visual.h"

namespace peel {

void DisembleRagdoll::awake() {
    Character = Ref<Rigidbody>(gameObject().getComponent<Rigidbody>());
}

void DisembleRagdoll::start() {
    dismemberment =
        Ref<RagdollDismembermentVisual>(gameObject().getComponentInParent<RagdollDismembermentVisual>());
    joint = Ref<CharacterJoint>(gameObject().getComponent<CharacterJoint>());
    if (CharacterJoint* j = joint.get()) j->breakForce = 0;
}

void DisembleRagdoll::onJointBreak(float) {
    if (RagdollDismembermentVisual* d = dismemberment.get()) d->Dismember("Head");
    // An impulse acts at once and is divided by mass: a body of mass 3 gains a speed of 5 along y
    // and along z.
    if (Rigidbody* body = Character.get()) body->addForce(Vec3(0, 15, 15), ForceMode::Impulse);
}

PEEL_REFLECT(DisembleRagdoll, "DisembleRagdoll") {
    type.doc("On a ragdoll's neck bone: its joint gives way at the first load, and when it does the head "
             "comes off and the body is thrown up and forward.");
    type.base<Component>();
}

} // namespace peel
