/*
 * Finds which of several body fragments sits closest above another in the bone hierarchy, and
 * registers the fragment's fields for reflection.
 */
#include "kit/characters/body_fragment.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace peel {

// Returns a pointer taken from Parents, so it lives as long as the caller's fragment does. The
// result is null when this fragment has no bone or no ancestor bone is listed.
const BodyFragment* BodyFragment::GetNearestParent(const std::vector<const BodyFragment*>& Parents) const {
    const Transform* own = bone.get();
    if (!own) return nullptr;
    // Climbing outside and scanning the list inside makes hierarchy distance win over list order:
    // in hip, spine, chest, arm, with hip and chest listed, the arm gets chest. The climb starts
    // at the parent, so a fragment on the same bone is not matched.
    for (const Transform* t = own->parent(); t; t = t->parent())
        for (const BodyFragment* p : Parents)
            if (p && p->bone.get() == t) return p;
    return nullptr;
}

PEEL_REFLECT(BodyFragment, "BodyFragment") {
    using F = BodyFragment;
    type.field("ShowWireframe", &F::ShowWireframe)
        .field("ShowProperties", &F::ShowProperties)
        .field("Name", &F::Name)
        .field("bone", &F::bone)
        .field("BoundsDetails", &F::BoundsDetails)
        .field("Position", &F::Position)
        .field("Rotation", &F::Rotation)
        .field("Size", &F::Size)
        .field("BoneEffect", &F::BoneEffect)
        .field("BoneEffectDetails", &F::BoneEffectDetails)
        .field("BoneEffectPosition", &F::BoneEffectPosition)
        .field("BoneEffectRotation", &F::BoneEffectRotation)
        .field("BoneEffectSize", &F::BoneEffectSize)
        .field("BoneParentEffect", &F::BoneParentEffect)
        .field("BoneParentEffectDetails", &F::BoneParentEffectDetails)
        .field("BoneParentEffectPosition", &F::BoneParentEffectPosition)
        .field("BoneParentEffectRotation", &F::BoneParentEffectRotation)
        .field("BoneParentEffectSize", &F::BoneParentEffectSize)
        .field("color", &F::color)
        .field("SkinnedMeshes", &F::SkinnedMeshes);
}

} // namespace peel
