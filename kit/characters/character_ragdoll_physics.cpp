/*
 * Pairs the bones of an animated skeleton with those of a cloned ragdoll by name, then either
 * drives the ragdoll from the animation or leaves it to physics. Building produces links, and
 * findParentLinks derives from them posed, a parallel array of resolved bones that the per-frame
 * copy uses. Both arrays run parent before child, and the copy depends on that order. Enabling and
 * disabling the component switches the linked bodies between the two states, and detaching a limb
 * removes its links for good until a reset.
 */
#include "kit/characters/character_ragdoll_physics.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "kit/foundations/inspector_attributes.h"
#include "kit/foundations/transform_extensions.h"
#include "kit/input/avatar_overall_input.h"

namespace peel {

namespace {
// The bone and its active descendants, parent before children.
void activeBones(Transform& bone, std::vector<Transform*>& out) {
    // activeSelf: during the activation that wakes this component, the
    // descendants are not marked active in the hierarchy yet.
    if (!bone.gameObject().activeSelf()) return;
    // Adding the bone before its children gives the order the parent search needs. An inactive
    // bone has already returned, which leaves out its whole subtree.
    out.push_back(&bone);
    for (Transform* c : bone.children())
        activeBones(*c, out);
}
} // namespace

// The collider is off only when both flags are true, so a bone that goes physical always gets its
// collider back. A bone without a body returns first and its collider is left as it was.
void CharacterRagdollPhysics::RagdollLink::SetKinematic(bool isKinematic, const Vec3& StartVelocity,
                                                        bool disableKinematicCollider) const {
    Rigidbody* body = Body.get();
    if (!body) return;
    body->isKinematic = isKinematic;
    body->setVelocity(StartVelocity);
    if (Collider* c = BoneCollider.get()) c->setEnabled(!(isKinematic && disableKinematicCollider));
}

void CharacterRagdollPhysics::awake() {
    build();
}

void CharacterRagdollPhysics::build() {
    AvatarOverallInput* avatar = gameObject().getComponentInParent<AvatarOverallInput>(true);
    RootBody = Ref<Rigidbody>(avatar ? avatar->gameObject().getComponent<Rigidbody>() : nullptr);
    CreateRagdollInstance();
    // Cleared before the checks below, so a build that finds no root bone leaves no links to an
    // earlier ragdoll. posed is not touched on that path; lateUpdate sees the differing size and
    // rebuilds it.
    links.clear();
    GameObject* instance = ragdollInstance.get();
    Transform* ragdollRoot =
        instance ? TransformExtensions::FindByPath(instance->transform(), RagdollRootBonePath) : nullptr;
    Transform* animatorRoot = AnimatorRootBone.get();
    if (!ragdollRoot || !animatorRoot) return;
    std::vector<Transform*> ragdollBones, animatorBones;
    activeBones(*ragdollRoot, ragdollBones);
    activeBones(*animatorRoot, animatorBones);
    for (Transform* bone : ragdollBones) {
        const std::string& name = bone->gameObject().name();
        auto match = std::find_if(animatorBones.begin(), animatorBones.end(),
                                  [&](Transform* a) { return a->gameObject().name() == name; });
        // A ragdoll bone with no animated namesake gets no link, so it is neither posed nor
        // switched here. If several animated bones share the name, the first in walk order is
        // taken.
        if (match == animatorBones.end()) continue;
        // The body and collider may be missing; such a link still copies its pose.
        links.push_back({Ref<Transform>(*match), Ref<Transform>(bone),
                         Ref<Rigidbody>(bone->gameObject().getComponent<Rigidbody>()),
                         Ref<Collider>(bone->gameObject().getComponent<Collider>())});
    }
    findParentLinks();
}

// Links come parent before child, so a link's parent link is always earlier.
// The bones are resolved here, and again whenever any object has been
// destroyed since.
void CharacterRagdollPhysics::findParentLinks() {
    // posed[i] belongs to links[i], so any change to the order or number of links has to be
    // followed by this method.
    posed.assign(links.size(), {});
    // posed holds plain pointers. Noting the removal count lets lateUpdate tell when they must be
    // fetched again before use.
    resolvedAt = ObjectTable::removals();
    for (size_t i = 0; i < links.size(); ++i) {
        Transform* from = links[i].AnimatorBone.get();
        Transform* to = links[i].RagdollBone.get();
        posed[i].from = from;
        posed[i].to = to;
        if (!from || !to) continue;
        // Both direct parents must belong to the same link. For links hips, spine, arm the arm
        // gets index 1; if the ragdoll has an extra unlinked bone above its arm, no link fits and
        // lateUpdate compares world matrices instead.
        for (size_t j = 0; j < i; ++j)
            if (links[j].AnimatorBone.get() == from->parent() && links[j].RagdollBone.get() == to->parent())
                posed[i].parentLink = int(j);
    }
}

void CharacterRagdollPhysics::CreateRagdollInstance() {
    // An existing clone is kept, so calling this again is harmless. It makes only the clone; the
    // links come from build.
    if (ragdollInstance) return;
    GameObject* original = RagdollTemplate.get();
    if (!original) return;
    ragdollInstance = Ref<GameObject>(&scene().instantiate(*original, &transform()));
}

void CharacterRagdollPhysics::ResetRagdoll() {
    if (GameObject* old = ragdollInstance.get()) scene().destroy(*old);
    // Emptied before build, since CreateRagdollInstance does nothing while this still refers to a
    // clone.
    ragdollInstance = {};
    build();
}

// Active means limp under physics, the reverse of the component's own enabled state, which is why
// onEnable passes false and onDisable true. Without a root body the bones start at rest.
void CharacterRagdollPhysics::EnableRagdoll(bool active) {
    for (const RagdollLink& link : links) {
        Rigidbody* root = RootBody.get();
        Vec3 start = root ? root->velocity() : Vec3(0);
        link.SetKinematic(!active, start, DisableCollidersWhenKinematic);
    }
}

void CharacterRagdollPhysics::onEnable() {
    EnableRagdoll(false);
}
void CharacterRagdollPhysics::onDisable() {
    EnableRagdoll(true);
}

// Each ragdoll bone takes its animated bone's world pose. Where both bones'
// parents stand in the same world frame (a pair already posed alike, or two
// objects placed alike such as the roots' holders), that is the animated
// bone's local pose, copied as it is; elsewhere (the parents differ in place
// or scale) it is worked out from the parent's frame. The local poses are
// written together, before anything reads a world frame they change.
void CharacterRagdollPhysics::lateUpdate() {
    if (posed.size() != links.size()) {
        findParentLinks();
    } else if (resolvedAt != ObjectTable::removals()) {
        // Only the pointers are fetched again. The links have not changed, so the parent indices
        // still fit, and a destroyed bone is skipped in the loop below.
        resolvedAt = ObjectTable::removals();
        for (size_t i = 0; i < links.size(); ++i) {
            posed[i].from = links[i].AnimatorBone.get();
            posed[i].to = links[i].RagdollBone.get();
        }
    }
    localPoses.clear();
    auto writeLocalPoses = [&] {
        if (localPoses.empty()) return;
        Transform::setLocalPoses(localPoses);
        localPoses.clear();
    };
    for (size_t i = 0; i < links.size(); ++i) {
        Posed& now = posed[i];
        Transform* from = now.from;
        Transform* to = now.to;
        // Reset before the skip below, so a missing bone cannot pass last frame's result on to its
        // children.
        now.alike = false;
        if (!from || !to) continue;
        const Transform* fromParent = from->parent();
        const Transform* toParent = to->parent();
        bool parentsAlike = false;
        if (now.parentLink >= 0) {
            // (The pair checked again: a bone may have been moved to another parent since.)
            const Posed& up = posed[size_t(now.parentLink)];
            // The parent link has a lower index, so its alike flag was already set in this pass.
            parentsAlike = up.alike && up.from == fromParent && up.to == toParent;
        } else if (fromParent && toParent) {
            // Pending local poses may move an ancestor of toParent, so they are written before its
            // world matrix is read.
            writeLocalPoses();
            parentsAlike = fromParent->localToWorldMatrix() == toParent->localToWorldMatrix();
        }
        if (parentsAlike) {
            // Under equal parent frames an equal local pose gives an equal world pose, so no world
            // frame has to be read for this bone.
            localPoses.push_back({to, from->localPosition(), from->localRotation()});
            // Scale is compared but not copied. If the animated bone has scale 1 and the ragdoll
            // bone 1.1, this bone is still placed by its local pose, but its children are not
            // alike in frame and take the world path.
            now.alike = from->localScale() == to->localScale();
        } else {
            // A world pose is converted through the parent's frame, so a parent pose still waiting
            // in the batch would shift this bone when written later.
            writeLocalPoses();
            to->setPositionAndRotation(from->position(), from->rotation());
            now.alike = from->lossyScale() == to->lossyScale();
        }
    }
    // Writes the last run of local poses, which no later bone has forced out.
    writeLocalPoses();
}

void CharacterRagdollPhysics::DetachCollider(Collider& collider) {
    const Transform& limb = collider.transform();
    // The stable form keeps the remaining links parent before child. The links to free gather at
    // the end.
    auto freed = std::stable_partition(links.begin(), links.end(), [&](const RagdollLink& link) {
        const Transform* bone = link.RagdollBone.get();
        return !(bone && bone->isChildOf(limb));
    });
    // Released before the erase, while their bodies can still be reached. Once erased they are out
    // of EnableRagdoll's reach, so enabling the component again does not make them kinematic.
    for (auto it = freed; it != links.end(); ++it)
        it->SetKinematic(false, Vec3(0), DisableCollidersWhenKinematic);
    links.erase(freed, links.end());
    // Removal shifts the indices: with hips, arm, hand, head, detaching the arm and hand moves
    // head from 3 to 1.
    findParentLinks();
}

// Takes a reference that may be empty, where DetachCollider needs an existing collider; the
// reflected operation of that name is bound to this one.
void CharacterRagdollPhysics::detachNamedCollider(Ref<Collider> collider) {
    if (Collider* c = collider.get()) DetachCollider(*c);
}

PEEL_REFLECT(CharacterRagdollPhysics::RagdollLink, "CharacterRagdollPhysics.RagdollLink") {
    type.doc("One animated bone paired with the ragdoll bone of the same name.");
    using L = CharacterRagdollPhysics::RagdollLink;
    type.field("AnimatorBone", &L::AnimatorBone)
        .doc("Bone of the animated skeleton.")
        .field("RagdollBone", &L::RagdollBone)
        .doc("Bone of the same name in the ragdoll.")
        .field("Body", &L::Body)
        .doc("The ragdoll bone's rigid body.")
        .field("BoneCollider", &L::BoneCollider)
        .doc("The ragdoll bone's collider.");
}

PEEL_REFLECT(CharacterRagdollPhysics, "CharacterRagdollPhysics") {
    type.doc("A physical ragdoll beside an animated skeleton. While this component is enabled the ragdoll's "
             "bones are kinematic and copy the animated pose every late frame; when it is disabled they go "
             "limp under physics, starting at the character's velocity.");
    using C = CharacterRagdollPhysics;
    type.base<Component>()
        .field("RagdollTemplate", &C::RagdollTemplate)
        .doc("The ragdoll to clone.")
        .stored("ragdollInstance", &C::ragdollInstance, ReadOnlyField(false))
        .doc("The clone in use.")
        .field("RagdollRootBonePath", &C::RagdollRootBonePath)
        .doc("Path from the clone's root to the ragdoll's root bone, in the form of "
             "TransformExtensions.FindByPath.")
        .field("AnimatorRootBone", &C::AnimatorRootBone)
        .doc("Root bone of the animated skeleton.")
        .field("DisableCollidersWhenKinematic", &C::DisableCollidersWhenKinematic)
        .doc("Switch the ragdoll's colliders off while it copies the pose.")
        .operation("CreateRagdollInstance", &C::CreateRagdollInstance)
        .doc("Clones RagdollTemplate under this object, when no clone exists yet.")
        .operation("ResetRagdoll", &C::ResetRagdoll)
        .doc("Destroys the ragdoll clone and builds the ragdoll again from a fresh one, every limb attached.")
        .operation("DetachCollider", &C::detachNamedCollider)
        .doc("Frees the links under the given collider's limb from the pose copy and makes them physical, at "
             "rest; none frees nothing.");
}

} // namespace peel
