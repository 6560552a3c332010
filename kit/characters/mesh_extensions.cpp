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
                                    const std::vector<uint8_t>& mask) {
    Bounds keptBounds, movedBounds;
    splitTriangles(kept, moved, mask, 0, nullptr, keptBounds, movedBounds);
}

uint32_t MeshExtensions::splitTriangles(std::vector<uint32_t>& kept, std::vector<uint32_t>& moved,
                                        const std::vector<uint8_t>& mask, uint32_t baseVertex,
                                        const std::vector<Vec3>* positions, Bounds& keptBounds,
                                        Bounds& movedBounds) {
    // One pass that keeps both lists in order: the same result as removing
    // each selected triangle from the list and looking at its place again.
    const size_t n = mask.size();
    const uint8_t* m = mask.data();
    auto selected = [&](uint32_t i) { return i < n && m[i]; };
    // The moved list is written through a pointer and cut to length after.
    const size_t movedStart = moved.size();
    moved.resize(movedStart + kept.size());
    uint32_t* movedOut = moved.data() + movedStart;
    // Which side's triangles use each vertex: bit 0 kept, bit 1 moved. The
    // bounds are those of the used vertices, found in one pass over them.
    std::vector<uint8_t> used(positions ? positions->size() : 0);
    uint8_t* u = used.data();
    const size_t vertexCount = used.size();
    auto mark = [&](uint32_t i, uint8_t side) {
        if (i < vertexCount) u[i] |= side;
    };
    uint32_t highest = 0;
    size_t write = 0;
    const size_t whole = kept.size() - kept.size() % 3;
    for (size_t p = 0; p < whole; p += 3) {
        uint32_t a = kept[p] + baseVertex, b = kept[p + 1] + baseVertex, c = kept[p + 2] + baseVertex;
        highest = std::max(highest, std::max(a, std::max(b, c)));
        const bool move = selected(a) && selected(b) && selected(c);
        if (move) {
            *movedOut++ = a, *movedOut++ = b, *movedOut++ = c;
        } else {
            kept[write++] = a;
            kept[write++] = b;
            kept[write++] = c;
        }
        const uint8_t side = move ? 2 : 1;
        mark(a, side);
        mark(b, side);
        mark(c, side);
    }
    kept.resize(write);
    moved.resize(size_t(movedOut - moved.data()));
    Vec3 keptLo(1e30f), keptHi(-1e30f), movedLo(1e30f), movedHi(-1e30f);
    for (size_t i = 0; i < vertexCount; ++i) {
        if (!u[i]) continue;
        const Vec3& p = (*positions)[i];
        if (u[i] & 1) {
            keptLo = glm::min(keptLo, p);
            keptHi = glm::max(keptHi, p);
        }
        if (u[i] & 2) {
            movedLo = glm::min(movedLo, p);
            movedHi = glm::max(movedHi, p);
        }
    }
    auto bounds = [](const Vec3& lo, const Vec3& hi) {
        return lo.x > hi.x ? Bounds{} : Bounds::fromMinMax(lo, hi);
    };
    keptBounds = bounds(keptLo, keptHi);
    movedBounds = bounds(movedLo, movedHi);
    return highest;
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
    Bounds keptBounds, movedBounds;
};

// The scan of one sub-mesh's list. The corners' bounds are read from the
// separated mesh: its vertices are those of the given mesh, and nothing else
// sees or changes it until the split completes.
void scan(ScanResult& r, uint32_t baseVertex, const std::vector<uint8_t>& mask, const Mesh& separated,
          const std::string& meshName, int subMesh) {
    uint32_t highest = MeshExtensions::splitTriangles(r.kept, r.moved, mask, baseVertex,
                                                      &separated.vertices(), r.keptBounds, r.movedBounds);
    if (highest > 0xffffu)
        throw std::runtime_error(cat("SimpleSplit: mesh \"", meshName, "\" sub-mesh ", subMesh,
                                     " uses vertex index ", highest, ", beyond 16-bit indices"));
}

void finishScan(SplitJob& job, ScanResult& r) {
    // The vertex arrays did not change, so neither did the meshes' own
    // bounds: the sub-meshes' bounds came with the scan.
    job.separated->setTriangles(std::move(r.moved), job.subMesh, r.movedBounds);
    job.mesh->setTriangles(std::move(r.kept), job.subMesh, r.keptBounds);
}

