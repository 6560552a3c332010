#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace peel {

// The geometry of a peeled strip: an initial block of length L and thickness
// t, then one cross-section of four vertices per extrusion. The strip is one
// unit wide along x, its thickness runs along z and it grows along +y.
class SpiralStrip {
public:
    // The initial block: eight vertices, twelve indices.
    void create(float unitLength, float thickness);
    // Turns every vertex about center.
    void rotate(const Quat& rotation, const Vec3& center);
    void shift(const Vec3& offset);
    // Appends a cross-section at the origin joined to the previous one.
    void extrude();

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return vertices_.size(); }

    // The capsule that holds the finished strip: centre between vertex 0 and
    // vertex 49 (vertex 1 while the strip is shorter), radius to vertex V - 5.
    struct Fit {
        Vec3 center;
        float radius;
    };
    Fit fitCapsule() const;

private:
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    float thickness_ = 0;
};

} // namespace peel
