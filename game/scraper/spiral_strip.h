#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace peel {

// The geometry of a peeled strip: an initial block of length L and thickness
// t, then one cross-section of four vertices per extrusion. The strip is one
// unit wide along x, its thickness runs along z and it grows along +y.
//
// Beside the positions the strip keeps its vertex normals and its bounding
// box up to date as it changes, so that a growing frame does not have to
// recompute them from every triangle: a turn turns the normals, and an
// extrusion recomputes only the normals of the two cross-sections it joins.
class SpiralStrip {
public:
    // The initial block: eight vertices, twelve indices.
    void create(float unitLength, float thickness);
    // Turns every vertex about center.
    void rotate(const Quat& rotation, const Vec3& center);
    void shift(const Vec3& offset);
    // rotate(rotation, 0) followed by shift(offset), in one pass; the
    // positions come out exactly as from the two calls.
    void turnAndPush(const Quat& rotation, const Vec3& offset);
    // Appends a cross-section at the origin joined to the previous one.
    void extrude();

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return vertices_.size(); }

    // Area-weighted vertex normals: what recomputing them from all triangles
    // gives, up to rounding.
    const std::vector<Vec3>& normals() const { return normals_; }
    // The box around every vertex.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

    // The capsule that holds the finished strip: centre between vertex 0 and
    // vertex 49 (vertex 1 while the strip is shorter), radius to vertex V - 5.
    struct Fit {
        Vec3 center;
        float radius;
    };
    Fit fitCapsule() const;

private:
    // Recomputes the normals of the vertices from `first` on, from the
    // triangles among the last `indexWindow` indices (all that touch them).
    void refreshNormals(size_t first, size_t indexWindow);
    void refreshBounds() const;

    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    std::vector<Vec3> faceSums_; // unnormalised normals of the vertices being refreshed
    std::vector<Vec3> normals_;
    float thickness_ = 0;
    mutable Vec3 lo_{0}, hi_{0};
    mutable bool boundsStale_ = true;
};

} // namespace peel
