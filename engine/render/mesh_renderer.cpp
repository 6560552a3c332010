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
    return {drawnMesh(), transform().localToWorldMatrix(), nullptr};
}

PEEL_REFLECT(MeshFilter, "MeshFilter") {
    type.base<Component>().field("mesh", &MeshFilter::sharedMesh);
}

PEEL_REFLECT(MeshRenderer, "MeshRenderer") {
    type.base<Renderer>().field("mesh", &MeshRenderer::mesh);
}

} // namespace peel
