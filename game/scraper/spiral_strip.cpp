#include "game/scraper/spiral_strip.h"

#include <algorithm>

namespace peel {

namespace {
Vec3 normalised(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0, 1, 0);
}
} // namespace

void SpiralStrip::create(float L, float t) {
    thickness_ = t;
    vertices_ = {{0, L, 0}, {1, L, 0}, {0, 0, 0}, {1, 0, 0}, {0, L, t}, {1, L, t}, {0, 0, t}, {1, 0, t}};
    // Front face at z = 0 facing -z, back face at z = t facing +z.
    triangles_ = {3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4};
    normals_.assign(vertices_.size(), Vec3(0));
    refreshNormals(0, triangles_.size());
    boundsStale_ = true;
}

void SpiralStrip::rotate(const Quat& rotation, const Vec3& center) {
    for (Vec3& v : vertices_) v = rotation * (v - center) + center;
    for (Vec3& n : normals_) n = rotation * n;
    boundsStale_ = true;
}

void SpiralStrip::shift(const Vec3& offset) {
    for (Vec3& v : vertices_) v += offset;
    if (!boundsStale_) {
        lo_ += offset;
        hi_ += offset;
    }
}

void SpiralStrip::turnAndPush(const Quat& rotation, const Vec3& offset) {
    // The same arithmetic as rotate about the origin, then shift: the centre
    // terms are exact zeros, so every position matches to the bit.
    const Vec3 origin(0);
    Vec3 lo(1e30f), hi(-1e30f);
    for (Vec3& v : vertices_) {
        v = rotation * (v - origin) + origin;
        v += offset;
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Normals need no bit-exactness: a matrix turns them with less arithmetic.
    const glm::mat3 turn = glm::mat3_cast(rotation);
    for (Vec3& n : normals_) n = turn * n;
    lo_ = lo;
    hi_ = hi;
    boundsStale_ = vertices_.empty();
}

void SpiralStrip::extrude() {
    const uint32_t V = uint32_t(vertices_.size());
    const float t = thickness_;
    vertices_.insert(vertices_.end(), {{0, 0, 0}, {1, 0, 0}, {0, 0, t}, {1, 0, t}});
    // The new front edge joins the first two vertices of the group before it,
    // the new back edge its last two.
    triangles_.insert(triangles_.end(), {V, V - 3, V + 1, V, V - 4, V - 3, V + 2, V + 3, V - 1, V + 2, V - 1, V - 2});
    normals_.resize(vertices_.size());
    // A group is touched only by the extrusion that made it and the next one;
    // the first extrusion's predecessor also by the block's back face.
    refreshNormals(V - 4, std::min<size_t>(triangles_.size(), 24));
    if (!boundsStale_)
        for (size_t k = V; k < vertices_.size(); ++k) {
            lo_ = glm::min(lo_, vertices_[k]);
            hi_ = glm::max(hi_, vertices_[k]);
        }
}

void SpiralStrip::refreshNormals(size_t first, size_t indexWindow) {
    const size_t n = vertices_.size();
    faceSums_.assign(n - first, Vec3(0));
    // In triangle order, as a full recomputation would add them.
    for (size_t i = triangles_.size() - indexWindow; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        for (uint32_t k : {a, b, c})
            if (k >= first) faceSums_[k - first] += face;
    }
    for (size_t k = first; k < n; ++k) normals_[k] = normalised(faceSums_[k - first]);
}

void SpiralStrip::refreshBounds() const {
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    lo_ = lo;
    hi_ = hi;
    boundsStale_ = false;
}

Vec3 SpiralStrip::boundsMin() const {
    if (vertices_.empty()) return Vec3(0);
    if (boundsStale_) refreshBounds();
    return lo_;
}

Vec3 SpiralStrip::boundsMax() const {
    if (vertices_.empty()) return Vec3(0);
    if (boundsStale_) refreshBounds();
    return hi_;
}

SpiralStrip::Fit SpiralStrip::fitCapsule() const {
    Fit fit{};
    if (vertices_.size() < 5) return fit;
    const Vec3& far = vertices_.size() > 49 ? vertices_[49] : vertices_[1];
    fit.center = (vertices_[0] + far) * 0.5f;
    fit.radius = glm::length(vertices_[vertices_.size() - 5] - fit.center) - 0.05f;
    return fit;
}

} // namespace peel
