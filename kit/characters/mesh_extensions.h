#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/render/mesh.h"

namespace peel {

class GameObject;
class SkinnedMeshRenderer;
class ThreadPool;

// Copies of meshes and skinned renderers, and two ways to split a mesh in two
// by a selection of its vertices:
//  - SimpleSplit keeps every vertex in both meshes and moves the triangles
//    whose three corners are selected; triangles that straddle the
//    selection stay. Its triangle scans run on the thread pool.
//  - SeparateVerts divides the vertex arrays too, renumbering both sides,
//    and drops the straddling triangles. It runs on the calling thread.
struct MeshExtensions {
    // SeparateVerts' working record of one vertex: where it ends up.
    struct Vertex {
        int IDX = 0;     // index in the mesh it ends up in
        int GroupID = 0; // 0 stays, 1 moves to the new mesh
    };
    // SeparateVerts' working record of one triangle (vertex indices of the given mesh).
    struct Triangle {
        int first = 0, second = 0, third = 0;
        int SubMeshIndex = 0;
    };

    // A new mesh with all of the given mesh's data.
    static std::shared_ptr<Mesh> Copy(const Mesh& mesh);
    // A new renderer on a new object (named after the original's) under
    // `Destination`, at the world origin, sharing mesh, materials and bones.
    static SkinnedMeshRenderer& Copy(SkinnedMeshRenderer& skinnedMesh, GameObject& Destination);

    // Memory a caller may keep from one split to the next, so that a split
    // works in memory it has already touched instead of asking the system
    // for fresh pages: the splits' scratch space, and `spare`, a mesh the
    // caller no longer needs (a former result, say) whose storage the next
    // split's result takes over; its contents are discarded. The members
    // are the splits' own. While a SimpleSplit is under way it holds the
    // scratch space; another split meanwhile simply works without it. A
    // split given none uses a set kept for its thread (without a spare), so
    // that thread keeps the scratch space of the largest split it has made.
    struct SplitBuffers {
        std::shared_ptr<Mesh> spare;
        std::vector<uint8_t> mask, used;
        std::vector<uint32_t> list, runs;
        std::vector<Vertex> vertices;
    };

    // Resolves (on the main thread) to the mesh of the fully selected
    // triangles; `mesh` keeps the rest. The scans read a copy of `mask` taken
    // here, so the caller's array may change or go away meanwhile. Without a
    // pool the scans run at once and the task is done on return. Indices
    // must fit 16 bits; a mesh that needs more fails the task with a message.
    static Task<std::shared_ptr<Mesh>> SimpleSplit(std::shared_ptr<Mesh> mesh, const std::vector<bool>& mask,
                                                   ThreadPool* pool,
                                                   std::shared_ptr<SplitBuffers> buffers = nullptr);

    // The new mesh holds the listed vertices and the triangles made only of
    // them; `mesh` is rebuilt from the rest (a triangle naming a vertex
    // past the arrays is in neither). Both recalculate their tangents (see
    // Mesh::tangents). Out-of-range or repeated indices are refused with a
    // message naming them (nothing changes).
    static std::shared_ptr<Mesh> SeparateVerts(Mesh& mesh, const std::vector<int>& indices,
                                               SplitBuffers* buffers = nullptr);
};

} // namespace peel
