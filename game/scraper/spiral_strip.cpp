#include "game/scraper/spiral_strip.h"

namespace peel {

void SpiralStrip::create(float L, float t) {
    thickness_ = t;
    vertices_ = {{0, L, 0}, {1, L, 0}, {0, 0, 0}, {1, 0, 0}, {0, L, t}, {1, L, t}, {0, 0, t}, {1, 0, t}};
    // Front face at z = 0 facing -z, back face at z = t facing +z.
    triangles_ = {3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4};
}

void SpiralStrip::rotate(const Quat& rotation, const Vec3& center) {
    for (Vec3& v : vertices_) v = rotation * (v - center) + center;
}

void SpiralStrip::shift(const Vec3& offset) {
    for (Vec3& v : vertices_) v += offset;
}

void SpiralStrip::extrude() {
    const uint32_t V = uint32_t(vertices_.size());
    const float t = thickness_;
    vertices_.insert(vertices_.end(), {{0, 0, 0}, {1, 0, 0}, {0, 0, t}, {1, 0, t}});
    // The new front edge joins the first two vertices of the group before it,
    // the new back edge its last two.
    triangles_.insert(triangles_.end(), {V, V - 3, V + 1, V, V - 4, V - 3, V + 2, V + 3, V - 1, V + 2, V - 1, V - 2});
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
