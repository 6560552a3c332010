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

namespace {

using SplitBuffers = MeshExtensions::SplitBuffers;

// The spare mesh the caller handed over (when nobody else holds it), or null.
std::shared_ptr<Mesh> takeSpare(SplitBuffers* buffers) {
    std::shared_ptr<Mesh> m = buffers ? std::move(buffers->spare) : nullptr;
    return m && m.use_count() == 1 ? m : nullptr;
}

// What one SimpleSplit works in: taken from the caller's SplitBuffers (when
// given) for the split's duration, and handed back after.
struct Scratch {
    std::vector<uint8_t> mask, flags, used;
    std::vector<uint32_t> list; // storage for the next kept list
    void takeFrom(SplitBuffers& b) {
        mask = std::move(b.mask);
        flags = std::move(b.flags);
        used = std::move(b.used);
        list = std::move(b.list);
    }
    void giveBack(SplitBuffers& b) {
        b.mask = std::move(mask);
        b.flags = std::move(flags);
        b.used = std::move(used);
        b.list = std::move(list);
    }
};

struct ScanResult {
    std::vector<uint32_t> kept, moved;
    Bounds keptBounds, movedBounds;
    uint32_t keptMax = 0, movedMax = 0;
};

// The lower and upper corners of a side's bounds, empty ones for none.
struct Extent {
    Vec3 lo{1e30f}, hi{-1e30f};
    void take(const Vec3& p) { take(p, p); }
    void take(const Vec3& low, const Vec3& high) {
        lo = glm::min(lo, low);
        hi = glm::max(hi, high);
    }
    Bounds bounds() const { return lo.x > hi.x ? Bounds{} : Bounds::fromMinMax(lo, hi); }
};

// The scan of one sub-mesh: `list` is a copy of its indices (`base` not yet
// added) that the scan owns. The triangles whose three corners are selected
// end up in r.moved (the list itself, compacted in place), the others in
// r.kept (written into `keptStorage`), both in their old order. It counts
// first and then fills, so the kept list is written once at its final size.
// The bounds of each side are those of the vertices its triangles use.
void scan(ScanResult& r, std::vector<uint32_t>&& list, std::vector<uint32_t>&& keptStorage, uint32_t base,
          Scratch& s, const std::vector<Vec3>& positions, const std::string& meshName, int subMesh) {
    // The mask and the marks below end in one spare entry that indices past
    // their end are sent to, so that no test needs a branch.
    const uint32_t n = uint32_t(s.mask.size() - 1), vertexCount = uint32_t(positions.size());
    const uint8_t* m = s.mask.data();
    const size_t triangles = list.size() / 3;
    s.flags.resize(triangles);
    s.used.assign(size_t(vertexCount) + 1, 0); // which side's triangles use each vertex: bit 0 kept, bit 1 moved
    uint8_t* f = s.flags.data();
    uint8_t* u = s.used.data();
    uint32_t* idx = list.data();
    uint32_t highest = 0, keptMax = 0, movedMax = 0;
    size_t movedTriangles = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = idx[3 * t] + base, b = idx[3 * t + 1] + base, c = idx[3 * t + 2] + base;
        const uint32_t top = std::max(a, std::max(b, c));
        highest = std::max(highest, top);
        const uint8_t move = m[std::min(a, n)] & m[std::min(b, n)] & m[std::min(c, n)];
        f[t] = move;
        movedTriangles += move;
        keptMax = std::max(keptMax, move ? 0u : top);
        movedMax = std::max(movedMax, move ? top : 0u);
        const uint8_t side = uint8_t(1 + move);
        u[std::min(a, vertexCount)] |= side;
        u[std::min(b, vertexCount)] |= side;
        u[std::min(c, vertexCount)] |= side;
    }
    if (highest > 0xffffu)
        throw std::runtime_error(cat("SimpleSplit: mesh \"", meshName, "\" sub-mesh ", subMesh,
                                     " uses vertex index ", highest, ", beyond 16-bit indices"));
    // Then each triangle is written once where it belongs: the moved ones
    // towards the front of the list itself, the kept ones into their own.
    r.kept = std::move(keptStorage);
    r.kept.resize(3 * (triangles - movedTriangles));
    uint32_t* keptOut = r.kept.data();
    uint32_t* movedOut = idx;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = idx[3 * t] + base, b = idx[3 * t + 1] + base, c = idx[3 * t + 2] + base;
        const size_t move = f[t];
        uint32_t* out = move ? movedOut : keptOut;
        out[0] = a, out[1] = b, out[2] = c;
        movedOut += 3 * move;
        keptOut += 3 * (1 - move);
    }
    list.resize(size_t(movedOut - idx));
    r.moved = std::move(list);
    Extent kept, moved;
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vec3& p = positions[i];
        // Unused vertices leave the extents as they are (the minimum of a
        // value and itself is that value).
        kept.take(u[i] & 1 ? p : kept.lo, u[i] & 1 ? p : kept.hi);
        moved.take(u[i] & 2 ? p : moved.lo, u[i] & 2 ? p : moved.hi);
    }
    r.keptBounds = kept.bounds();
    r.movedBounds = moved.bounds();
    r.keptMax = keptMax;
    r.movedMax = movedMax;
}

