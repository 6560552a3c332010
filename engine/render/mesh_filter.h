#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace peel {

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    const std::shared_ptr<Mesh>& mesh() const { return sharedMesh; }
    void setMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); }
};

} // namespace peel
