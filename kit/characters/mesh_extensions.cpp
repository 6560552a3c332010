#include "kit/characters/mesh_extensions.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/point_extent.h"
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
    std::vector<uint8_t> mask, used; // the mask as one byte a vertex: quicker to read than bits
    std::vector<uint32_t> list;      // storage for the next kept list
    void takeFrom(SplitBuffers& b) {
        mask = std::move(b.mask);
        used = std::move(b.used);
        list = std::move(b.list);
    }
    void giveBack(SplitBuffers& b) {
        b.mask = std::move(mask);
        b.used = std::move(used);
        b.list = std::move(list);
    }
};

struct ScanResult {
    std::vector<uint32_t> kept, moved;
    Bounds keptBounds, movedBounds;
    uint32_t keptMax = 0, movedMax = 0;
};

// SimpleSplit's pass over one sub-mesh's triangles (`idx`, base vertex not
// yet added): a triangle whose three corners are selected in `mask` is
// written at `movedOut` (which is `idx` itself: it never runs ahead of the
// reading), any other at `keptOut`, both with the base vertex added, and the
// vertices each side uses are marked. With Clamp, indices past the mask or
// the marks are sent to their spare last entry, and the largest index on
// each side is tracked (without, the caller knows every index is small).
// The output pointers are advanced. Plain locals throughout: a byte stored
// through a pointer the compiler cannot tell apart from them would make it
// reload everything.
template <bool Clamp>
void splitTriangles(uint32_t* idx, size_t triangles, uint32_t base, const uint8_t* mask, uint32_t maskLast,
                    uint32_t markLast, uint32_t*& keptOutput, uint32_t*& movedOutput, uint8_t* keptUsed,
                    uint8_t* movedUsed, uint32_t& keptTop, uint32_t& movedTop) {
    uint32_t* keptOut = keptOutput;
    uint32_t* movedOut = movedOutput;
    uint32_t keptMax = keptTop, movedMax = movedTop;
    auto inMask = [&](uint32_t i) { return Clamp ? std::min(i, maskLast) : i; };
    auto inMarks = [&](uint32_t i) { return Clamp ? std::min(i, markLast) : i; };
    const uint32_t* in = idx;
    for (size_t t = 0; t < triangles; ++t, in += 3) {
        const uint32_t a = in[0] + base, b = in[1] + base, c = in[2] + base;
        uint8_t* used;
        if (mask[inMask(a)] & mask[inMask(b)] & mask[inMask(c)]) {
            movedOut[0] = a, movedOut[1] = b, movedOut[2] = c;
            movedOut += 3;
            used = movedUsed;
            if (Clamp) movedMax = std::max(movedMax, std::max(a, std::max(b, c)));
        } else {
            keptOut[0] = a, keptOut[1] = b, keptOut[2] = c;
            keptOut += 3;
            used = keptUsed;
            if (Clamp) keptMax = std::max(keptMax, std::max(a, std::max(b, c)));
        }
        used[inMarks(a)] = used[inMarks(b)] = used[inMarks(c)] = 1;
    }
    keptOutput = keptOut;
    movedOutput = movedOut;
    keptTop = keptMax;
    movedTop = movedMax;
}

