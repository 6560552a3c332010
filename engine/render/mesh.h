#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/bounds.h"
#include "engine/render/gpu_resource.h"

namespace peel {

// Skinning of one vertex: up to four bones and their weights.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    bool operator==(const BoneWeight&) const = default;
};

enum class IndexFormat { UInt16, UInt32 };
enum class MeshTopology { Triangles, Lines };

// One index list of a mesh, drawn with its own material slot.
struct SubMesh {
    std::vector<uint32_t> indices;
    int baseVertex = 0;
    MeshTopology topology = MeshTopology::Triangles;
    Bounds bounds;
};

// Vertex data and index lists. Everything may change every frame: the
// renderer uploads a mesh again when its version changed since the last draw.
// Built-in shapes load through the asset path "meshes/<name>" (see
// procedural_mesh.h).
class Mesh : public Asset, public GpuResource {
public:
    Mesh() = default;
    // A duplicate of all data (a new resource on the device).
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;

    int vertexCount() const { return int(vertices_.size()); }

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    const std::vector<Mat4>& bindposes() const { return bindposes_; }

    // Setting positions first and indices second keeps every index valid.
    void setVertices(std::span<const Vec3> v);
    void setVertices(std::vector<Vec3>&& v);
    void setNormals(std::span<const Vec3> n);
    void setUV(std::span<const Vec2> uv);
    void setTangents(std::span<const Vec4> t);
    void setColors(std::span<const Color> c);
    void setBoneWeights(std::span<const BoneWeight> w);
    void setBindposes(std::span<const Mat4> b);

    int subMeshCount() const { return int(subMeshes_.size()); }
    // Growing adds empty sub-meshes; shrinking drops the last ones.
    void setSubMeshCount(int count);
    const SubMesh& subMesh(int index) const { return subMeshes_.at(size_t(index)); }
    // All triangle indices of every sub-mesh, base vertex applied.
    std::vector<uint32_t> triangles() const;
    // The indices of one sub-mesh with its base vertex applied.
    std::vector<uint32_t> getTriangles(int subMesh) const;
    // One list for the whole mesh (a single sub-mesh).
    void setTriangles(std::span<const int> indices);
    void setTriangles(std::span<const int> indices, int subMesh, bool calculateBounds = true,
                      int baseVertex = 0);
    void setTriangles(std::span<const uint32_t> indices, int subMesh = 0, bool calculateBounds = true,
                      int baseVertex = 0);
    void setTriangles(std::span<const uint16_t> indices, int subMesh, bool calculateBounds = true,
                      int baseVertex = 0);
    void setIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh);

    // 16-bit index buffers hold at most 65 536 vertices; 32-bit is chosen for
    // larger meshes. Setting UInt16 on a mesh that needs more is refused.
    IndexFormat indexFormat() const { return indexFormat_; }
    bool setIndexFormat(IndexFormat f);
    // The format the device uses: 32-bit once an index needs it.
    IndexFormat effectiveIndexFormat() const;

    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }

    // Area-weighted vertex normals from the triangles.
    void recalculateNormals();
    void recalculateBounds();
    // Tangents from positions, normals and UVs (w holds the handedness).
    void recalculateTangents();
    void clear();

protected:
    void releaseContents() override { clear(); }

public:

    // Hint that the data changes every frame: the device uses streaming buffers.
    bool dynamic = false;

private:
    void changed() { touch(); }
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Mat4> bindposes_;
    std::vector<SubMesh> subMeshes_;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
};

} // namespace peel
