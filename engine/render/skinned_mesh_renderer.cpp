/*
 * Poses a skinned mesh for drawing and gives its placement and bounds. computeSkin() refills skin_
 * from the bones' current transforms, and source() then hands out a pointer to that same vector,
 * so it has to run first in a frame. A mesh without bind poses skips the matrices and is drawn
 * with the renderer's own transform.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void SkinnedMeshRenderer::computeSkin() {
    const Mesh* m = sharedMesh.get();
    size_t n = m ? m->bindposes().size() : 0;
    if (n > size_t(MaxBones) && !warned_) {
        warned_ = true;
        logWarning(cat("SkinnedMeshRenderer on ", gameObject().name(), ": mesh '", m->name, "' has ", n,
                       " bones; only the first ", MaxBones, " are drawn"));
    }
    skin_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Transform* b = i < bones.size() ? bones[i].get() : nullptr;
        // A missing bone: the vertices stay where the renderer is.
        skin_[i] = b ? b->localToWorldMatrix() * m->bindposes()[i] : transform().localToWorldMatrix();
    }
}

RenderSource SkinnedMeshRenderer::source() const {
    if (!sharedMesh) return {};
    if (sharedMesh->bindposes().empty()) return {sharedMesh.get(), transform().localToWorldMatrix(), nullptr};
    // The matrices in skin_ already lead to world space, so the model matrix is the identity; the
    // renderer's transform here would be applied on top of them.
    return {sharedMesh.get(), Mat4(1), &skin_};
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!sharedMesh) return {transform().position(), Vec3(0)};
    // The box of the bind-pose mesh placed at the root bone, widened a little
    // for limbs swinging out of it.
    const Transform* root = rootBone ? rootBone.get() : &transform();
    Bounds b = sharedMesh->bounds();
    Vec3 c = root->position();
    // The half-diagonal is used on each axis, so the box holds however the bone is turned: extents
    // (3, 4, 0) have length 5 and give a cube of half-size 6.
    float r = glm::length(b.extents) * 1.2f;
    return {c, Vec3(r)};
}

PEEL_REFLECT(SkinnedMeshRenderer, "SkinnedMeshRenderer") {
    type.doc("A mesh deformed by bones on the device: each vertex follows up to four bones through (bone "
             "world matrix x bind pose).");
    type.base<Renderer>()
        .field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .doc("The skinned mesh drawn.")
        .field("bones", &SkinnedMeshRenderer::bones)
        .doc("The bones the mesh's bone weights index.")
        .field("rootBone", &SkinnedMeshRenderer::rootBone)
        .doc("The bone the drawn bounds follow.");
}

} // namespace peel