// The scan of one sub-mesh: `list` is a copy of its indices (`base` not yet
// added) that the scan owns. The triangles whose three corners are selected
// end up in r.moved (the list itself, compacted in place), the others in
// r.kept (written into `keptStorage`), both in their old order. The bounds
// of each side are those of the vertices its triangles use.
void scan(ScanResult& r, std::vector<uint32_t>&& list, std::vector<uint32_t>&& keptStorage, uint32_t base,
          uint32_t largest, Scratch& s, const std::vector<Vec3>& positions, const std::string& meshName,
          int subMesh) {
    // The mask and the marks end in one spare entry that indices past their
    // end are sent to.
    const uint32_t n = uint32_t(s.mask.size() - 1), vertexCount = uint32_t(positions.size());
    const size_t triangles = list.size() / 3;
    // The vertices each side's triangles use: kept ones first, moved ones after.
    s.used.assign(2 * (size_t(vertexCount) + 1), 0);
    uint8_t* const keptUsed = s.used.data();
    uint8_t* const movedUsed = keptUsed + vertexCount + 1;
    // Room for every triangle on the kept side; cut to what it holds after.
    r.kept = std::move(keptStorage);
    r.kept.resize(list.size());
    uint32_t* keptOut = r.kept.data();
    uint32_t* movedOut = list.data();
    uint32_t keptMax = 0, movedMax = 0;
    // Where every index is known to lie inside the mask and the vertex
    // arrays and to fit 16 bits, nothing needs clamping, and the largest
    // index on each side is the last vertex it uses, found with the bounds
    // below; otherwise the careful path finds it on the way.
    const bool clamp =
        uint64_t(largest) + base >= std::min(n, vertexCount) || uint64_t(largest) + base > 0xffffu;
    auto split = clamp ? splitTriangles<true> : splitTriangles<false>;
    split(list.data(), triangles, base, s.mask.data(), n, vertexCount, keptOut, movedOut, keptUsed, movedUsed,
          keptMax, movedMax);
    const uint32_t highest = std::max(keptMax, movedMax);
    if (highest > 0xffffu)
        throw std::runtime_error(cat("SimpleSplit: mesh \"", meshName, "\" sub-mesh ", subMesh,
                                     " uses vertex index ", highest, ", beyond 16-bit indices"));
    r.kept.resize(size_t(keptOut - r.kept.data()));
    list.resize(size_t(movedOut - list.data()));
    r.moved = std::move(list);
    PointExtent kept, moved;
    const uint32_t keptLast = uint32_t(kept.takeMarked(positions.data(), keptUsed, vertexCount));
    const uint32_t movedLast = uint32_t(moved.takeMarked(positions.data(), movedUsed, vertexCount));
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

// Sends each element of `kept` (one a vertex) where its vertex ends up: the
// kept ones towards the front of `kept` itself (an element only ever moves
// forward), the moved ones into `moved`, both in their old order. `runs`
// holds where each run of vertices on one side starts (and, last, the vertex
// count); the first run is on the side of vertex 0. Long runs are copied
// whole; short ones element by element by each vertex's group. `placed`
// sees each part once it is in place: (side, its first element, count).
template <class T, class Placed>
void divide(std::vector<T>& kept, std::vector<T>& moved, const MeshExtensions::Vertex* vertices,
            const std::vector<uint32_t>& runs, size_t movedCount, Placed&& placed) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t count = kept.size();
    T* from = kept.data();
    T* keptOut = from;
    if (runs.size() * 8 < count) {
        // Appended run by run: no element is written twice.
        moved.clear();
        moved.reserve(movedCount);
        int s = count ? vertices[0].GroupID : 0;
        for (size_t j = 0; j + 1 < runs.size(); ++j, s ^= 1) {
            const size_t n = runs[j + 1] - runs[j];
            if (s) {
                moved.insert(moved.end(), from + runs[j], from + runs[j] + n);
                placed(1, moved.data() + moved.size() - n, n);
            } else {
                if (keptOut != from + runs[j]) std::memmove(keptOut, from + runs[j], n * sizeof(T));
                placed(0, keptOut, n);
                keptOut += n;
            }
        }
    } else {
        moved.resize(movedCount);
        T* movedOut = moved.data();
        for (size_t i = 0; i < count; ++i) {
            const T v = from[i];
            const int s = vertices[i].GroupID;
            *(s ? movedOut : keptOut) = v;
            movedOut += s;
            keptOut += 1 - s;
        }
        placed(0, kept.data(), count - movedCount);
        placed(1, moved.data(), movedCount);
    }
    kept.resize(count - movedCount);
}

// SeparateVerts' numbering: each vertex's index on its side (counted in
// vertex order on each side) as its IDX, and where each run of vertices on
// one side starts (then the vertex count).
void numberVertices(MeshExtensions::Vertex* v, size_t count, std::vector<uint32_t>& runs) {
    runs.clear();
    int next[2] = {0, 0};
    for (size_t i = 0; i < count;) {
        runs.push_back(uint32_t(i));
        const int g = v[i].GroupID;
        int idx = next[g];
        for (; i < count && v[i].GroupID == g; ++i)
            v[i].IDX = idx++;
        next[g] = idx;
    }
    runs.push_back(uint32_t(count));
}

