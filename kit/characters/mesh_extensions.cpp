#include "kit/characters/mesh_extensions.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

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

// The buffers a split uses when its caller keeps none: one set per thread,
// so that splits after the first work in memory already touched.
const std::shared_ptr<SplitBuffers>& threadBuffers() {
    thread_local const std::shared_ptr<SplitBuffers> buffers = std::make_shared<SplitBuffers>();
    return buffers;
}

// The spare mesh the caller handed over (when nobody else holds it), or null.
std::shared_ptr<Mesh> takeSpare(SplitBuffers* buffers) {
    std::shared_ptr<Mesh> m = buffers ? std::move(buffers->spare) : nullptr;
    return m && m.use_count() == 1 ? m : nullptr;
}

// What one SimpleSplit works in: taken from the caller's SplitBuffers (when
// given) for the split's duration, and handed back after.
struct Scratch {
    std::vector<uint8_t> mask, flags, used; // the mask as one byte a vertex: quicker to read than bits
    std::vector<uint32_t> list;             // storage for the next kept list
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
          uint32_t largest, Scratch& s, const std::vector<Vec3>& positions, const std::string& meshName,
          int subMesh) {
    // The mask and the marks below end in one spare entry that indices past
    // their end are sent to, so that no test needs a branch.
    const uint32_t n = uint32_t(s.mask.size() - 1), vertexCount = uint32_t(positions.size());
    const uint8_t* m = s.mask.data();
    const size_t triangles = list.size() / 3;
    s.flags.resize(triangles);
    // The vertices each side's triangles use: kept ones first, moved ones after.
    s.used.assign(2 * (size_t(vertexCount) + 1), 0);
    uint8_t* f = s.flags.data();
    uint8_t* const usedBy[2] = {s.used.data(), s.used.data() + vertexCount + 1};
    const size_t stride = size_t(vertexCount) + 1;
    uint32_t* idx = list.data();
    uint32_t keptMax = 0, movedMax = 0;
    size_t movedTriangles = 0;
    // Which triangles move, the largest index on each side and the vertices
    // each side uses. Where every index is known to lie inside the mask and
    // the vertex arrays, nothing needs clamping.
    auto classify = [&](auto clamped) {
        constexpr bool clamp = decltype(clamped)::value;
        auto inMask = [&](uint32_t i) { return clamp ? std::min(i, n) : i; };
        auto inVertices = [&](uint32_t i) { return clamp ? std::min(i, vertexCount) : i; };
        for (size_t t = 0; t < triangles; ++t) {
            const uint32_t a = idx[3 * t] + base, b = idx[3 * t + 1] + base, c = idx[3 * t + 2] + base;
            const uint8_t move = m[inMask(a)] & m[inMask(b)] & m[inMask(c)];
            f[t] = move;
            movedTriangles += move;
            if constexpr (clamp) {
                const uint32_t top = std::max(a, std::max(b, c));
                keptMax = std::max(keptMax, move ? 0u : top);
                movedMax = std::max(movedMax, move ? top : 0u);
                uint8_t* u = usedBy[0] + move * stride;
                u[inVertices(a)] = u[inVertices(b)] = u[inVertices(c)] = 1;
            }
        }
    };
    // Without clamping, the largest index on each side is the last vertex it
    // uses, found with the bounds below; a list that may need more than 16
    // bits takes the careful path, which finds its largest index on the way.
    const bool clamp =
        uint64_t(largest) + base >= std::min(n, vertexCount) || uint64_t(largest) + base > 0xffffu;
    if (clamp)
        classify(std::true_type{});
    else
        classify(std::false_type{});
    const uint32_t highest = std::max(keptMax, movedMax);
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
        if (!clamp) {
            // The vertices each side uses are marked here, where the side is
            // a plain load away, rather than in the first pass.
            uint8_t* u = usedBy[0] + move * stride;
            u[a] = u[b] = u[c] = 1;
        }
        movedOut += 3 * move;
        keptOut += 3 * (1 - move);
    }
    list.resize(size_t(movedOut - idx));
    r.moved = std::move(list);
    Extent kept, moved;
    uint32_t keptLast = 0, movedLast = 0;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (usedBy[0][i]) kept.take(positions[i]), keptLast = i;
        if (usedBy[1][i]) moved.take(positions[i]), movedLast = i;
    }
    if (!clamp) keptMax = keptLast, movedMax = movedLast;
    r.keptBounds = kept.bounds();
    r.movedBounds = moved.bounds();
    r.keptMax = keptMax;
    r.movedMax = movedMax;
}

