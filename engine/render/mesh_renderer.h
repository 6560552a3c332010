#pragma once
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace peel {

// Draws the mesh of the MeshFilter on the same object (or its own `mesh`
// when set, for scene files that give the mesh on the renderer).
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    const Mesh* drawnMesh() const;
    RenderSource source() const override;
};

} // namespace peel