struct SplitJob {
    std::shared_ptr<Mesh> mesh, separated;
    std::shared_ptr<SplitBuffers> buffers;
    Scratch scratch; // the mask as one byte a vertex: quicker to read than bits
    ThreadPool* pool = nullptr;
    Promise<std::shared_ptr<Mesh>> promise;
    int subMesh = 0;
    void giveBack() {
        if (buffers) scratch.giveBack(*buffers);
    }
};

void finishScan(SplitJob& job, ScanResult& r) {
    // The vertex arrays did not change, so neither did the meshes' own
    // bounds: the sub-meshes' bounds came with the scan. The given mesh's
    // old list is kept as storage for the next kept list.
    job.separated->setTriangles(std::move(r.moved), job.subMesh, r.movedBounds, r.movedMax);
    std::vector<uint32_t> old = job.mesh->takeTriangles(job.subMesh);
    job.mesh->setTriangles(std::move(r.kept), job.subMesh, r.keptBounds, r.keptMax);
    job.scratch.list = std::move(old);
}

// Scans the sub-meshes one after another; each scan's continuation starts the next.
void nextSubMesh(const std::shared_ptr<SplitJob>& job) {
    try {
        while (job->subMesh < job->mesh->subMeshCount()) {
            // The separated mesh started as a whole copy: its copy of the
            // list is the scan's to work in.
            const uint32_t base = uint32_t(job->mesh->subMesh(job->subMesh).baseVertex);
            std::vector<uint32_t> list = job->separated->takeTriangles(job->subMesh);
            if (!job->pool) {
                ScanResult r;
                scan(r, std::move(list), std::move(job->scratch.list), base, job->scratch,
                     job->separated->vertices(), job->mesh->name, job->subMesh);
                finishScan(*job, r);
                ++job->subMesh;
                continue;
            }
            // The job (and with it the separated mesh and the scratch space)
            // lives at least until the scan's continuation has run, which
            // holds it; the worker holds no owner, so no mesh is ever
            // destroyed off the main thread.
            Task<ScanResult> scan = job->pool->run(
                [list = std::move(list), keptStorage = std::move(job->scratch.list), base,
                 scratch = &job->scratch, positions = &job->separated->vertices(), name = job->mesh->name,
                 subMesh = job->subMesh]() mutable {
                    ScanResult r;
                    peel::scan(r, std::move(list), std::move(keptStorage), base, *scratch, *positions, name,
                               subMesh);
                    return r;
                });
            scan.onFinished([job, scan] {
                try {
                    if (scan.abandoned()) throw TaskAbandoned();
                    finishScan(*job, scan.get()); // rethrows the scan's failure
                } catch (...) {
                    job->giveBack();
                    job->promise.fail(std::current_exception());
                    return;
                }
                ++job->subMesh;
                nextSubMesh(job);
            });
            return;
        }
        job->giveBack();
        job->promise.complete(job->separated);
    } catch (...) {
        job->giveBack();
        job->promise.fail(std::current_exception());
    }
}