struct SplitJob {
    std::shared_ptr<Mesh> mesh, separated;
    std::shared_ptr<SplitBuffers> buffers;
    Scratch scratch;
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
            const SubMesh& source = job->mesh->subMesh(job->subMesh);
            const uint32_t base = uint32_t(source.baseVertex), largest = source.maxIndex;
            std::vector<uint32_t> list = job->separated->takeTriangles(job->subMesh);
            if (!job->pool) {
                ScanResult r;
                scan(r, std::move(list), std::move(job->scratch.list), base, largest, job->scratch,
                     job->separated->vertices(), job->mesh->name, job->subMesh);
                finishScan(*job, r);
                ++job->subMesh;
                continue;
            }
            // The job (and with it the separated mesh and the scratch space)
            // lives at least until the scan's continuation has run, which
            // holds it; the worker holds no owner, so no mesh is ever
            // destroyed off the main thread.
            Task<ScanResult> scan =
                job->pool->run([list = std::move(list), keptStorage = std::move(job->scratch.list), base,
                                largest, scratch = &job->scratch, positions = &job->separated->vertices(),
                                name = job->mesh->name, subMesh = job->subMesh]() mutable {
                    ScanResult r;
                    peel::scan(r, std::move(list), std::move(keptStorage), base, largest, *scratch,
                               *positions, name, subMesh);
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

// Four floats added at once; each lane is the same single addition as
// adding them one by one.
typedef float Float4 __attribute__((vector_size(16)));
inline void add4(Vec4& to, const Float4& v) {
    static_assert(sizeof(Vec4) == sizeof(Float4));
    Float4 x;
    std::memcpy(&x, &to, sizeof x);
    x += v;
    std::memcpy(&to, &x, sizeof x);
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
        const Vec3 tt = (e1 * d2.y - e2 * d1.y) * r;
        const Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
        const Float4 t4 = {tt.x, tt.y, tt.z, 0}, b4 = {bt.x, bt.y, bt.z, 0};
        add4(tan[a], t4), add4(bit[a], b4);
        add4(tan[b], t4), add4(bit[b], b4);
        add4(tan[c], t4), add4(bit[c], b4);
    }
}

// Sends each element of `kept` (one a vertex) where its vertex ends up: the
// kept ones towards the front of `kept` itself (an element only ever moves
// forward), the moved ones into `moved`, both in their old order. `runs`
// holds where each run of vertices on one side starts (and, last, the vertex
// count); the first run is on side `firstSide`. Long runs are copied whole.
template <class T>
void divide(std::vector<T>& kept, std::vector<T>& moved, const uint8_t* side,
            const std::vector<uint32_t>& runs, uint8_t firstSide, size_t movedCount) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t count = kept.size();
    moved.resize(movedCount);
    T* from = kept.data();
    T* keptOut = from;
    T* movedOut = moved.data();
    if (runs.size() * 8 < count) {
        uint8_t s = firstSide;
        for (size_t j = 0; j + 1 < runs.size(); ++j, s ^= 1) {
            const size_t n = runs[j + 1] - runs[j];
            if (s) {
                std::memcpy(movedOut, from + runs[j], n * sizeof(T));
                movedOut += n;
            } else {
                if (keptOut != from + runs[j]) std::memmove(keptOut, from + runs[j], n * sizeof(T));
                keptOut += n;
            }
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const T v = from[i];
            const uint8_t s = side[i];
            *(s ? movedOut : keptOut) = v;
            movedOut += s;
            keptOut += 1 - s;
        }
    }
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
    job->buffers = buffers ? std::move(buffers) : threadBuffers();
    job->scratch.takeFrom(*job->buffers);
    // The separated mesh starts as a copy of the whole mesh; the scans give
    // it its lists.
    if ((job->separated = takeSpare(job->buffers.get())))
        *job->separated = *mesh; // into the spare's storage
    else
        job->separated = std::make_shared<Mesh>(*mesh);
    std::vector<uint8_t>& m = job->scratch.mask;
    m.resize(mask.size() + 1);
    uint8_t* out = m.data();
    for (bool selected : mask)
        *out++ = selected;
    *out = 0; // for indices past the mask's end: not selected
    job->pool = pool;
    nextSubMesh(job);
    return result;
}

std::shared_ptr<Mesh> MeshExtensions::SeparateVerts(Mesh& mesh, const std::vector<int>& indices,
                                                    SplitBuffers* buffers) {
    SplitBuffers& scratch = buffers ? *buffers : *threadBuffers();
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
    // The new indices, each vertex's side as a byte and the runs of
    // vertices on one side.
    std::vector<uint8_t>& side = scratch.mask;
    side.resize(size_t(count));
    std::vector<uint32_t>& runs = scratch.list;
    runs.clear();
    {
        int nextKept = 0, nextMoved = 0, previous = -1;
        for (size_t i = 0; i < size_t(count); ++i) {
            Vertex& v = vertices[i];
            const int g = v.GroupID;
            v.IDX = g ? nextMoved : nextKept;
            nextKept += 1 - g;
            nextMoved += g;
            side[i] = uint8_t(g);
            if (g != previous) runs.push_back(uint32_t(i)), previous = g;
        }
        runs.push_back(uint32_t(count));
    }
    const uint8_t firstSide = count ? side[0] : 0;
    const Vertex* remap = vertices.data();
    divide(kept.vertices, moved.vertices, side.data(), runs, firstSide, movedCount);
    divide(kept.uv, moved.uv, side.data(), runs, firstSide, movedCount);
    divide(kept.normals, moved.normals, side.data(), runs, firstSide, movedCount);
    divide(kept.boneWeights, moved.boneWeights, side.data(), runs, firstSide, movedCount);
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
    std::vector<Bounds> keptBounds(static_cast<size_t>(subMeshes)),
        movedBounds(static_cast<size_t>(subMeshes));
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
            const Triangle tri{int(list[3 * t]) + base, int(list[3 * t + 1]) + base,
                               int(list[3 * t + 2]) + base, k};
            const uint8_t a = side[size_t(tri.first)], b = side[size_t(tri.second)],
                          c = side[size_t(tri.third)];
            const uint8_t allMoved = a & b & c, anyMoved = a | b | c;
            flags[t] = uint8_t(allMoved | ((anyMoved ^ allMoved) << 1)); // 0 kept, 1 moved, 2 neither
            movedTriangles += allMoved;
            keptTriangles += 1 - anyMoved;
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
        sumTangents(kept.vertices, kept.uv, kept.subMeshes[size_t(k)].indices, kept.tangents.data(),
                    keptBitangents);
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
