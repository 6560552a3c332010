#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace peel {

class Mesh;

// The vertex streams of camera-facing geometry (ribbons, particles), built
// on the CPU each frame: positions, a tangent that carries the expansion,
// UVs, colours and triangle indices. One shared batch, kept between frames
// (main thread only): the mesh copies it into its own arrays, so neither
// side allocates once both have grown.
struct BillboardBatch {
    std::vector<Vec3> positions;
    std::vector<Vec4> tangents;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;

    // The shared batch, emptied.
    static BillboardBatch& begin(size_t vertexCapacity);
    // Hands the streams to the mesh (one triangle sub-mesh) and refits its bounds.
    void applyTo(Mesh& mesh) const;
};

} // namespace peel
