#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"

namespace peel {

void Mesh::setVertices(std::span<const Vec3> v) {
    vertices_.assign(v.begin(), v.end());
    changed();
}
void Mesh::setVertices(std::vector<Vec3>&& v) {
    vertices_ = std::move(v);
    changed();
}
void Mesh::setNormals(std::span<const Vec3> n) {
    normals_.assign(n.begin(), n.end());
    changed();
}
void Mesh::setNormals(std::vector<Vec3>&& n) {
    normals_ = std::move(n);
    changed();
}
void Mesh::setUV(std::vector<Vec2>&& uv) {
    uv_ = std::move(uv);
    changed();
}
void Mesh::setBoneWeights(std::vector<BoneWeight>&& w) {
    boneWeights_ = std::move(w);
    changed();
}
void Mesh::setUV(std::span<const Vec2> uv) {
    uv_.assign(uv.begin(), uv.end());
    changed();
}
void Mesh::setTangents(std::span<const Vec4> t) {
    tangents_.assign(t.begin(), t.end());
    changed();
}
void Mesh::setColors(std::span<const Color> c) {
    colors_.assign(c.begin(), c.end());
    changed();
}
void Mesh::setBoneWeights(std::span<const BoneWeight> w) {
    boneWeights_.assign(w.begin(), w.end());
    changed();
}
void Mesh::setBindposes(std::span<const Mat4> b) {
    bindposes_.assign(b.begin(), b.end());
    changed();
}

void Mesh::setSubMeshCount(int count) {
    subMeshes_.resize(size_t(std::max(count, 0)));
    changed();
}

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

Bounds Mesh::boundsOf(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx, int base) {
    if (idx.empty()) return {};
    Vec3 lo(1e30f), hi(-1e30f);
    for (uint32_t i : idx) {
        size_t k = size_t(i) + size_t(base);
        if (k >= v.size()) continue;
        lo = glm::min(lo, v[k]);
        hi = glm::max(hi, v[k]);
    }
    if (lo.x > hi.x) return {};
    return Bounds::fromMinMax(lo, hi);
}

void Mesh::setIndices(std::span<const uint32_t> indices, MeshTopology topology, int index) {
    if (index < 0) return;
    if (index >= subMeshCount()) subMeshes_.resize(size_t(index) + 1);
    SubMesh& s = subMeshes_[size_t(index)];
    s.indices.assign(indices.begin(), indices.end());
    s.baseVertex = 0;
    s.topology = topology;
    s.bounds = boundsOf(vertices_, s.indices, 0);
    changed();
}

void Mesh::setTriangles(std::span<const int> indices) {
    if (subMeshes_.size() != 1) subMeshes_.resize(1);
    SubMesh& s = subMeshes_[0];
    s.indices.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        s.indices[i] = uint32_t(std::max(indices[i], 0));
    s.baseVertex = 0;
    s.topology = MeshTopology::Triangles;
    s.bounds = boundsOf(vertices_, s.indices, 0);
    recalculateBounds();
}

void Mesh::setTriangles(std::span<const uint32_t> indices, int index, bool calculateBounds, int baseVertex) {
    if (index < 0) return;
    if (index >= subMeshCount()) subMeshes_.resize(size_t(index) + 1);
    SubMesh& s = subMeshes_[size_t(index)];
    s.indices.assign(indices.begin(), indices.end());
    s.baseVertex = baseVertex;
    s.topology = MeshTopology::Triangles;
    s.bounds = boundsOf(vertices_, s.indices, baseVertex);
    if (calculateBounds)
        recalculateBounds();
    else
        changed();
}

void Mesh::setTriangles(std::vector<uint32_t>&& indices, int index, const Bounds& subMeshBounds) {
    if (index < 0) return;
    if (index >= subMeshCount()) subMeshes_.resize(size_t(index) + 1);
    SubMesh& s = subMeshes_[size_t(index)];
    s.indices = std::move(indices);
    s.baseVertex = 0;
    s.topology = MeshTopology::Triangles;
    s.bounds = subMeshBounds;
    changed();
}

Mesh Mesh::copyWithoutIndices() const {
    Mesh out;
    static_cast<Asset&>(out) = static_cast<const Asset&>(*this);
    out.dynamic = dynamic;
    out.vertices_ = vertices_;
    out.normals_ = normals_;
    out.uv_ = uv_;
    out.tangents_ = tangents_;
    out.colors_ = colors_;
    out.boneWeights_ = boneWeights_;
    out.bindposes_ = bindposes_;
    out.subMeshes_.resize(subMeshes_.size());
    for (size_t i = 0; i < subMeshes_.size(); ++i) {
        out.subMeshes_[i].baseVertex = subMeshes_[i].baseVertex;
        out.subMeshes_[i].topology = subMeshes_[i].topology;
        out.subMeshes_[i].bounds = subMeshes_[i].bounds;
    }
    out.indexFormat_ = indexFormat_;
    out.bounds_ = bounds_;
    return out;
}

void Mesh::setTriangles(std::span<const int> indices, int index, bool calculateBounds, int baseVertex) {
    std::vector<uint32_t> wide(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        wide[i] = uint32_t(std::max(indices[i], 0));
    setTriangles(std::span<const uint32_t>(wide), index, calculateBounds, baseVertex);
}

void Mesh::setTriangles(std::span<const uint16_t> indices, int index, bool calculateBounds, int baseVertex) {
    std::vector<uint32_t> wide(indices.begin(), indices.end());
    setTriangles(std::span<const uint32_t>(wide), index, calculateBounds, baseVertex);
}

bool Mesh::setIndexFormat(IndexFormat f) {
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
    for (const SubMesh& s : subMeshes_)
        for (uint32_t i : s.indices)
            if (i + uint32_t(s.baseVertex) > 0xFFFF) return IndexFormat::UInt32;
    return IndexFormat::UInt16;
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : vertices_) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        bounds_ = Bounds::fromMinMax(lo, hi);
    }
    for (SubMesh& s : subMeshes_)
        s.bounds = boundsOf(vertices_, s.indices, s.baseVertex);
    changed();
}

