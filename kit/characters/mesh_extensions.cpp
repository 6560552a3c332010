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
    void take(const Vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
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
    const size_t n = s.mask.size(), vertexCount = positions.size();
    const uint8_t* m = s.mask.data();
    auto selected = [&](uint32_t i) { return i < n && m[i]; };
    const size_t triangles = list.size() / 3;
    s.flags.resize(triangles);
    s.used.assign(vertexCount, 0); // which side's triangles use each vertex: bit 0 kept, bit 1 moved
    uint8_t* f = s.flags.data();
    uint8_t* u = s.used.data();
    uint32_t* idx = list.data();
    uint32_t highest = 0, keptMax = 0, movedMax = 0;
    size_t movedTriangles = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = idx[3 * t] + base, b = idx[3 * t + 1] + base, c = idx[3 * t + 2] + base;
        const uint32_t top = std::max(a, std::max(b, c));
        highest = std::max(highest, top);
        const bool move = selected(a) && selected(b) && selected(c);
        f[t] = move;
        movedTriangles += move;
        (move ? movedMax : keptMax) = std::max(move ? movedMax : keptMax, top);
        const uint8_t side = move ? 2 : 1;
        if (a < vertexCount) u[a] |= side;
        if (b < vertexCount) u[b] |= side;
        if (c < vertexCount) u[c] |= side;
    }
    if (highest > 0xffffu)
        throw std::runtime_error(cat("SimpleSplit: mesh \"", meshName, "\" sub-mesh ", subMesh,
                                     " uses vertex index ", highest, ", beyond 16-bit indices"));
    r.kept = std::move(keptStorage);
    r.kept.clear();
    r.kept.reserve(3 * (triangles - movedTriangles));
    size_t write = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = idx[3 * t] + base, b = idx[3 * t + 1] + base, c = idx[3 * t + 2] + base;
        if (f[t]) {
            idx[write++] = a, idx[write++] = b, idx[write++] = c;
        } else {
            r.kept.push_back(a);
            r.kept.push_back(b);
            r.kept.push_back(c);
        }
    }
    list.resize(write);
    r.moved = std::move(list);
    Extent kept, moved;
    for (size_t i = 0; i < vertexCount; ++i) {
        if (!u[i]) continue;
        if (u[i] & 1) kept.take(positions[i]);
        if (u[i] & 2) moved.take(positions[i]);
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
    m.resize(mask.size());
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = mask[i];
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
    // filled with zeros rather than read past their end.
    Mesh::Arrays kept = mesh.takeArrays(), moved = separated->takeArrays();
    if (kept.uv.size() < size_t(count)) kept.uv.resize(size_t(count));
    if (kept.normals.size() < size_t(count)) kept.normals.resize(size_t(count));
    if (kept.boneWeights.size() < size_t(count)) kept.boneWeights.resize(size_t(count));
    moved.vertices.clear();
    moved.uv.clear();
    moved.normals.clear();
    moved.boneWeights.clear();
    moved.vertices.reserve(movedCount);
    moved.uv.reserve(movedCount);
    moved.normals.reserve(movedCount);
    moved.boneWeights.reserve(movedCount);
    Extent keptExtent, movedExtent;
    {
        Vec3* kp = kept.vertices.data();
        Vec2* kuv = kept.uv.data();
        Vec3* kn = kept.normals.data();
        BoneWeight* kw = kept.boneWeights.data();
        size_t k = 0;
        for (size_t i = 0; i < size_t(count); ++i) {
            Vertex& v = vertices[i];
            const Vec3 p = kp[i];
            if (v.GroupID != 0) {
                v.IDX = int(moved.vertices.size());
                movedExtent.take(p);
                moved.vertices.push_back(p);
                moved.uv.push_back(kuv[i]);
                moved.normals.push_back(kn[i]);
                moved.boneWeights.push_back(kw[i]);
            } else {
                v.IDX = int(k);
                keptExtent.take(p);
                kp[k] = p;
                kuv[k] = kuv[i];
                kn[k] = kn[i];
                kw[k] = kw[i];
                ++k;
            }
        }
        kept.vertices.resize(keptCount);
        kept.uv.resize(keptCount);
        kept.normals.resize(keptCount);
        kept.boneWeights.resize(keptCount);
    }

    // Tangents are summed over each side's triangles as its own mesh would
    // sum them (the same triangles in the same order), in the same pass that
    // sorts the triangles: the kept side's in the first part of the
    // bitangent sums, the moved side's after it.
    kept.tangents.assign(keptCount, Vec4(0));
    moved.tangents.assign(movedCount, Vec4(0));
    scratch.bitangents.assign(size_t(count), Vec3(0));
    struct SideView {
        const Vec3* positions;
        const Vec2* uv;
        Vec4* tan;
        Vec3* bit;
    };
    const SideView views[2] = {
        {kept.vertices.data(), kept.uv.data(), kept.tangents.data(), scratch.bitangents.data()},
        {moved.vertices.data(), moved.uv.data(), moved.tangents.data(), scratch.bitangents.data() + keptCount}};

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
    const Vertex* remap = vertices.data();
    for (int k = 0; k < subMeshes; ++k) {
        std::vector<uint32_t>& list = kept.subMeshes[size_t(k)].indices;
        const int base = baseVertex[size_t(k)];
        const size_t triangles = list.size() / 3;
        // First which side (if any) each triangle goes to: 0 kept, 1 moved, 2 neither.
        flags.resize(triangles);
        size_t movedTriangles = 0;
        for (size_t t = 0; t < triangles; ++t) {
            const Triangle tri{int(list[3 * t]) + base, int(list[3 * t + 1]) + base, int(list[3 * t + 2]) + base,
                               k};
            const int group = remap[tri.first].GroupID;
            const bool one = remap[tri.second].GroupID == group && remap[tri.third].GroupID == group;
            flags[t] = one ? uint8_t(group != 0) : uint8_t(2);
            movedTriangles += one && group != 0;
        }
        std::vector<uint32_t>& movedList = movedLists[size_t(k)];
        movedList.clear();
        movedList.reserve(3 * movedTriangles);
        used.assign(size_t(count), 0);
        uint8_t* u = used.data();
        uint32_t maxOf[2] = {0, 0};
        size_t write = 0;
        for (size_t t = 0; t < triangles; ++t) {
            const uint8_t side = flags[t];
            if (side > 1) continue;
            const Vertex a = remap[int(list[3 * t]) + base], b = remap[int(list[3 * t + 1]) + base],
                         c = remap[int(list[3 * t + 2]) + base];
            const uint32_t ia = uint32_t(a.IDX), ib = uint32_t(b.IDX), ic = uint32_t(c.IDX);
            if (side == 0) {
                list[write++] = ia, list[write++] = ib, list[write++] = ic;
            } else {
                movedList.push_back(ia);
                movedList.push_back(ib);
                movedList.push_back(ic);
            }
            maxOf[side] = std::max(maxOf[side], std::max(ia, std::max(ib, ic)));
            const size_t offset = side ? keptCount : 0;
            u[offset + ia] = u[offset + ib] = u[offset + ic] = 1;
            // This triangle's share of its corners' tangents.
            const SideView& s = views[side];
            const Vec3 e1 = s.positions[ib] - s.positions[ia], e2 = s.positions[ic] - s.positions[ia];
            const Vec2 d1 = s.uv[ib] - s.uv[ia], d2 = s.uv[ic] - s.uv[ia];
            const float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            const Vec3 tt = (e1 * d2.y - e2 * d1.y) * r;
            const Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t i : {ia, ib, ic}) {
                Vec3 sum = Vec3(s.tan[i]) + tt;
                s.tan[i] = Vec4(sum, 0);
                s.bit[i] += bt;
            }
        }
        list.resize(write);
        Extent keptSide, movedSide;
        for (size_t i = 0; i < keptCount; ++i)
            if (u[i]) keptSide.take(kept.vertices[i]);
        for (size_t i = 0; i < movedCount; ++i)
            if (u[keptCount + i]) movedSide.take(moved.vertices[i]);
        keptBounds[size_t(k)] = list.empty() ? Bounds{} : keptSide.bounds();
        movedBounds[size_t(k)] = movedList.empty() ? Bounds{} : movedSide.bounds();
        keptMax[size_t(k)] = maxOf[0];
        movedMax[size_t(k)] = maxOf[1];
    }

    // Each side's tangents from its sums, as the mesh computes them.
    auto finishTangents = [](std::vector<Vec4>& tan, const Vec3* bit, const std::vector<Vec3>& normals) {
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
            float w = glm::dot(glm::cross(nrm, t), bit[i]) < 0 ? -1.0f : 1.0f;
            tan[i] = Vec4(t, w);
        }
    };
    finishTangents(kept.tangents, views[0].bit, kept.normals);
    finishTangents(moved.tangents, views[1].bit, moved.normals);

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
