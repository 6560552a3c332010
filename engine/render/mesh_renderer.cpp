/*
 * Chooses what a mesh renderer draws and where: its own mesh wins over the one in the object's
 * MeshFilter, and the source pairs that mesh, possibly null, with a world matrix.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/reflect/type_builder.h"

namespace peel {

const Mesh* MeshRenderer::drawnMesh() const {
    if (mesh) return mesh.get();
    if (auto* f = gameObject().getComponent<MeshFilter>()) return f->sharedMesh.get();
    return nullptr;
}

RenderSource MeshRenderer::source() const {
    const Mesh* m = drawnMesh();
    Mat4 model = transform().localToWorldMatrix();
    // Placement multiplies on the right, so vertices go from the mesh's frame to the object's,
    // then to the world.
    if (m && m->placement() != Mat4(1)) model = model * m->placement();
    return {m, model, nullptr};
}

PEEL_REFLECT(MeshFilter, "MeshFilter") {
    type.doc("Holds the mesh that the MeshRenderer on the same object draws.");
    type.base<Component>().field("mesh", &MeshFilter::sharedMesh).doc("The mesh drawn.");
}

PEEL_REFLECT(MeshRenderer, "MeshRenderer") {
    type.doc("Draws the mesh of the MeshFilter on the same object (or its own mesh when set, for scene files "
             "that give the mesh on the renderer).");
    type.base<Renderer>()
        .field("mesh", &MeshRenderer::mesh)
        .doc("A mesh drawn instead of the MeshFilter's, when set.");
}

} // namespace peel
