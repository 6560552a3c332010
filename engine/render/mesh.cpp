/*
 * Stores vertex streams and index lists, and reports each edit through changed(), naming the
 * stream and range where a single one is affected. MeshChangeLog keeps the latest edits so that a
 * reader can catch up from the version it last saw. Tangents are lazy: recalculateTangents() only
 * marks them as owed and computeTangents() does the work. Methods that change what tangents depend
 * on (positions, normals, UVs, index lists) therefore call settleTangents() before the edit.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/point_extent.h"

namespace peel {

// A ring: next_ is the slot to write, and once Capacity entries are held each new one replaces the
// oldest.
void MeshChangeLog::record(const MeshChange& c) {
    entries_[next_] = c;
    next_ = (next_ + 1) % Capacity;
    size_ = std::min(size_ + 1, Capacity);
}

// False means the log cannot tell what changed: the version is ahead of the current one, too old
// for the ring, or followed by a gap. The caller must then treat everything as changed and ignore
// `out`, which may be partly filled. Equal versions give true and an empty list.
bool MeshChangeLog::since(uint64_t version, uint64_t current, std::vector<MeshChange>& out) const {
    out.clear();
    if (version >= current) return version == current;
    const uint64_t wanted = current - version;
    if (wanted > size_) return false;
    for (size_t i = 0; i < wanted; ++i) {
        // Starts at the oldest wanted entry. With a Capacity of 8, next_ at 2 and 3 wanted, it
        // reads slots 7, 0 and 1. Adding Capacity first keeps the unsigned subtraction from going
        // below zero.
        const MeshChange& c = entries_[(next_ + Capacity - wanted + i) % Capacity];
        // Every change is logged as it is made; a gap means a change the log never saw.
        if (c.version != version + 1 + i) return false;
        out.push_back(c);
    }
    return true;
}

namespace {
// Writes `values` into `list` from `first` on; returns where the written range begins.
template <class T> size_t writeAt(std::vector<T>& list, size_t first, std::span<const T> values) {
    // A write past the end also creates the elements in between, and those must be reported too.
    // Writing 2 values at 6 into a list of 4 grows it to 8 and returns 4, so the callers' first +
    // size - from reports 4 elements.
    const size_t from = std::min(first, list.size());
    if (list.size() < first + values.size()) list.resize(first + values.size());
    std::copy(values.begin(), values.end(), list.begin() + std::ptrdiff_t(first));
    return from;
}

// An empty list gives 0.
uint32_t largest(const std::vector<uint32_t>& indices) {
    uint32_t m = 0;
    for (uint32_t i : indices)
        m = std::max(m, i);
    return m;
}
} // namespace

// Only the positions are replaced. If the vertex count changes, the other streams keep their old
// lengths until they are set as well.
void Mesh::setVertices(std::span<const Vec3> v) {
    settleTangents();
    vertices_.replace().assign(v.begin(), v.end());
    changed(MeshStream::Positions, 0, vertices_.size());
}
void Mesh::setVertices(std::vector<Vec3>&& v) {
    settleTangents();
    vertices_.assign(std::move(v));
    changed(MeshStream::Positions, 0, vertices_.size());
}
void Mesh::setVertices(size_t first, std::span<const Vec3> v) {
    settleTangents();
    const size_t from = writeAt(vertices_.edit(), first, v);
    changed(MeshStream::Positions, from, first + v.size() - from);
}
void Mesh::setNormals(std::span<const Vec3> n) {
    settleTangents();
    normals_.replace().assign(n.begin(), n.end());
    changed(MeshStream::Normals, 0, normals_.size());
}
void Mesh::setNormals(size_t first, std::span<const Vec3> n) {
    settleTangents();
    const size_t from = writeAt(normals_.edit(), first, n);
    changed(MeshStream::Normals, from, first + n.size() - from);
}
// Colours play no part in tangents, so nothing has to be settled first.
void Mesh::setColors(size_t first, std::span<const Color> c) {
    const size_t from = writeAt(colors_.edit(), first, c);
    changed(MeshStream::Colors, from, first + c.size() - from);
}
void Mesh::setNormals(std::vector<Vec3>&& n) {
    settleTangents();
    normals_.assign(std::move(n));
    changed();
}
void Mesh::setUV(std::vector<Vec2>&& uv) {
    settleTangents();
    uv_.assign(std::move(uv));
    changed();
}
void Mesh::setBoneWeights(std::vector<BoneWeight>&& w) {
    boneWeights_.assign(std::move(w));
    changed();
}
void Mesh::setUV(std::span<const Vec2> uv) {
    settleTangents();
    uv_.replace().assign(uv.begin(), uv.end());
    changed(MeshStream::UV, 0, uv_.size());
}
void Mesh::setTangents(std::span<const Vec4> t) {
    // Given tangents take the place of owed ones. With the flag left on, a later computeTangents()
    // would overwrite them.
    tangentsPending_ = false;
    tangents_.replace().assign(t.begin(), t.end());
    changed(MeshStream::Tangents, 0, tangents_.size());
}
void Mesh::setTangents(std::vector<Vec4>&& t) {
    tangentsPending_ = false;
    tangents_.assign(std::move(t));
    changed(MeshStream::Tangents, 0, tangents_.size());
}
void Mesh::setColors(std::span<const Color> c) {
    colors_.replace().assign(c.begin(), c.end());
    changed(MeshStream::Colors, 0, colors_.size());
}
void Mesh::setBoneWeights(std::span<const BoneWeight> w) {
    boneWeights_.replace().assign(w.begin(), w.end());
    changed(MeshStream::BoneWeights, 0, boneWeights_.size());
}
void Mesh::setBindposes(std::span<const Mat4> b) {
    bindposes_.replace().assign(b.begin(), b.end());
    changed();
}

// The stored vertices do not move; placedVertices() applies the matrix on request. The range is
// empty because no list element changed.
void Mesh::setPlacement(const Mat4& m) {
    placement_ = m;
    changed(MeshStream::Placement, 0, 0);
}

std::vector<Vec3> Mesh::placedVertices() const {
    if (placement_ == Mat4(1)) return vertices_.get();
    std::vector<Vec3> out(vertices_.size());
    // The 1 in w makes the translation count. The resulting w is dropped, so the matrix is
    // expected to be affine.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Vec3(placement_ * Vec4(vertices_[i], 1));
    return out;
}

// A smaller count discards the last index lists, and a negative one counts as 0.
void Mesh::setSubMeshCount(int count) {
    settleTangents();
    subMeshes_.resize(size_t(std::max(count, 0)));
    changed();
}

// Adds baseVertex, so the result indexes the vertex list directly: stored 0, 1, 2 with a base of
// 100 come back as 100, 101, 102. An unknown submesh gives an empty list.
std::vector<uint32_t> Mesh::getTriangles(int index) const {
    if (index < 0 || index >= subMeshCount()) return {};
    const SubMesh& s = subMeshes_[size_t(index)];
    std::vector<uint32_t> out(s.indices.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = s.indices[i] + uint32_t(s.baseVertex);
    return out;
}

std::vector<uint32_t> Mesh::triangles() const {
    std::vector<uint32_t> out;
    for (int i = 0; i < subMeshCount(); ++i) {
        if (subMeshes_[size_t(i)].topology != MeshTopology::Triangles) continue;
        auto t = getTriangles(i);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Indices beyond the vertex list are skipped, so a list may be set before its vertices; its bounds
// then need recalculating. A negative base works through unsigned wrap-around: index 5 with base
// -2 reads vertex 3.
Bounds Mesh::boundsOf(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx, int base) {
    PointExtent e;
    for (uint32_t i : idx) {
        size_t k = size_t(i) + size_t(base);
        if (k < v.size()) e.take(v[k]);
    }
    return e.bounds();
}

// The index must not be negative, which the callers check. Growing may move the submeshes in
// memory, so the reference holds only until the list is next resized.
SubMesh& Mesh::subMeshForWriting(int index, bool& grew) {
    settleTangents();
    grew = index >= subMeshCount();
    if (grew) subMeshes_.resize(size_t(index) + 1);
    return subMeshes_[size_t(index)];
}

void Mesh::indicesChanged(int index, bool grew) {
    const SubMesh& s = subMeshes_[size_t(index)];
    // A new submesh changes the list of submeshes itself, which a range of indices cannot express,
    // so the general change is reported.
    if (grew)
        changed();
    else
        changed(MeshStream::Indices, 0, s.indices.size(), index);
}

// Refreshes the submesh's bounds but not those of the whole mesh.
void Mesh::setIndices(std::span<const uint32_t> indices, MeshTopology topology, int index) {
    if (index < 0) return;
    bool grew = false;
    SubMesh& s = subMeshForWriting(index, grew);
    s.indices.assign(indices.begin(), indices.end());
    // Kept up to date so that effectiveIndexFormat() need not scan every index.
    s.maxIndex = largest(s.indices);
    s.baseVertex = 0;
    s.topology = topology;
    s.bounds = boundsOf(vertices_.get(), s.indices, 0);
    indicesChanged(index, grew);
}

// Leaves the mesh with exactly one submesh and drops any others. `grew` here means that the count
// was not 1 before, so it is also true when submeshes were removed.
void Mesh::setTriangles(std::span<const int> indices) {
    settleTangents();
    const bool grew = subMeshes_.size() != 1;
    if (grew) subMeshes_.resize(1);
    SubMesh& s = subMeshes_[0];
    s.indices.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        s.indices[i] = uint32_t(std::max(indices[i], 0));
    s.maxIndex = largest(s.indices);
    s.baseVertex = 0;
    s.topology = MeshTopology::Triangles;
    s.bounds = boundsOf(vertices_.get(), s.indices, 0);
    recalculateBounds();
    indicesChanged(0, grew);
}

void Mesh::setTriangles(std::span<const uint32_t> indices, int index, bool calculateBounds, int baseVertex) {
    if (index < 0) return;
    bool grew = false;
    SubMesh& s = subMeshForWriting(index, grew);
    s.indices.assign(indices.begin(), indices.end());
    s.maxIndex = largest(s.indices);
    s.baseVertex = baseVertex;
    s.topology = MeshTopology::Triangles;
    // Without bounds the list is only copied: a caller that keeps its own
    // bounds does not pay for a pass over every index.
    if (calculateBounds) {
        s.bounds = boundsOf(vertices_.get(), s.indices, baseVertex);
        recalculateBounds();
    }
    indicesChanged(index, grew);
}

// The new indices are relative to the submesh's existing baseVertex. The bounds of the whole mesh
// are not touched.
void Mesh::appendTriangles(std::span<const uint32_t> indices, int index) {
    if (index < 0 || indices.empty()) return;
    bool grew = false;
    SubMesh& s = subMeshForWriting(index, grew);
    const size_t first = s.indices.size();
    s.indices.insert(s.indices.end(), indices.begin(), indices.end());
    for (uint32_t i : indices)
        s.maxIndex = std::max(s.maxIndex, i);
    for (uint32_t i : indices) {
        const size_t k = size_t(i) + size_t(s.baseVertex);
        if (k >= vertices_.size()) continue;
        if (first == 0 && s.bounds == Bounds{})
            s.bounds = {vertices_[k], Vec3(0)};
        else
            s.bounds.encapsulate(vertices_[k]);
    }
    // Only the tail is reported: adding 6 indices to 300 gives the range starting at 300 with
    // length 6, so the earlier ones need no new upload.
    if (grew)
        changed();
    else
        changed(MeshStream::Indices, first, indices.size(), index);
}

// Takes over the list without copying. The bounds and maxIndex are used as given: a maxIndex that
// is too low can make effectiveIndexFormat() choose 16 bits for indices that do not fit.
void Mesh::setTriangles(std::vector<uint32_t>&& indices, int index, const Bounds& subMeshBounds,
                        std::optional<uint32_t> maxIndex) {
    if (index < 0) return;
    settleTangents();
    if (index >= subMeshCount()) subMeshes_.resize(size_t(index) + 1);
    SubMesh& s = subMeshes_[size_t(index)];
    s.indices = std::move(indices);
    s.maxIndex = maxIndex ? *maxIndex : largest(s.indices);
    s.baseVertex = 0;
    s.topology = MeshTopology::Triangles;
    s.bounds = subMeshBounds;
    changed();
}

// Hands the list over without copying and leaves an empty submesh in its place, so the numbers of
// later submeshes do not shift.
std::vector<uint32_t> Mesh::takeTriangles(int index) {
    if (index < 0 || index >= subMeshCount()) return {};
    settleTangents();
    SubMesh& s = subMeshes_[size_t(index)];
    std::vector<uint32_t> out = std::move(s.indices);
    // A moved-from vector has unspecified contents; clearing makes it certainly empty.
    s.indices.clear();
    s.maxIndex = 0;
    s.bounds = {};
    changed();
    return out;
}

// Arrays has no place for colours, so the clear() below drops them. Bind poses and placement stay
// with this mesh.
Mesh::Arrays Mesh::takeArrays() {
    if (tangentsPending_) tangents_.clear(); // owed, not worked out: they go with the rest
    Arrays a{vertices_.take(), normals_.take(),     uv_.take(),
             tangents_.take(), boneWeights_.take(), std::move(subMeshes_)};
    clear();
    return a;
}

Mesh Mesh::copyWithoutIndices() const {
    Mesh out;
    static_cast<Asset&>(out) = static_cast<const Asset&>(*this);
    out.dynamic = dynamic;
    out.vertices_ = vertices_;
    out.normals_ = normals_;
    out.uv_ = uv_;
    // Called for its effect, ahead of the copy: tangentsPending_ is not carried over, so tangents
    // still owed here would be lost to the copy.
    tangents();
    out.tangents_ = tangents_;
    out.colors_ = colors_;
    out.boneWeights_ = boneWeights_;
    out.bindposes_ = bindposes_;
    // The submeshes keep their number, base, topology and bounds, so index lists can be filled in
    // later under the same numbers.
    out.subMeshes_.resize(subMeshes_.size());
    for (size_t i = 0; i < subMeshes_.size(); ++i) {
        out.subMeshes_[i].baseVertex = subMeshes_[i].baseVertex;
        out.subMeshes_[i].topology = subMeshes_[i].topology;
        out.subMeshes_[i].bounds = subMeshes_[i].bounds;
    }
    out.indexFormat_ = indexFormat_;
    out.bounds_ = bounds_;
    out.placement_ = placement_;
    return out;
}

void Mesh::setTriangles(std::span<const int> indices, int index, bool calculateBounds, int baseVertex) {
    std::vector<uint32_t> wide(indices.size());
    // Negative indices become 0; a plain conversion would turn -1 into 4294967295.
    for (size_t i = 0; i < indices.size(); ++i)
        wide[i] = uint32_t(std::max(indices[i], 0));
    setTriangles(std::span<const uint32_t>(wide), index, calculateBounds, baseVertex);
}

void Mesh::setTriangles(std::span<const uint16_t> indices, int index, bool calculateBounds, int baseVertex) {
    std::vector<uint32_t> wide(indices.begin(), indices.end());
    setTriangles(std::span<const uint32_t>(wide), index, calculateBounds, baseVertex);
}

bool Mesh::setIndexFormat(IndexFormat f) {
    // 65536 vertices still fit, as 16-bit indices run from 0 to 65535. A refusal keeps the
    // previous format.
    if (f == IndexFormat::UInt16 && vertices_.size() > 65536) {
        logError(cat("Mesh '", name, "': 16-bit indices cannot address ", vertices_.size(), " vertices"));
        return false;
    }
    indexFormat_ = f;
    changed();
    return true;
}

IndexFormat Mesh::effectiveIndexFormat() const {
    if (indexFormat_ == IndexFormat::UInt32) return IndexFormat::UInt32;
    // The base counts as well: a largest index of 6000 with base 60000 reaches 66000 and needs 32
    // bits, even if 16 were asked for. A negative base counts as 0.
    for (const SubMesh& s : subMeshes_)
        if (!s.indices.empty() && uint64_t(s.maxIndex) + uint64_t(std::max(s.baseVertex, 0)) > 0xFFFF)
            return IndexFormat::UInt32;
    return IndexFormat::UInt16;
}

// The mesh's box covers every vertex, used or not, while a submesh's box covers only the vertices
// it refers to. This method does not call changed() itself.
void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        PointExtent e;
        e.takeAll(vertices_.data(), vertices_.size());
        bounds_ = Bounds::fromMinMax(e.lo, e.hi);
    }
    for (SubMesh& s : subMeshes_)
        s.bounds = boundsOf(vertices_.get(), s.indices, s.baseVertex);
}

void Mesh::recalculateNormals() {
    settleTangents();
    const std::vector<Vec3>& v = vertices_.get();
    const size_t n = v.size();
    std::vector<Vec3>& normals = normals_.replace();
    normals.assign(n, Vec3(0));
    for (const SubMesh& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        const uint32_t base = uint32_t(s.baseVertex);
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i] + base, b = s.indices[i + 1] + base, c = s.indices[i + 2] + base;
            if (a >= n || b >= n || c >= n) continue;
            // Clockwise winding faces the viewer in a left-handed system:
            // (b - a) x (c - a) points towards the side the triangle faces.
            Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
            // The cross product is left unnormalized. Its length is twice the triangle's area, so
            // larger triangles weigh more in the shared normal.
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    }
    for (Vec3& x : normals) {
        float len = glm::length(x);
        // A vertex in no triangle, or whose faces cancel out, has no direction to normalize and
        // gets straight up.
        x = len > 1e-12f ? x / len : Vec3(0, 1, 0);
    }
    changed(MeshStream::Normals, 0, normals.size());
}

// Cheap to call repeatedly between edits. The range spans the vertex count because
// computeTangents() produces one tangent per vertex, whatever tangents_ holds now.
void Mesh::recalculateTangents() {
    tangentsPending_ = true;
    changed(MeshStream::Tangents, 0, vertices_.size());
}

// Const, yet it fills tangents_ and clears the flag, so work on a const Mesh can still write to
// it.
void Mesh::computeTangents() const {
    tangentsPending_ = false;
    const std::vector<Vec3>& v = vertices_.get();
    const std::vector<Vec3>& normals = normals_.get();
    const std::vector<Vec2>& uv = uv_.get();
    const size_t n = v.size();
    std::vector<Vec3> tan(n, Vec3(0)), bit(n, Vec3(0));
    // A stream counts only if it has one entry per vertex. Without UVs the triangles are skipped;
    // without normals, straight up is assumed.
    const bool haveUV = uv.size() == n;
    const bool haveNormals = normals.size() == n;
    if (haveUV) {
        for (const SubMesh& s : subMeshes_) {
            if (s.topology != MeshTopology::Triangles) continue;
            const uint32_t base = uint32_t(s.baseVertex);
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                uint32_t a = s.indices[i] + base, b = s.indices[i + 1] + base, c = s.indices[i + 2] + base;
                if (a >= n || b >= n || c >= n) continue;
                Vec3 e1 = v[b] - v[a], e2 = v[c] - v[a];
                Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
                float det = d1.x * d2.y - d2.x * d1.y;
                // The determinant is twice the triangle's signed area in UV space. Near zero the
                // UVs give no direction, and dividing would blow up.
                if (std::abs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                // Solves for the directions in which u and v grow. With UV edges (1, 0) and (0, 1)
                // the determinant is 1, t is e1 and bt is e2.
                Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
                Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t k : {a, b, c}) {
                    tan[k] += t;
                    bit[k] += bt;
                }
            }
        }
    }
    std::vector<Vec4>& out = tangents_.replace();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 nrm = haveNormals ? normals[i] : Vec3(0, 1, 0);
        // Removes the part along the normal, so that the tangent lies in the surface.
        Vec3 t = tan[i] - nrm * glm::dot(nrm, tan[i]);
        if (glm::dot(t, t) < 1e-12f) {
            // No usable UVs: any direction perpendicular to the normal.
            Vec3 other = std::abs(nrm.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            t = glm::cross(other, nrm);
        }
        t = glm::normalize(t);
        // Stores the handedness, so the bitangent can be rebuilt as cross(normal, tangent) * w.
        // Mirrored UVs give -1; with no bitangent at all the sign is +1.
        float w = glm::dot(glm::cross(nrm, t), bit[i]) < 0 ? -1.0f : 1.0f;
        out[i] = Vec4(t, w);
    }
}

// Empties the vertex streams and submeshes but keeps the bind poses, placement and index format.
// Owed tangents are cancelled first, as their inputs are about to go.
void Mesh::clear() {
    tangentsPending_ = false;
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    tangents_.clear();
    colors_.clear();
    boneWeights_.clear();
    subMeshes_.clear();
    bounds_ = {};
    changed();
}

PEEL_REFLECT(BoneWeight, "BoneWeight") {
    type.doc("Skinning of one vertex: up to four bones and their weights.");
    type.field("boneIndex0", &BoneWeight::boneIndex0)
        .doc("Index into the renderer's bones of the first bone.")
        .field("boneIndex1", &BoneWeight::boneIndex1)
        .doc("Index of the second bone.")
        .field("boneIndex2", &BoneWeight::boneIndex2)
        .doc("Index of the third bone.")
        .field("boneIndex3", &BoneWeight::boneIndex3)
        .doc("Index of the fourth bone.")
        .field("weight0", &BoneWeight::weight0)
        .doc("Weight of the first bone (the four add up to 1).")
        .field("weight1", &BoneWeight::weight1)
        .doc("Weight of the second bone.")
        .field("weight2", &BoneWeight::weight2)
        .doc("Weight of the third bone.")
        .field("weight3", &BoneWeight::weight3)
        .doc("Weight of the fourth bone.");
}

PEEL_REFLECT(Mesh, "Mesh") {
    type.doc("Vertex data and index lists. Everything may change every frame: the renderer uploads a mesh "
             "again when its version changed since the last draw, and only the parts that changed when it "
             "can tell which (changesSince).");
    type.property("vertexCount", &Mesh::vertexCount)
        .doc("Number of vertices.")
        .property("subMeshCount", &Mesh::subMeshCount)
        .doc("Number of index lists (one material each).");
}

} // namespace peel