// One side's share of tangent sums from its triangles, in their order: each
// triangle adds its texture-space directions to its corners (x, y, z; w
// stays 0), as the mesh's own tangent computation does. Whole 4-wide values
// are added so that the compiler can add them at once.
void sumTangents(const std::vector<Vec3>& positions, const std::vector<Vec2>& uv,
                 const std::vector<uint32_t>& list, Vec4* tan, Vec4* bit) {
    const Vec3* p = positions.data();
    const Vec2* t = uv.data();
    const uint32_t* idx = list.data();
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        const uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
        const Vec3 e1 = p[b] - p[a], e2 = p[c] - p[a];
        const Vec2 d1 = t[b] - t[a], d2 = t[c] - t[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        const Vec4 tt((e1 * d2.y - e2 * d1.y) * r, 0);
        const Vec4 bt((e2 * d1.x - e1 * d2.x) * r, 0);
        for (uint32_t k : {a, b, c}) {
            tan[k] += tt;
            bit[k] += bt;
        }
    }
}

// Sends each element of `kept` (one a vertex) where its vertex ends up: the
// kept ones towards the front of `kept` itself (an element only ever moves
// forward), the moved ones into `moved`.
template <class T>
void divide(std::vector<T>& kept, std::vector<T>& moved, const MeshExtensions::Vertex* remap, size_t movedCount) {
    moved.resize(movedCount);
    T* to[2] = {kept.data(), moved.data()};
    const size_t count = kept.size();
    for (size_t i = 0; i < count; ++i)
        to[remap[i].GroupID][remap[i].IDX] = kept[i];
    kept.resize(count - movedCount);
}

} // namespace

Task<std::shared_ptr<Mesh>> MeshExtensions::SimpleSplit(std::shared_ptr<Mesh> mesh,
                                                        const std::vector<bool>& mask, ThreadPool* pool,
                                                        std::shared_ptr<SplitBuffers> buffers) {
    auto job = std::make_shared<SplitJob>();
    Task<std::shared_ptr<Mesh>> result = job->promise.task();
    if (!mesh) {
        job->promise.fail(std::make_exception_ptr(std::invalid_argument("SimpleSplit: no mesh given")));
        return result;
    }
    job->mesh = mesh;
    job->buffers = std::move(buffers);
    if (job->buffers) job->scratch.takeFrom(*job->buffers);
    // The separated mesh starts as a copy of the whole mesh; the scans give
    // it its lists.
    if ((job->separated = takeSpare(job->buffers.get())))
        *job->separated = *mesh; // into the spare's storage
    else
        job->separated = std::make_shared<Mesh>(*mesh);
    std::vector<uint8_t>& m = job->scratch.mask;
    m.resize(mask.size() + 1);
    for (size_t i = 0; i < mask.size(); ++i)
        m[i] = mask[i];
    m.back() = 0; // for indices past the mask's end: not selected
    job->pool = pool;
    nextSubMesh(job);
    return result;
}

