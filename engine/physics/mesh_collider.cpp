/*
 * Answers shape questions for a collider backed by a shared triangle mesh: a key for its shape,
 * the nearest point on it and the box around it. Both geometric queries multiply the mesh's placed
 * vertices by the scale before measuring, so points go in and come out in scaled local space.
 * Without a mesh they return the query point or a default box.
 */
#include "engine/physics/mesh_collider.h"

#include <limits>

#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"

namespace peel {

ColliderShapeKey MeshCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values[0] = convex ? 1.0f : 0.0f;
    k.mesh = sharedMesh.get();
    // One mesh at two versions gives two different keys, though the pointer is the same.
    k.meshVersion = sharedMesh ? sharedMesh->version() : 0;
    return k;
}

namespace {
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Ericson, Real-Time Collision Detection 5.1.5.
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // Corners and edges come before the face. A triangle collapsed to a point has d1 = d2 = 0 and
    // ends here, before any division.
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // With a (0,0,0), b (2,0,0), c (0,2,0) and p (1,-1,0): d1 = 2, d3 = -2, vc = -8, giving a + ab
    // * 2/4 = (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}
} // namespace

Vec3 MeshCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    if (!sharedMesh) return local;
    const std::vector<Vec3> v = sharedMesh->placedVertices();
    std::vector<uint32_t> tri = sharedMesh->triangles();
    Vec3 best = local;
    float bestD = std::numeric_limits<float>::max();
    // Inside a closed convex hull the point lies on the same side of every face.
    bool anyFront = false, anyBack = false;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] >= v.size() || tri[i + 1] >= v.size() || tri[i + 2] >= v.size()) continue;
        Vec3 a = v[tri[i]] * scale, b = v[tri[i + 1]] * scale, c = v[tri[i + 2]] * scale;
        Vec3 q = closestOnTriangle(local, a, b, c);
        float d = glm::dot(q - local, q - local);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
        Vec3 n = glm::cross(b - a, c - a);
        // Only the sign counts, so n stays unnormalized. Requiring one common side rather than the
        // back works for either winding, also when a negative scale mirrors the mesh.
        float side = glm::dot(local - a, n);
        if (side > 0) anyFront = true;
        if (side < 0) anyBack = true;
    }
    bool inside = convex && !tri.empty() && !(anyFront && anyBack);
    return inside ? local : best;
}

Bounds MeshCollider::localBounds(const Vec3& scale) const {
    if (!sharedMesh || sharedMesh->vertices().empty()) return {};
    const std::vector<Vec3> placed = sharedMesh->placedVertices();
    // Starts at a vertex, not the origin, which would stretch the box of a mesh lying away from
    // it.
    Bounds b{placed[0] * scale, Vec3(0)};
    for (const Vec3& p : placed)
        b.encapsulate(p * scale);
    return b;
}

PEEL_REFLECT(MeshCollider, "MeshCollider") {
    type.doc("A triangle mesh. Static colliders use the triangles as they are; a collider that moves with a "
             "rigid body needs convex and uses the convex hull of the vertices (a concave one on a body is "
             "treated as convex, with a warning).");
    type.base<Collider>()
        .field("sharedMesh", &MeshCollider::sharedMesh)
        .doc("The mesh whose triangles make the shape.")
        .field("convex", &MeshCollider::convex)
        .doc("Use the convex hull (needed on a moving body).");
}

} // namespace peel
