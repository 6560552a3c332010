#pragma once
// The spiral generator as it was built first, kept as the reference the
// game's generator is held to: every frame it turns and pushes every vertex,
// recomputes the normals of the newest cross-sections, and hands the whole
// strip to its mesh. The game's generator must give its fitted capsule and
// the vertices that fit reads exactly the values this one gives; the test
// compares them over long strokes and the benchmark compares the cost of a
// frame.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace peel::reference {

class Spiral {
public:
    void create(float L, float t) {
        thickness_ = t;
        vertices_ = {{0, L, 0}, {1, L, 0}, {0, 0, 0}, {1, 0, 0}, {0, L, t}, {1, L, t}, {0, 0, t}, {1, 0, t}};
        triangles_ = {3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4};
        normals_.assign(vertices_.size(), Vec3(0));
        refreshNormals(0, triangles_.size());
    }

    // One growing frame: Rotate(rotation, origin), then Shift(push), then ExtrudeSpiral().
    void frame(const Quat& rotation, const Vec3& push) {
        turnAndPush(rotation, push);
        extrude();
    }

    void rotate(const Quat& rotation, const Vec3& center) {
        for (Vec3& v : vertices_)
            v = rotation * (v - center) + center;
        for (Vec3& n : normals_)
            n = rotation * n;
    }
    void shift(const Vec3& offset) {
        for (Vec3& v : vertices_)
            v += offset;
    }

    void turnAndPush(const Quat& rotation, const Vec3& offset) {
        const Vec3 origin(0);
        Vec3 lo(1e30f), hi(-1e30f);
        for (Vec3& v : vertices_) {
            v = rotation * (v - origin) + origin;
            v += offset;
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        const glm::mat3 turn = glm::mat3_cast(rotation);
        for (Vec3& n : normals_)
            n = turn * n;
        lo_ = lo;
        hi_ = hi;
    }

    void extrude() {
        const uint32_t V = uint32_t(vertices_.size());
        const float t = thickness_;
        vertices_.insert(vertices_.end(), {{0, 0, 0}, {1, 0, 0}, {0, 0, t}, {1, 0, t}});
        triangles_.insert(triangles_.end(),
                          {V, V - 3, V + 1, V, V - 4, V - 3, V + 2, V + 3, V - 1, V + 2, V - 1, V - 2});
        normals_.resize(vertices_.size());
        refreshNormals(V - 4, std::min<size_t>(triangles_.size(), 24));
        for (size_t k = V; k < vertices_.size(); ++k) {
            lo_ = glm::min(lo_, vertices_[k]);
            hi_ = glm::max(hi_, vertices_[k]);
        }
    }

    // What UpdateMesh() handed the mesh every frame: the whole strip.
    void handTo(Mesh& mesh) const {
        mesh.setVertices(std::span<const Vec3>(vertices_));
        mesh.setTriangles(std::span<const uint32_t>(triangles_), 0, false);
        mesh.setNormals(std::span<const Vec3>(normals_));
        mesh.setBounds(Bounds::fromMinMax(lo_, hi_));
    }

    struct Fit {
        Vec3 center;
        float radius;
    };
    Fit fitCapsule() const {
        Fit fit{};
        if (vertices_.size() < 5) return fit;
        const Vec3& far = vertices_.size() > 49 ? vertices_[49] : vertices_[1];
        fit.center = (vertices_[0] + far) * 0.5f;
        fit.radius = glm::length(vertices_[vertices_.size() - 5] - fit.center) - 0.05f;
        return fit;
    }

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    const std::vector<Vec3>& normals() const { return normals_; }

private:
    void refreshNormals(size_t first, size_t indexWindow) {
        const size_t n = vertices_.size();
        sums_.assign(n - first, Vec3(0));
        for (size_t i = triangles_.size() - indexWindow; i + 2 < triangles_.size(); i += 3) {
            const uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
            const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            for (uint32_t k : {a, b, c})
                if (k >= first) sums_[k - first] += face;
        }
        for (size_t k = first; k < n; ++k) {
            const float len = glm::length(sums_[k - first]);
            normals_[k] = len > 1e-12f ? sums_[k - first] / len : Vec3(0, 1, 0);
        }
    }

    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    std::vector<Vec3> normals_;
    std::vector<Vec3> sums_;
    float thickness_ = 0;
    Vec3 lo_{0}, hi_{0};
};

} // namespace peel::reference
