/*
 * Collects vertex streams in one static batch and copies them to a mesh. A new begin discards the
 * previous contents, so applyTo must come before it.
 */
#include "engine/render/billboard_batch.h"

#include "engine/render/mesh.h"

namespace peel {

BillboardBatch& BillboardBatch::begin(size_t vertexCapacity) {
    static BillboardBatch batch;
    // Clearing keeps each vector's capacity for the next fill.
    batch.positions.clear();
    batch.tangents.clear();
    batch.uv.clear();
    batch.colors.clear();
    batch.indices.clear();
    batch.positions.reserve(vertexCapacity);
    return batch;
}

void BillboardBatch::applyTo(Mesh& mesh) const {
    mesh.setVertices(std::span<const Vec3>(positions));
    mesh.setTangents(tangents);
    mesh.setUV(uv);
    mesh.setColors(colors);
    mesh.setIndices(indices, MeshTopology::Triangles, 0);
    mesh.recalculateBounds();
}

} // namespace peel