void Mesh::recalculateNormals() {
    normals_.assign(vertices_.size(), Vec3(0));
    const size_t n = vertices_.size();
    for (const SubMesh& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        const uint32_t base = uint32_t(s.baseVertex);
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i] + base, b = s.indices[i + 1] + base, c = s.indices[i + 2] + base;
            if (a >= n || b >= n || c >= n) continue;
            // Clockwise winding faces the viewer in a left-handed system:
            // (b - a) x (c - a) points towards the side the triangle faces.
            Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            normals_[a] += face;
            normals_[b] += face;
            normals_[c] += face;
        }
    }
    for (Vec3& v : normals_) {
        float len = glm::length(v);
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    changed();
}

void Mesh::recalculateTangents() {
    const size_t n = vertices_.size();
    std::vector<Vec3> tan(n, Vec3(0)), bit(n, Vec3(0));
    const bool haveUV = uv_.size() == n;
    const bool haveNormals = normals_.size() == n;
    if (haveUV) {
        for (const SubMesh& s : subMeshes_) {
            if (s.topology != MeshTopology::Triangles) continue;
            const uint32_t base = uint32_t(s.baseVertex);
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                uint32_t a = s.indices[i] + base, b = s.indices[i + 1] + base, c = s.indices[i + 2] + base;
                if (a >= n || b >= n || c >= n) continue;
                Vec3 e1 = vertices_[b] - vertices_[a], e2 = vertices_[c] - vertices_[a];
                Vec2 d1 = uv_[b] - uv_[a], d2 = uv_[c] - uv_[a];
                float det = d1.x * d2.y - d2.x * d1.y;
                if (std::abs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
                Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t k : {a, b, c}) {
                    tan[k] += t;
                    bit[k] += bt;
                }
            }
        }
    }
    tangents_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 nrm = haveNormals ? normals_[i] : Vec3(0, 1, 0);
        Vec3 t = tan[i] - nrm * glm::dot(nrm, tan[i]);
        if (glm::dot(t, t) < 1e-12f) {
            // No usable UVs: any direction perpendicular to the normal.
            Vec3 other = std::abs(nrm.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
            t = glm::cross(other, nrm);
        }
        t = glm::normalize(t);
        float w = glm::dot(glm::cross(nrm, t), bit[i]) < 0 ? -1.0f : 1.0f;
        tangents_[i] = Vec4(t, w);
    }
    changed();
}

void Mesh::clear() {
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
    type.field("boneIndex0", &BoneWeight::boneIndex0)
        .field("boneIndex1", &BoneWeight::boneIndex1)
        .field("boneIndex2", &BoneWeight::boneIndex2)
        .field("boneIndex3", &BoneWeight::boneIndex3)
        .field("weight0", &BoneWeight::weight0)
        .field("weight1", &BoneWeight::weight1)
        .field("weight2", &BoneWeight::weight2)
        .field("weight3", &BoneWeight::weight3);
}

PEEL_REFLECT(Mesh, "Mesh") {
    type.property("vertexCount", &Mesh::vertexCount).property("subMeshCount", &Mesh::subMeshCount);
}

} // namespace peel
