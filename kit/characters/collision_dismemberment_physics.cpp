/*
 * Turns a recorded contact into a cut limb. The touched collider's own object must carry a
 * JointDismemberPhysics; its BreakJoint runs first, and only then is the CharacterRagdollPhysics
 * found through the parents told to detach the collider.
 */
#include "kit/characters/collision_dismemberment_physics.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "kit/characters/character_ragdoll_physics.h"
#include "kit/characters/joint_dismember_physics.h"

namespace peel {

void CollisionDismembermentPhysics::Dismember(ObjectCollisionPhysics::CollisionRecord record) {
    if (!record) return;
    // A handle, asked again after the break: what the break sets off (the
    // visual's dismemberment and its listeners) may destroy the collider.
    Ref<Collider> other = record->OtherCollider;
    Collider* collider = other.get();
    if (!collider) return;
    JointDismemberPhysics* joint = collider->gameObject().getComponent<JointDismemberPhysics>();
    // A collider whose object has no joint component ends here, so its ragdoll is not asked to
    // detach it either.
    if (!joint) return;
    joint->BreakJoint();
    collider = other.get();
    if (!collider) return;
    // Looked up from the collider fetched again after the break, since the earlier pointer may be
    // stale by now.
    if (auto* ragdoll = collider->gameObject().getComponentInParent<CharacterRagdollPhysics>(true))
        ragdoll->DetachCollider(*collider);
}

PEEL_REFLECT(CollisionDismembermentPhysics, "CollisionDismembermentPhysics") {
    type.doc("Wired to a sensor's begin event: cuts the ragdoll bone whose collider was touched, and cuts "
             "that limb loose from the ragdoll's pose copy.");
    type.base<Component>()
        .operation("Dismember", &CollisionDismembermentPhysics::Dismember)
        .doc("Cuts off the ragdoll bone whose collider the contact record names (wire a sensor's begin event "
             "here).");
}

} // namespace peel
