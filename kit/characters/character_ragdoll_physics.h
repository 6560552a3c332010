#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace peel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A physical ragdoll beside an animated skeleton. While this component is
// enabled the ragdoll's bones are kinematic and copy the animated pose every
// late frame; when it is disabled they go limp under physics, starting at the
// character's velocity. A limb cut loose with DetachCollider leaves both
// states for good.
class CharacterRagdollPhysics : public Component {
public:
    // One animated bone paired with the ragdoll bone of the same name.
    struct RagdollLink {
        Ref<Transform> AnimatorBone;
        Ref<Transform> RagdollBone;
        Ref<Rigidbody> Body;
        Ref<Collider> BoneCollider;

        void SetKinematic(bool isKinematic, const Vec3& StartVelocity, bool disableKinematicCollider) const;
    };

    Ref<GameObject> RagdollTemplate;
    std::string RagdollRootBonePath;
    Ref<Transform> AnimatorRootBone;
    bool DisableCollidersWhenKinematic = true;

    void CreateRagdollInstance();
    void ResetRagdoll();
    void DetachCollider(Collider& collider);

    GameObject* instance() const { return ragdollInstance.get(); }
    const std::vector<RagdollLink>& Links() const { return links; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    PEEL_REFLECT_PRIVATE(CharacterRagdollPhysics);
    void build();
    void findParentLinks();
    void EnableRagdoll(bool active);
    // DetachCollider as an event list calls it: a collider named in the scene,
    // or none (which frees nothing).
    void detachNamedCollider(Ref<Collider> collider);

    Ref<GameObject> ragdollInstance;
    std::vector<RagdollLink> links;
    // Per link: the link of both bones' parents (-1 when the parents are not
    // a pair), the two bones as last resolved, and whether this frame's copy
    // left their world frames equal, scale included.
    struct Posed {
        int parentLink = -1;
        Transform* from = nullptr;
        Transform* to = nullptr;
        bool alike = false;
    };
    std::vector<Posed> posed;
    uint64_t resolvedAt = 0;                      // the handle table's removals when the bones were resolved
    std::vector<Transform::LocalPose> localPoses; // scratch of the copy, kept between frames
    Ref<Rigidbody> RootBody;
};

} // namespace peel
