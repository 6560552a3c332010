#include "game/scraper/spiral_strip.h"

#include <algorithm>

namespace peel {

namespace {
Vec3 normalised(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0, 1, 0);
}

// The linear map `rotation * v` is for a float quaternion (which may be a
// hair off unit length): the placement must turn stored positions the way
// moving each vertex would.
glm::dmat3 linearOf(const Quat& q) {
    const glm::dvec3 u(q.x, q.y, q.z);
    const double w = q.w;
    glm::dmat3 m(1);
    for (int i = 0; i < 3; ++i) {
        glm::dvec3 e(0);
        e[i] = 1;
        const glm::dvec3 uv = glm::cross(u, e);
        const glm::dvec3 uuv = glm::cross(u, uv);
        m[i] = e + (uv * w + uuv) * 2.0;
    }
    return m;
}
} // namespace

void SpiralStrip::create(float L, float t) {
    ++revision_;
    thickness_ = t;
    linear_ = glm::dmat3(1);
    offset_ = glm::dvec3(0);
    stored_ = {{0, L, 0}, {1, L, 0}, {0, 0, 0}, {1, 0, 0}, {0, L, t}, {1, L, t}, {0, 0, t}, {1, 0, t}};
    // Front face at z = 0 facing -z, back face at z = t facing +z.
    triangles_ = {3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4};
    normals_.assign(stored_.size(), Vec3(0));
    refreshNormals(0, triangles_.size());
    lo_ = hi_ = stored_[0];
    for (const Vec3& v : stored_) {
        lo_ = glm::min(lo_, v);
        hi_ = glm::max(hi_, v);
    }
    std::copy(stored_.begin(), stored_.end(), tail_);
    exact_.clear();
}

void SpiralStrip::move(const Quat* rotation, const Vec3& center, const Vec3* offset) {
    // The exact positions, with the expressions every vertex went through
    // when each one was moved.
    const size_t inTail = std::min(Tail, stored_.size());
    auto exactly = [&](Vec3& v) {
        if (rotation) v = *rotation * (v - center) + center;
        if (offset) v += *offset;
    };
    for (size_t k = Tail - inTail; k < Tail; ++k)
        exactly(tail_[k]);
    for (Exact& e : exact_)
        exactly(e.at);

    if (rotation) {
        const glm::dmat3 turn = linearOf(*rotation);
        const glm::dvec3 c(center);
        linear_ = turn * linear_;
        offset_ = turn * (offset_ - c) + c;
    }
    if (offset) offset_ += glm::dvec3(*offset);
}

void SpiralStrip::rotate(const Quat& rotation, const Vec3& center) {
    move(&rotation, center, nullptr);
}

void SpiralStrip::shift(const Vec3& offset) {
    move(nullptr, Vec3(0), &offset);
}

void SpiralStrip::turnAndPush(const Quat& rotation, const Vec3& offset) {
    move(&rotation, Vec3(0), &offset);
}

void SpiralStrip::extrude() {
    const uint32_t V = uint32_t(stored_.size());
    const float t = thickness_;
    const Vec3 section[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, t}, {1, 0, t}};
    // Stored in the frame the strip has now.
    const glm::dmat3 back = glm::inverse(linear_);
    for (const Vec3& c : section) {
        const Vec3 s(back * (glm::dvec3(c) - offset_));
        stored_.push_back(s);
        lo_ = glm::min(lo_, s);
        hi_ = glm::max(hi_, s);
    }
    // The new front edge joins the first two vertices of the group before it,
    // the new back edge its last two.
    triangles_.insert(triangles_.end(),
                      {V, V - 3, V + 1, V, V - 4, V - 3, V + 2, V + 3, V - 1, V + 2, V - 1, V - 2});
    normals_.resize(stored_.size());
    // A group is touched only by the extrusion that made it and the next one;
    // the first extrusion's predecessor also by the block's back face.
    refreshNormals(V - 4, std::min<size_t>(triangles_.size(), 24));

    // The oldest group of the tail leaves it; the followed vertices among it
    // go on being moved exactly.
    for (size_t k = 0; k < 4; ++k) {
        const uint32_t index = V - uint32_t(Tail) + uint32_t(k);
        if (std::find(std::begin(Followed), std::end(Followed), index) != std::end(Followed))
            exact_.push_back({index, tail_[k]});
    }
    std::copy(tail_ + 4, tail_ + Tail, tail_);
    std::copy(section, section + 4, tail_ + 4);
}

Vec3 SpiralStrip::vertex(size_t i) const {
    const size_t n = stored_.size();
    if (i >= n) return Vec3(0);
    if (i + Tail >= n) return tail_[i + Tail - n];
    for (const Exact& e : exact_)
        if (e.index == i) return e.at;
    return Vec3(linear_ * glm::dvec3(stored_[i]) + offset_);
}

std::vector<Vec3> SpiralStrip::vertices() const {
    std::vector<Vec3> out(stored_.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Vec3(linear_ * glm::dvec3(stored_[i]) + offset_);
    for (const Exact& e : exact_)
        out[e.index] = e.at;
    for (size_t i = out.size() - std::min(Tail, out.size()); i < out.size(); ++i)
        out[i] = vertex(i);
    return out;
}

Mat4 SpiralStrip::placement() const {
    Mat4 m(1);
    for (int c = 0; c < 3; ++c)
        m[c] = Vec4(Vec3(linear_[c]), 0);
    m[3] = Vec4(Vec3(offset_), 1);
    return m;
}

void SpiralStrip::refreshNormals(size_t first, size_t indexWindow) {
    const size_t n = stored_.size();
    faceSums_.assign(n - first, Vec3(0));
    // In triangle order, as a full recomputation would add them.
    for (size_t i = triangles_.size() - indexWindow; i + 2 < triangles_.size(); i += 3) {
        const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        const Vec3 face = glm::cross(stored_[b] - stored_[a], stored_[c] - stored_[a]);
        for (uint32_t k : {a, b, c})
            if (k >= first) faceSums_[k - first] += face;
    }
    for (size_t k = first; k < n; ++k)
        normals_[k] = normalised(faceSums_[k - first]);
}

SpiralStrip::Fit SpiralStrip::fitCapsule() const {
    Fit fit{};
    const size_t n = stored_.size();
    if (n < 5) return fit;
    const Vec3 far = n > 49 ? vertex(49) : vertex(1);
    fit.center = (vertex(0) + far) * 0.5f;
    fit.radius = glm::length(vertex(n - 5) - fit.center) - 0.05f;
    return fit;
}

} // namespace peel
