#include "kit/characters/mesh_extensions.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/services/thread_pool.h"

namespace peel {

std::shared_ptr<Mesh> MeshExtensions::Copy(const Mesh& mesh) {
    return std::make_shared<Mesh>(mesh);
}

SkinnedMeshRenderer& MeshExtensions::Copy(SkinnedMeshRenderer& skinnedMesh, GameObject& Destination) {
    GameObject& go = Destination.scene().createObject(skinnedMesh.gameObject().name());
    go.transform().setParent(&Destination.transform(), true);
    auto& copy = go.addComponent<SkinnedMeshRenderer>();
    copy.setSharedMaterial(skinnedMesh.sharedMaterial());
    copy.setSharedMaterials(skinnedMesh.sharedMaterials);
    copy.sharedMesh = skinnedMesh.sharedMesh;
    copy.bones = skinnedMesh.bones;
    copy.rootBone = skinnedMesh.rootBone;
    return copy;
}

void MeshExtensions::splitTriangles(std::vector<uint32_t>& kept, std::vector<uint32_t>& moved,
                                    const std::vector<bool>& mask) {
    std::vector<uint8_t> bytes(mask.begin(), mask.end());
    splitTriangles(kept, moved, bytes);
}

void MeshExtensions::splitTriangles(std::vector<uint32_t>& kept, std::vector<uint32_t>& moved,
                                    const std::vector<uint8_t>& mask) {
    // One pass that keeps both lists in order: the same result as removing
    // each selected triangle from the list and looking at its place again.
    const size_t n = mask.size();
    const uint8_t* m = mask.data();
    auto selected = [&](uint32_t i) { return i < n && m[i]; };
    size_t write = 0;
    for (size_t p = 0; p + 2 < kept.size(); p += 3) {
        uint32_t a = kept[p], b = kept[p + 1], c = kept[p + 2];
        if (selected(a) && selected(b) && selected(c)) {
            moved.push_back(a);
            moved.push_back(b);
            moved.push_back(c);
        } else {
            kept[write++] = a;
            kept[write++] = b;
            kept[write++] = c;
        }
    }
    kept.resize(write);
}

namespace {

struct SplitJob {
    std::shared_ptr<Mesh> mesh, separated;
    std::shared_ptr<const std::vector<uint8_t>> mask; // one byte a vertex: quicker to read than bits
    ThreadPool* pool = nullptr;
    Promise<std::shared_ptr<Mesh>> promise;
    int subMesh = 0;
};
struct ScanResult {
    std::vector<uint32_t> kept, moved;
};

ScanResult keptList(const Mesh& mesh, int subMesh) {
    ScanResult r;
    const SubMesh& s = mesh.subMesh(subMesh);
    r.kept.resize(s.indices.size());
    const uint32_t base = uint32_t(s.baseVertex);
    uint32_t highest = 0;
    for (size_t p = 0; p < s.indices.size(); ++p) {
        uint32_t i = s.indices[p] + base;
        highest = std::max(highest, i);
        r.kept[p] = i;
    }
    if (highest > 0xffffu)
        throw std::runtime_error(cat("SimpleSplit: mesh \"", mesh.name, "\" sub-mesh ", subMesh,
                                     " uses vertex index ", highest, ", beyond 16-bit indices"));
    r.moved.reserve(r.kept.size());
    return r;
}

void setList(Mesh& mesh, int subMesh, const std::vector<uint32_t>& list) {
    // The vertex arrays did not change, so neither did the mesh's bounds:
    // only the sub-mesh's own bounds are computed again.
    mesh.setTriangles(std::span<const uint32_t>(list), subMesh, false, 0);
}

void finishScan(SplitJob& job, ScanResult& r) {
    setList(*job.separated, job.subMesh, r.moved);
    setList(*job.mesh, job.subMesh, r.kept);
}

// Scans the sub-meshes one after another; each scan's continuation starts the next.
void nextSubMesh(const std::shared_ptr<SplitJob>& job) {
    try {
        while (job->subMesh < job->mesh->subMeshCount()) {
            ScanResult r = keptList(*job->mesh, job->subMesh);
            if (!job->pool) {
                MeshExtensions::splitTriangles(r.kept, r.moved, *job->mask);
                finishScan(*job, r);
                ++job->subMesh;
                continue;
            }
            Task<ScanResult> scan = job->pool->run([r = std::move(r), mask = job->mask]() mutable {
                MeshExtensions::splitTriangles(r.kept, r.moved, *mask);
                return std::move(r);
            });
            scan.onFinished([job, scan] {
                try {
                    if (scan.abandoned()) throw TaskAbandoned();
                    finishScan(*job, scan.get()); // rethrows the scan's failure
                } catch (...) {
                    job->promise.fail(std::current_exception());
                    return;
                }
                ++job->subMesh;
                nextSubMesh(job);
            });
            return;
        }
        job->promise.complete(job->separated);
    } catch (...) {
        job->promise.fail(std::current_exception());
    }
}

} // namespace

Task<std::shared_ptr<Mesh>> MeshExtensions::SimpleSplit(std::shared_ptr<Mesh> mesh,
                                                        const std::vector<bool>& mask, ThreadPool* pool) {
    auto job = std::make_shared<SplitJob>();
    Task<std::shared_ptr<Mesh>> result = job->promise.task();
    if (!mesh) {
        job->promise.fail(std::make_exception_ptr(std::invalid_argument("SimpleSplit: no mesh given")));
        return result;
    }
    job->mesh = mesh;
    job->separated = Copy(*mesh);
    job->mask = std::make_shared<const std::vector<uint8_t>>(mask.begin(), mask.end());
    job->pool = pool;
    nextSubMesh(job);
    return result;
}

namespace {
Bounds positionBounds(const std::vector<Vec3>& v) {
    if (v.empty()) return {};
    Vec3 lo(v.front()), hi(v.front());
    for (const Vec3& p : v) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::fromMinMax(lo, hi);
}
} // namespace

std::shared_ptr<Mesh> MeshExtensions::SeparateVerts(Mesh& mesh, const std::vector<int>& indices) {
    const int count = mesh.vertexCount();
    const std::vector<Vec3>& positions = mesh.vertices();
    const std::vector<Vec2>& uv = mesh.uv();
    const std::vector<BoneWeight>& weights = mesh.boneWeights();
    const std::vector<Vec3>& normals = mesh.normals();
    const int subMeshes = mesh.subMeshCount();

    std::vector<Vertex> vertices(static_cast<size_t>(count));
    for (int i : indices) {
        if (i < 0 || i >= count || vertices[size_t(i)].GroupID != 0) {
            logError(
                cat("SeparateVerts: mesh \"", mesh.name, "\": vertex index ", i,
                    i < 0 || i >= count ? cat(" is outside 0..", count - 1) : std::string(" is listed twice"),
                    "; the mesh is left as it was"));
            return nullptr;
        }
        vertices[size_t(i)].GroupID = 1;
    }
    // Attributes a mesh lacks are filled with zeros rather than read past their end.
    auto at = [](const auto& list, int i) {
        using T = typename std::decay_t<decltype(list)>::value_type;
        return size_t(i) < list.size() ? list[size_t(i)] : T{};
    };

    std::vector<Triangle> triangles;
    {
        size_t total = 0;
        for (int k = 0; k < subMeshes; ++k)
            total += mesh.subMesh(k).indices.size();
        triangles.reserve(total / 3);
        for (int k = 0; k < subMeshes; ++k) {
            const SubMesh& s = mesh.subMesh(k);
            for (size_t p = 0; p + 2 < s.indices.size(); p += 3)
                triangles.push_back({int(s.indices[p]) + s.baseVertex, int(s.indices[p + 1]) + s.baseVertex,
                                     int(s.indices[p + 2]) + s.baseVertex, k});
        }
    }

    const size_t movedCount = indices.size(), keptCount = size_t(count) - movedCount;
    struct Side {
        std::vector<Vec3> positions, normals;
        std::vector<Vec2> uv;
        std::vector<BoneWeight> weights;
        std::vector<std::vector<uint32_t>> lists;
        void reserve(size_t n, int subMeshes) {
            positions.resize(n);
            normals.resize(n);
            uv.resize(n);
            weights.resize(n);
            lists.resize(size_t(subMeshes));
        }
    } kept, moved;
    kept.reserve(keptCount, subMeshes);
    moved.reserve(movedCount, subMeshes);
    int keptNext = 0, movedNext = 0;
    for (int i = 0; i < count; ++i) {
        Vertex& v = vertices[size_t(i)];
        Side& side = v.GroupID != 0 ? moved : kept;
        v.IDX = v.GroupID != 0 ? movedNext++ : keptNext++;
        size_t o = size_t(v.IDX);
        side.positions[o] = positions[size_t(i)];
        side.uv[o] = at(uv, i);
        side.weights[o] = at(weights, i);
        side.normals[o] = at(normals, i);
    }
    for (const Triangle& t : triangles) {
        const Vertex &a = vertices[size_t(t.first)], &b = vertices[size_t(t.second)],
                     &c = vertices[size_t(t.third)];
        int group = a.GroupID;
        if (b.GroupID != group || c.GroupID != group) continue;
        auto& list = (group != 0 ? moved : kept).lists[size_t(t.SubMeshIndex)];
        list.push_back(uint32_t(a.IDX));
        list.push_back(uint32_t(b.IDX));
        list.push_back(uint32_t(c.IDX));
    }

    std::vector<Mat4> bindposes = mesh.bindposes();
    auto fill = [&](Mesh& m, Side& side) {
        m.setVertices(std::move(side.positions));
        m.setUV(side.uv);
        m.setBindposes(bindposes);
        m.setBoneWeights(side.weights);
        m.setNormals(side.normals);
        m.setSubMeshCount(subMeshes);
        for (int k = 0; k < subMeshes; ++k)
            m.setTriangles(std::span<const uint32_t>(side.lists[size_t(k)]), k, false);
        // Each sub-mesh's bounds came with its triangles; the mesh's own
        // bounds are those of its vertices.
        m.setBounds(positionBounds(m.vertices()));
        m.recalculateTangents();
    };
    auto separated = std::make_shared<Mesh>();
    separated->name = mesh.name;
    mesh.clear();
    fill(mesh, kept);
    fill(*separated, moved);
    return separated;
}

} // namespace peel
