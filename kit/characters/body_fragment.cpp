/*
 * Finds which fragment in a list sits closest above this one in the bone hierarchy, and describes
 * the fragment's data to the reflection system. The search only reads bones and compares them by
 * identity; names and selection boxes play no part in it.
 */
#include "kit/characters/body_fragment.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace peel {

// The result points at one of the caller's own fragments, so it is valid only as long as that
// fragment is.
const BodyFragment* BodyFragment::GetNearestParent(const std::vector<const BodyFragment*>& Parents) const {
    const Transform* own = bone.get();
    if (!own) return nullptr;
    // The walk starts at the parent, so an entry for this very bone is not its own parent.
    // Ancestors form the outer loop, so distance decides before array order: for a chain hips,
    // spine, arm, the arm's fragment gets the spine entry even if the hips entry is listed first.
    // Null entries are skipped, and an entry without a bone cannot match because t is not null
    // here.
    for (const Transform* t = own->parent(); t; t = t->parent())
        for (const BodyFragment* p : Parents)
            if (p && p->bone.get() == t) return p;
    // Reached when the bone is a root, the list is empty or no listed bone lies above this one.
    return nullptr;
}

PEEL_REFLECT(BodyFragment, "BodyFragment") {
    type.doc("One named part of a skinned body: the bone whose subtree it is, a box in the bone's bind-pose "
             "space that picks the mesh triangles belonging to it, and the effects spawned on both sides "
             "when it is cut off.");
    using F = BodyFragment;
    // Each doc call describes the field registered just before it, so a new field has to be added
    // together with its own doc, not between an existing pair.
    type.field("ShowWireframe", &F::ShowWireframe)
        .doc("Editor display flag; no run-time effect.")
        .field("ShowProperties", &F::ShowProperties)
        .doc("Editor display flag.")
        .field("Name", &F::Name)
        .doc("The name by which requests address the fragment.")
        .field("bone", &F::bone)
        .doc("The bone whose subtree is this part of the body.")
        .field("BoundsDetails", &F::BoundsDetails)
        .doc("Editor display flag.")
        .field("Position", &F::Position)
        .doc("Centre of the selection box, in the bone's bind-pose space.")
        .field("Rotation", &F::Rotation)
        .doc("Orientation of the selection box as Euler angles.")
        .field("Size", &F::Size)
        .doc("Extent of the selection box; a zero component disables selection for this fragment.")
        .field("BoneEffect", &F::BoneEffect)
        .doc("Effect cloned onto the fragment's bone when it is cut.")
        .field("BoneEffectDetails", &F::BoneEffectDetails)
        .doc("Editor display flag.")
        .field("BoneEffectPosition", &F::BoneEffectPosition)
        .doc("Local position of that clone.")
        .field("BoneEffectRotation", &F::BoneEffectRotation)
        .doc("Local rotation of that clone as Euler angles.")
        .field("BoneEffectSize", &F::BoneEffectSize)
        .doc("Local scale of that clone.")
        .field("BoneParentEffect", &F::BoneParentEffect)
        .doc("Effect cloned onto the parent of the fragment's bone (the stump).")
        .field("BoneParentEffectDetails", &F::BoneParentEffectDetails)
        .doc("Editor display flag.")
        .field("BoneParentEffectPosition", &F::BoneParentEffectPosition)
        .doc("Local position of that clone.")
        .field("BoneParentEffectRotation", &F::BoneParentEffectRotation)
        .doc("Local rotation of that clone as Euler angles.")
        .field("BoneParentEffectSize", &F::BoneParentEffectSize)
        .doc("Local scale of that clone.")
        .field("color", &F::color)
        .doc("Editor display colour.")
        .field("SkinnedMeshes", &F::SkinnedMeshes)
        .doc("The renderers that currently draw this fragment.");
}

} // namespace peel