std::shared_ptr<Mesh> MeshExtensions::SeparateVerts(Mesh& mesh, const std::vector<int>& indices,
                                                    SplitBuffers* buffers) {
    SplitBuffers local;
    SplitBuffers& scratch = buffers ? *buffers : local;
    const int count = mesh.vertexCount();
    const int subMeshes = mesh.subMeshCount();

    // The flat table of where each vertex ends up.
    std::vector<Vertex>& vertices = scratch.vertices;
    vertices.assign(size_t(count), Vertex{});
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
    const size_t movedCount = indices.size(), keptCount = size_t(count) - movedCount;

    std::shared_ptr<Mesh> separated = takeSpare(buffers);
    if (separated)
        *separated = Mesh(); // keeps the storage of its arrays
    else
        separated = std::make_shared<Mesh>();
    separated->name = mesh.name;
    const std::vector<Mat4> bindposes = mesh.bindposes();
    std::vector<int> baseVertex(static_cast<size_t>(subMeshes));
    for (int k = 0; k < subMeshes; ++k)
        baseVertex[size_t(k)] = mesh.subMesh(k).baseVertex;

    // The kept side is rebuilt in the given mesh's own arrays: a kept
    // vertex moves only towards the front. The moved side is written into
    // the new mesh's (or the spare's) storage. Attributes a mesh lacks are
    // filled with zeros rather than read past their end, and entries past
    // the last vertex are not carried.
    Mesh::Arrays kept = mesh.takeArrays(), moved = separated->takeArrays();
    kept.uv.resize(size_t(count));
    kept.normals.resize(size_t(count));
    kept.boneWeights.resize(size_t(count));
    {
        int nextKept = 0, nextMoved = 0;
        for (Vertex& v : vertices) {
            const int g = v.GroupID;
            v.IDX = g ? nextMoved : nextKept;
            nextKept += 1 - g;
            nextMoved += g;
        }
    }
    const Vertex* remap = vertices.data();
    divide(kept.vertices, moved.vertices, remap, movedCount);
    divide(kept.uv, moved.uv, remap, movedCount);
    divide(kept.normals, moved.normals, remap, movedCount);
    divide(kept.boneWeights, moved.boneWeights, remap, movedCount);
    Extent keptExtent, movedExtent;
    for (const Vec3& p : kept.vertices)
        keptExtent.take(p);
    for (const Vec3& p : moved.vertices)
        movedExtent.take(p);

    // The triangles of every sub-mesh in order (base vertex applied): those
    // with all three corners on one side go to that side's list (the kept
    // list rebuilt in place in the old one); the others are dropped.
    std::vector<std::vector<uint32_t>> movedLists(static_cast<size_t>(subMeshes));
    for (size_t k = 0; k < moved.subMeshes.size() && k < movedLists.size(); ++k)
        movedLists[k] = std::move(moved.subMeshes[k].indices);
    std::vector<Bounds> keptBounds(static_cast<size_t>(subMeshes)), movedBounds(static_cast<size_t>(subMeshes));
    std::vector<uint32_t> keptMax(static_cast<size_t>(subMeshes)), movedMax(static_cast<size_t>(subMeshes));
    std::vector<uint8_t>& flags = scratch.flags;
    std::vector<uint8_t>& used = scratch.used; // by side index: kept first, moved after
    for (int k = 0; k < subMeshes; ++k) {
        std::vector<uint32_t>& list = kept.subMeshes[size_t(k)].indices;
        const int base = baseVertex[size_t(k)];
        const size_t triangles = list.size() / 3;
        // First which side (if any) each triangle goes to: 0 kept, 1 moved, 2 neither.
        flags.resize(triangles);
        size_t movedTriangles = 0, keptTriangles = 0;
        for (size_t t = 0; t < triangles; ++t) {
            const Triangle tri{int(list[3 * t]) + base, int(list[3 * t + 1]) + base, int(list[3 * t + 2]) + base,
                               k};
            const int group = remap[tri.first].GroupID;
            const bool one = remap[tri.second].GroupID == group && remap[tri.third].GroupID == group;
            flags[t] = one ? uint8_t(group) : uint8_t(2);
            movedTriangles += one && group;
            keptTriangles += one && !group;
        }
        // Then each triangle is written once where it belongs.
        std::vector<uint32_t>& movedList = movedLists[size_t(k)];
        movedList.resize(3 * movedTriangles);
        used.assign(size_t(count), 0);
        uint8_t* u = used.data();
        uint32_t *keptOut = list.data(), *movedOut = movedList.data();
        uint32_t keptTop = 0, movedTop = 0;
        for (size_t t = 0; t < triangles; ++t) {
            const uint8_t side = flags[t];
            if (side > 1) continue;
            const uint32_t ia = uint32_t(remap[int(list[3 * t]) + base].IDX),
                           ib = uint32_t(remap[int(list[3 * t + 1]) + base].IDX),
                           ic = uint32_t(remap[int(list[3 * t + 2]) + base].IDX);
            uint32_t* o = side ? movedOut : keptOut;
            o[0] = ia, o[1] = ib, o[2] = ic;
            movedOut += 3 * side;
            keptOut += 3 * (1 - side);
            const uint32_t top = std::max(ia, std::max(ib, ic));
            keptTop = std::max(keptTop, side ? 0u : top);
            movedTop = std::max(movedTop, side ? top : 0u);
            const size_t offset = side ? keptCount : 0;
            u[offset + ia] = u[offset + ib] = u[offset + ic] = 1;
        }
        list.resize(3 * keptTriangles);
        Extent keptSide, movedSide;
        for (size_t i = 0; i < keptCount; ++i)
            if (u[i]) keptSide.take(kept.vertices[i]);
        for (size_t i = 0; i < movedCount; ++i)
            if (u[keptCount + i]) movedSide.take(moved.vertices[i]);
        keptBounds[size_t(k)] = list.empty() ? Bounds{} : keptSide.bounds();
        movedBounds[size_t(k)] = movedList.empty() ? Bounds{} : movedSide.bounds();
        keptMax[size_t(k)] = keptTop;
        movedMax[size_t(k)] = movedTop;
    }

    // Tangents, summed over each side's own triangles in its own order, as
    // the side's mesh would sum them.
    kept.tangents.assign(keptCount, Vec4(0));
    moved.tangents.assign(movedCount, Vec4(0));
    scratch.bitangents.assign(size_t(count), Vec4(0));
    Vec4* keptBitangents = scratch.bitangents.data();
    Vec4* movedBitangents = keptBitangents + keptCount;
    for (int k = 0; k < subMeshes; ++k) {
        sumTangents(kept.vertices, kept.uv, kept.subMeshes[size_t(k)].indices, kept.tangents.data(), keptBitangents);
        sumTangents(moved.vertices, moved.uv, movedLists[size_t(k)], moved.tangents.data(), movedBitangents);
    }

    // Each side's tangents from its sums, as the mesh computes them.
    auto finishTangents = [](std::vector<Vec4>& tan, const Vec4* bit, const std::vector<Vec3>& normals) {
        for (size_t i = 0; i < tan.size(); ++i) {
            const Vec3 nrm = normals[i];
            const Vec3 sum(tan[i]);
            Vec3 t = sum - nrm * glm::dot(nrm, sum);
            if (glm::dot(t, t) < 1e-12f) {
                // No usable UVs: any direction perpendicular to the normal.
                Vec3 other = std::abs(nrm.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
                t = glm::cross(other, nrm);
            }
            t = glm::normalize(t);
            float w = glm::dot(glm::cross(nrm, t), Vec3(bit[i])) < 0 ? -1.0f : 1.0f;
            tan[i] = Vec4(t, w);
        }
    };
    finishTangents(kept.tangents, keptBitangents, kept.normals);
    finishTangents(moved.tangents, movedBitangents, moved.normals);

    auto fill = [&](Mesh& m, Mesh::Arrays& side, std::vector<std::vector<uint32_t>>& lists,
                    const std::vector<Bounds>& listBounds, const std::vector<uint32_t>& listMax,
                    const Extent& extent) {
        const bool empty = side.vertices.empty();
        m.setVertices(std::move(side.vertices));
        m.setUV(std::move(side.uv));
        m.setBindposes(bindposes);
        m.setBoneWeights(std::move(side.boneWeights));
        m.setNormals(std::move(side.normals));
        m.setSubMeshCount(subMeshes);
        for (int k = 0; k < subMeshes; ++k)
            m.setTriangles(std::move(lists[size_t(k)]), k, listBounds[size_t(k)], listMax[size_t(k)]);
        // Each sub-mesh's bounds came with its triangles; the mesh's own
        // bounds are those of its vertices.
        m.setBounds(empty ? Bounds{} : extent.bounds());
        m.setTangents(std::move(side.tangents));
    };
    std::vector<std::vector<uint32_t>> keptLists(static_cast<size_t>(subMeshes));
    for (int k = 0; k < subMeshes; ++k)
        keptLists[size_t(k)] = std::move(kept.subMeshes[size_t(k)].indices);
    fill(mesh, kept, keptLists, keptBounds, keptMax, keptExtent);
    fill(*separated, moved, movedLists, movedBounds, movedMax, movedExtent);
    return separated;
}

} // namespace peel
