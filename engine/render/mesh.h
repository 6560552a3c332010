#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/shared_array.h"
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
    uint32_t maxIndex = 0; // the largest of `indices`, base vertex not applied
};

// The part of a mesh one change touched.
enum class MeshStream : uint8_t {
    Positions,
    Normals,
    UV,
    Tangents,
    Colors,
    BoneWeights,
    Indices,
    Placement,
    Layout
};
struct MeshChange {
    uint64_t version = 0; // the mesh's version once the change was made
    MeshStream stream = MeshStream::Layout;
    int subMesh = 0;  // for Indices
    size_t first = 0; // the elements written (indices for Indices)
    size_t count = 0;
};

// The latest few changes of a mesh. A copy of a mesh starts a history of its
// own: what it inherited belongs to another resource.
class MeshChangeLog {
public:
    static constexpr size_t Capacity = 16;
    MeshChangeLog() = default;
    MeshChangeLog(const MeshChangeLog&) {}
    MeshChangeLog& operator=(const MeshChangeLog&) {
        size_ = 0;
        return *this;
    }
    void record(const MeshChange& c);
    // The changes made after `version` (up to `current`), oldest first; false
    // when the log no longer reaches back that far.
    bool since(uint64_t version, uint64_t current, std::vector<MeshChange>& out) const;

private:
    MeshChange entries_[Capacity];
    size_t next_ = 0, size_ = 0;
};

// Vertex data and index lists. Everything may change every frame: the
// renderer uploads a mesh again when its version changed since the last draw,
// and only the parts that changed when it can tell which (changesSince).
// Built-in shapes load through the asset path "meshes/<name>" (see
// procedural_mesh.h).
class Mesh : public Asset, public GpuResource {
public:
    Mesh() = default;
    // A duplicate of all data (a new resource on the device). The vertex
    // arrays are shared with the original until either writes to one.
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;

    int vertexCount() const { return int(vertices_.size()); }

    const std::vector<Vec3>& vertices() const { return vertices_.get(); }
    const std::vector<Vec3>& normals() const { return normals_.get(); }
    const std::vector<Vec2>& uv() const { return uv_.get(); }
    // Recalculated tangents are worked out when first read (or before the
    // data they come from changes), so they are those of the mesh as it
    // was at the call.
    const std::vector<Vec4>& tangents() const {
        if (tangentsPending_) computeTangents();
        return tangents_.get();
    }
    const std::vector<Color>& colors() const { return colors_.get(); }
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_.get(); }
    const std::vector<Mat4>& bindposes() const { return bindposes_.get(); }

    // Setting positions first and indices second keeps every index valid.
    void setVertices(std::span<const Vec3> v);
    void setVertices(std::vector<Vec3>&& v);
    void setNormals(std::span<const Vec3> n);
    void setNormals(std::vector<Vec3>&& n);
    void setUV(std::span<const Vec2> uv);
    void setUV(std::vector<Vec2>&& uv);
    void setTangents(std::span<const Vec4> t);
    void setTangents(std::vector<Vec4>&& t);
    void setColors(std::span<const Color> c);
    void setBoneWeights(std::span<const BoneWeight> w);
    void setBoneWeights(std::vector<BoneWeight>&& w);
    void setBindposes(std::span<const Mat4> b);
    // Write from element `first` on, growing the list where they run past its end.
    void setVertices(size_t first, std::span<const Vec3> v);
    void setNormals(size_t first, std::span<const Vec3> n);
    void setColors(size_t first, std::span<const Color> c);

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
    // Takes over a triangle list (base vertex 0) whose bounds (and, when
    // given, largest index) the caller already knows; the mesh's own bounds
    // stay as they are.
    void setTriangles(std::vector<uint32_t>&& indices, int subMesh, const Bounds& subMeshBounds,
                      std::optional<uint32_t> maxIndex = std::nullopt);
    // Hands one sub-mesh's index list over (the sub-mesh is left with none),
    // for a caller that rebuilds it in place and sets it back with the
    // overload above, or keeps its storage for other use.
    std::vector<uint32_t> takeTriangles(int subMesh);
    void setIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh);
    // Adds indices (relative to the sub-mesh's base vertex) to the end of one
    // triangle list; its bounds take in the vertices they name.
    void appendTriangles(std::span<const uint32_t> indices, int subMesh = 0);

    // Bounds of the vertices an index list uses (base vertex added; indices
    // past the vertex arrays are passed over); empty bounds for none.
    static Bounds boundsOf(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                           int baseVertex);

    // A duplicate of everything but the index lists: every sub-mesh keeps
    // its topology, base vertex and bounds with no indices.
    Mesh copyWithoutIndices() const;

    // 16-bit index buffers hold at most 65 536 vertices; 32-bit is chosen for
    // larger meshes. Setting UInt16 on a mesh that needs more is refused.
    IndexFormat indexFormat() const { return indexFormat_; }
    bool setIndexFormat(IndexFormat f);
    // The format the device uses: 32-bit once an index needs it.
    IndexFormat effectiveIndexFormat() const;

    // In the mesh's own frame (that of its vertices).
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }

    // Where the mesh's own frame sits in the space of the object that shows
    // it: identity for nearly every mesh. A mesh whose vertices all move
    // together moves this one matrix instead. Renderers and colliders apply it.
    const Mat4& placement() const { return placement_; }
    void setPlacement(const Mat4& m);
    // The vertices in the object's space (placement applied).
    std::vector<Vec3> placedVertices() const;

    // The changes made since the mesh had `version`, oldest first; false when
    // they cannot be told any more (then everything counts as changed).
    bool changesSince(uint64_t version, std::vector<MeshChange>& out) const {
        return changes_.since(version, this->version(), out);
    }

    // Area-weighted vertex normals from the triangles.
    void recalculateNormals();
    void recalculateBounds();
    // Tangents from positions, normals, UVs and triangles (w holds the
    // handedness), as the mesh is now; see tangents().
    void recalculateTangents();
    void clear();
    // The vertex arrays and sub-meshes handed over in the same way; the mesh
    // is left as clear() leaves it. Recalculated tangents not yet worked out
    // are not worked out for this: they come empty.
    struct Arrays {
        std::vector<Vec3> vertices, normals;
        std::vector<Vec2> uv;
        std::vector<Vec4> tangents;
        std::vector<BoneWeight> boneWeights;
        std::vector<SubMesh> subMeshes;
    };
    Arrays takeArrays();

protected:
    void releaseContents() override { clear(); }

public:
    // Hint that the data changes every frame: the device uses streaming buffers.
    bool dynamic = false;

private:
    void changed(MeshStream stream, size_t first, size_t count, int subMesh = 0) {
        touch();
        changes_.record({version(), stream, subMesh, first, count});
    }
    void changed() { changed(MeshStream::Layout, 0, 0); }
    SubMesh& subMeshForWriting(int index, bool& grew);
    void indicesChanged(int index, bool grew);
    // Called before positions, normals, UVs or triangles change: tangents
    // still owed are worked out from the data they were asked for.
    void settleTangents() {
        if (tangentsPending_) computeTangents();
    }
    void computeTangents() const;
    SharedArray<Vec3> vertices_;
    SharedArray<Vec3> normals_;
    SharedArray<Vec2> uv_;
    mutable SharedArray<Vec4> tangents_;
    mutable bool tangentsPending_ = false;
    SharedArray<Color> colors_;
    SharedArray<BoneWeight> boneWeights_;
    SharedArray<Mat4> bindposes_;
    std::vector<SubMesh> subMeshes_;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    Mat4 placement_{1};
    MeshChangeLog changes_;
};

} // namespace peel
