#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace peel {

// The geometry of a peeled strip: an initial block of length L and thickness
// t, then one cross-section of four vertices per extrusion. The strip is one
// unit wide along x, its thickness runs along z and it grows along +y.
//
// Every frame the whole strip turns and is pushed along. Rather than moving
// every vertex, the strip keeps one running transform (its placement) from
// the frame its cross-sections are stored in to where they are now, and
// stores each new cross-section once, in the frame the strip has when the
// cross-section is made. A frame thus costs the same however long the strip
// has grown, and a mesh can take the strip by appending to what it has.
//
// The vertices the game reads (those the capsule fit takes: 0, 1, 49 and
// the two newest cross-sections) are also carried one by one through the
// very float arithmetic that moving every vertex each frame does, so they are
// exactly where that would put them. Every other vertex is its stored
// position through the placement: the same up to rounding.
class SpiralStrip {
public:
    // The initial block: eight vertices, twelve indices.
    void create(float unitLength, float thickness);
    // Turns every vertex about center.
    void rotate(const Quat& rotation, const Vec3& center);
    void shift(const Vec3& offset);
    // rotate(rotation, 0) followed by shift(offset).
    void turnAndPush(const Quat& rotation, const Vec3& offset);
    // Appends a cross-section at the origin joined to the previous one.
    void extrude();

    size_t vertexCount() const { return stored_.size(); }
    // Where vertex i is now.
    Vec3 vertex(size_t i) const;
    // Every vertex where it is now (a pass over the whole strip).
    std::vector<Vec3> vertices() const;
    const std::vector<uint32_t>& triangles() const { return triangles_; }

    // The strip as a mesh holds it: positions and area-weighted normals in
    // the stored frame, and the placement that shows them where they are.
    const std::vector<Vec3>& storedVertices() const { return stored_; }
    const std::vector<Vec3>& storedNormals() const { return normals_; }
    Mat4 placement() const;
    // The box around the stored positions.
    Vec3 storedMin() const { return lo_; }
    Vec3 storedMax() const { return hi_; }
    // Counts the calls to create(): a mesh that took an earlier strip must
    // take this one whole.
    uint64_t revision() const { return revision_; }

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
    // Turns about center (when rotation is given), then adds offset (when
    // given), to the placement and to every vertex followed exactly.
    void move(const Quat* rotation, const Vec3& center, const Vec3* offset);

    static constexpr size_t Tail = 8; // the two newest cross-sections
    static constexpr uint32_t Followed[] = {0, 1, 49};

    std::vector<Vec3> stored_;
    std::vector<uint32_t> triangles_;
    std::vector<Vec3> normals_;
    std::vector<Vec3> faceSums_; // unnormalised normals of the vertices being refreshed
    float thickness_ = 0;
    Vec3 lo_{0}, hi_{0};
    uint64_t revision_ = 0;
    // now = linear_ * stored + offset_
    glm::dmat3 linear_{1};
    glm::dvec3 offset_{0};
    // Exact positions: of the last Tail vertices, and of the followed ones
    // that have left the tail (by index).
    Vec3 tail_[Tail];
    struct Exact {
        uint32_t index;
        Vec3 at;
    };
    std::vector<Exact> exact_;
};

} // namespace peel