// Scans the sub-meshes one after another; each scan's continuation starts the next.
void nextSubMesh(const std::shared_ptr<SplitJob>& job) {
    try {
        while (job->subMesh < job->mesh->subMeshCount()) {
            const SubMesh& list = job->mesh->subMesh(job->subMesh);
            ScanResult r;
            r.kept = list.indices;
            const uint32_t base = uint32_t(list.baseVertex);
            if (!job->pool) {
                scan(r, base, *job->mask, *job->separated, job->mesh->name, job->subMesh);
                finishScan(*job, r);
                ++job->subMesh;
                continue;
            }
            // The job (and with it the separated mesh) lives at least until
            // the scan's continuation has run, which holds it; the worker
            // holds no owner, so no mesh is ever destroyed off the main thread.
            Task<ScanResult> scan =
                job->pool->run([r = std::move(r), base, mask = job->mask,
                                separated = static_cast<const Mesh*>(job->separated.get()),
                                name = job->mesh->name, subMesh = job->subMesh]() mutable {
                    peel::scan(r, base, *mask, *separated, name, subMesh);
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
    // The separated mesh gets its lists from the scans.
    job->separated = std::make_shared<Mesh>(mesh->copyWithoutIndices());
    job->mask = std::make_shared<const std::vector<uint8_t>>(mask.begin(), mask.end());
    job->pool = pool;
    nextSubMesh(job);
    return result;
}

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

    // Each side's arrays are written once, in vertex order, with the bounds
    // of its positions.
    struct Side {
        std::vector<Vec3> positions, normals;
        std::vector<Vec2> uv;
        std::vector<BoneWeight> weights;
        std::vector<std::vector<uint32_t>> lists;
        std::vector<Bounds> listBounds;
        Vec3 lo{0}, hi{0};
        void reserve(size_t n) {
            positions.reserve(n);
            normals.reserve(n);
            uv.reserve(n);
            weights.reserve(n);
        }
    } kept, moved;
    const size_t movedCount = indices.size(), keptCount = size_t(count) - movedCount;
    kept.reserve(keptCount);
    moved.reserve(movedCount);
    {
        Vec3 bounds[2][2] = {{Vec3(1e30f), Vec3(-1e30f)}, {Vec3(1e30f), Vec3(-1e30f)}}; // kept, moved: lo, hi
        for (int i = 0; i < count; ++i) {
            Vertex& v = vertices[size_t(i)];
            Side& side = v.GroupID != 0 ? moved : kept;
            v.IDX = int(side.positions.size());
            const Vec3 p = positions[size_t(i)];
            Vec3(&b)[2] = bounds[v.GroupID != 0];
            b[0] = glm::min(b[0], p);
            b[1] = glm::max(b[1], p);
            side.positions.push_back(p);
            side.uv.push_back(at(uv, i));
            side.weights.push_back(at(weights, i));
            side.normals.push_back(at(normals, i));
        }
        kept.lo = bounds[0][0], kept.hi = bounds[0][1];
        moved.lo = bounds[1][0], moved.hi = bounds[1][1];
    }

    // The triangles of every sub-mesh in order (base vertex applied): those
    // with all three corners on one side go to that side's list; the others
    // are dropped.
    kept.lists.resize(size_t(subMeshes));
    moved.lists.resize(size_t(subMeshes));
    kept.listBounds.resize(size_t(subMeshes));
    moved.listBounds.resize(size_t(subMeshes));
    std::vector<uint8_t> used(static_cast<size_t>(count));
    for (int k = 0; k < subMeshes; ++k) {
        const SubMesh& s = mesh.subMesh(k);
        std::vector<uint32_t>& keptList = kept.lists[size_t(k)];
        std::vector<uint32_t>& movedList = moved.lists[size_t(k)];
        // Written through pointers and cut to length after: no growth checks
        // in the loop, so the bounds below stay in registers.
        keptList.resize(s.indices.size());
        movedList.resize(s.indices.size());
        uint32_t* keptOut = keptList.data();
        uint32_t* movedOut = movedList.data();
        // The vertices the sub-mesh's kept triangles use (each belongs to
        // one side): their bounds are found after, in one pass over them.
        std::fill(used.begin(), used.end(), uint8_t(0));
        uint8_t* u = used.data();
        for (size_t p = 0; p + 2 < s.indices.size(); p += 3) {
            const Triangle t{int(s.indices[p]) + s.baseVertex, int(s.indices[p + 1]) + s.baseVertex,
                             int(s.indices[p + 2]) + s.baseVertex, k};
            const Vertex a = vertices[size_t(t.first)], b = vertices[size_t(t.second)],
                         c = vertices[size_t(t.third)];
            const int group = a.GroupID;
            if (b.GroupID != group || c.GroupID != group) continue;
            uint32_t*& out = group != 0 ? movedOut : keptOut;
            *out++ = uint32_t(a.IDX), *out++ = uint32_t(b.IDX), *out++ = uint32_t(c.IDX);
            u[t.first] = u[t.second] = u[t.third] = 1;
        }
        Vec3 keptLo(1e30f), keptHi(-1e30f), movedLo(1e30f), movedHi(-1e30f);
        for (int i = 0; i < count; ++i) {
            if (!u[i]) continue;
            const Vec3& p = positions[size_t(i)];
            if (vertices[size_t(i)].GroupID != 0) {
                movedLo = glm::min(movedLo, p);
                movedHi = glm::max(movedHi, p);
            } else {
                keptLo = glm::min(keptLo, p);
                keptHi = glm::max(keptHi, p);
            }
        }
        keptList.resize(size_t(keptOut - keptList.data()));
        movedList.resize(size_t(movedOut - movedList.data()));
        kept.listBounds[size_t(k)] = keptList.empty() ? Bounds{} : Bounds::fromMinMax(keptLo, keptHi);
        moved.listBounds[size_t(k)] = movedList.empty() ? Bounds{} : Bounds::fromMinMax(movedLo, movedHi);
    }

    const std::vector<Mat4> bindposes = mesh.bindposes();
    auto fill = [&](Mesh& m, Side& side) {
        const bool empty = side.positions.empty();
        m.setVertices(std::move(side.positions));
        m.setUV(std::move(side.uv));
        m.setBindposes(bindposes);
        m.setBoneWeights(std::move(side.weights));
        m.setNormals(std::move(side.normals));
        m.setSubMeshCount(subMeshes);
        for (int k = 0; k < subMeshes; ++k)
            m.setTriangles(std::move(side.lists[size_t(k)]), k, side.listBounds[size_t(k)]);
        // Each sub-mesh's bounds came with its triangles; the mesh's own
        // bounds are those of its vertices.
        m.setBounds(empty ? Bounds{} : Bounds::fromMinMax(side.lo, side.hi));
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