// One side of SeparateVerts' triangle pass: where its triangles go, its
// vertices' positions (with one spare point after the last, see
// PointLanes::take3), and the bounds and largest index of those its
// triangles use.
struct SideOfSplit {
    uint32_t* out;
    const Vec3* positions;
    PointExtent extent;
    uint32_t top = 0;
};

// SeparateVerts' pass over one sub-mesh's triangles (`in`, base vertex not
// yet added; `vertices` the numbered vertex table, its last entry, which
// indices past the vertex arrays are sent to when clamping, in group
// Outside). Triangles with three kept corners are written at the kept
// side's `out` (which may be `in` itself: it never runs ahead of the
// reading), those with three moved ones at the moved side's, both
// renumbered, and each side's bounds and largest index take in their
// corners; the rest are dropped. Plain locals in the loop, so that the
// compiler keeps everything in registers.
constexpr int Outside = 4; // no sum of three groups of 0 and 1 reaches it
template <bool Clamp>
void sortTriangles(const uint32_t* in, size_t triangles, uint32_t base, uint32_t last,
                   const MeshExtensions::Vertex* vertices, SideOfSplit& kept, SideOfSplit& moved) {
    uint32_t *keptOut = kept.out, *movedOut = moved.out;
    const Vec3 *keptAt = kept.positions, *movedAt = moved.positions;
    PointLanes keptLanes(kept.extent), movedLanes(moved.extent);
    uint32_t keptTop = kept.top, movedTop = moved.top;
    auto at = [&](uint32_t i) {
        return vertices[Clamp ? size_t(std::min<uint64_t>(uint64_t(i) + base, last)) : size_t(i + base)];
    };
    for (size_t t = 0; t < triangles; ++t, in += 3) {
        const MeshExtensions::Triangle tri{int(in[0]), int(in[1]), int(in[2]), 0};
        const MeshExtensions::Vertex a = at(uint32_t(tri.first)), b = at(uint32_t(tri.second)),
                                     c = at(uint32_t(tri.third));
        const int groups = a.GroupID + b.GroupID + c.GroupID;
        const uint32_t ia = uint32_t(a.IDX), ib = uint32_t(b.IDX), ic = uint32_t(c.IDX);
        if (groups == 0) {
            keptOut[0] = ia, keptOut[1] = ib, keptOut[2] = ic;
            keptOut += 3;
            keptLanes.take3(keptAt, ia, ib, ic);
            keptTop = std::max(keptTop, std::max(ia, std::max(ib, ic)));
        } else if (groups == 3) {
            movedOut[0] = ia, movedOut[1] = ib, movedOut[2] = ic;
            movedOut += 3;
            movedLanes.take3(movedAt, ia, ib, ic);
            movedTop = std::max(movedTop, std::max(ia, std::max(ib, ic)));
        }
    }
    kept.out = keptOut, moved.out = movedOut;
    keptLanes.store(kept.extent), movedLanes.store(moved.extent);
    kept.top = keptTop, moved.top = movedTop;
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
    const size_t movedCount = indices.size();

    // The new mesh (or the spare, emptied, its arrays' storage kept for the
    // moved side).
    std::shared_ptr<Mesh> separated = takeSpare(buffers);
    Mesh::Arrays moved;
    if (separated) {
        moved = separated->takeArrays();
        *separated = Mesh();
    } else {
        separated = std::make_shared<Mesh>();
    }
    separated->name = mesh.name;
    const std::vector<Mat4> bindposes = mesh.bindposes();
    std::vector<int> baseVertex(static_cast<size_t>(subMeshes));
    std::vector<uint32_t> maxIndex(static_cast<size_t>(subMeshes));
    for (int k = 0; k < subMeshes; ++k) {
        baseVertex[size_t(k)] = mesh.subMesh(k).baseVertex;
        maxIndex[size_t(k)] = mesh.subMesh(k).maxIndex;
    }

    // The kept side is rebuilt in the given mesh's own arrays: a kept
    // vertex moves only towards the front. The moved side is written into
    // the new mesh's (or the spare's) storage. Attributes a mesh lacks are
    // filled with zeros rather than read past their end, and entries past
    // the last vertex are not carried.
    Mesh::Arrays kept = mesh.takeArrays();
    kept.uv.resize(size_t(count));
    kept.normals.resize(size_t(count));
    kept.boneWeights.resize(size_t(count));
    // Each vertex's new index, and the runs of vertices on one side. The
    // table ends in one entry in group Outside that indices past the vertex
    // arrays are sent to: a triangle using it is in neither list.
    std::vector<uint32_t>& runs = scratch.runs;
    numberVertices(vertices.data(), size_t(count), runs);
    vertices.push_back(Vertex{0, Outside});
    // Each side's own bounds are taken in as its positions arrive. The
    // moved positions are given room for one spare point (see the triangle
    // pass below).
    PointExtent extents[2];
    moved.vertices.reserve(movedCount + 1);
    divide(kept.vertices, moved.vertices, vertices.data(), runs, movedCount,
           [&](int to, const Vec3* first, size_t n) { extents[to].takeAll(first, n); });
    auto nothing = [](int, const void*, size_t) {};
    divide(kept.uv, moved.uv, vertices.data(), runs, movedCount, nothing);
    divide(kept.normals, moved.normals, vertices.data(), runs, movedCount, nothing);
    divide(kept.boneWeights, moved.boneWeights, vertices.data(), runs, movedCount, nothing);
    const PointExtent &keptExtent = extents[0], &movedExtent = extents[1];

    // The triangles of every sub-mesh in order (base vertex applied): those
    // with all three corners on one side go to that side's list, renumbered
    // (the kept list rebuilt over the old one: it only moves forward, and a
    // triangle is read before anything is written where it was); the others
    // are dropped. The moved ones gather in scratch space first.
    std::vector<std::vector<uint32_t>> movedLists(static_cast<size_t>(subMeshes));
    for (size_t k = 0; k < moved.subMeshes.size() && k < movedLists.size(); ++k)
        movedLists[k] = std::move(moved.subMeshes[k].indices);
    std::vector<Bounds> keptBounds(static_cast<size_t>(subMeshes)),
        movedBounds(static_cast<size_t>(subMeshes));
    std::vector<uint32_t> keptMax(static_cast<size_t>(subMeshes)), movedMax(static_cast<size_t>(subMeshes));
    std::vector<uint32_t>& gathered = scratch.list;
    const Vertex* remap = vertices.data();
    // Each side's positions get a spare point for the pass (room for it was
    // made above; the kept side's array has it as long as a vertex moved).
    kept.vertices.emplace_back(0);
    moved.vertices.emplace_back(0);
    for (int k = 0; k < subMeshes; ++k) {
        std::vector<uint32_t>& list = kept.subMeshes[size_t(k)].indices;
        const uint32_t base = uint32_t(baseVertex[size_t(k)]);
        if (gathered.size() < list.size()) gathered.resize(list.size());
        SideOfSplit keptSide{list.data(), kept.vertices.data(), {}, 0};
        SideOfSplit movedSide{gathered.data(), moved.vertices.data(), {}, 0};
        // Indices known to lie inside the vertex arrays need no clamping.
        const bool clamp = uint64_t(maxIndex[size_t(k)]) + base >= uint64_t(count);
        auto sort = clamp ? sortTriangles<true> : sortTriangles<false>;
        sort(list.data(), list.size() / 3, base, uint32_t(count), remap, keptSide, movedSide);
        list.resize(size_t(keptSide.out - list.data()));
        movedLists[size_t(k)].assign(gathered.data(), movedSide.out);
        keptBounds[size_t(k)] = keptSide.extent.bounds();
        movedBounds[size_t(k)] = movedSide.extent.bounds();
        keptMax[size_t(k)] = keptSide.top;
        movedMax[size_t(k)] = movedSide.top;
    }

    kept.vertices.pop_back();
    moved.vertices.pop_back();
    auto fill = [&](Mesh& m, Mesh::Arrays& side, std::vector<std::vector<uint32_t>>& lists,
                    const std::vector<Bounds>& listBounds, const std::vector<uint32_t>& listMax,
                    const PointExtent& extent) {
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
        m.recalculateTangents();
    };
    std::vector<std::vector<uint32_t>> keptLists(static_cast<size_t>(subMeshes));
    for (int k = 0; k < subMeshes; ++k)
        keptLists[size_t(k)] = std::move(kept.subMeshes[size_t(k)].indices);
    fill(mesh, kept, keptLists, keptBounds, keptMax, keptExtent);
    fill(*separated, moved, movedLists, movedBounds, movedMax, movedExtent);
    return separated;
}

} // namespace peel
