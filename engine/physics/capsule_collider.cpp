/*
 * Geometry of a capsule, treated as a segment along one axis with a radius around it.
 * worldDimensions turns the authored radius and height into a scaled radius and half segment, and
 * both the nearest point and the bounds start from those two numbers.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"

namespace peel {

ColliderShapeKey CapsuleCollider::shapeKey() const {
    ColliderShapeKey k;
    // Stores axis() and not direction, so an out-of-range direction gives the same key as 1, the
    // axis it falls back to.
    k.values = {center.x, center.y, center.z, radius, height, float(axis()), 0, 0};
    return k;
}

void CapsuleCollider::worldDimensions(const Vec3& scale, float& r, float& halfSegment) const {
    int a = axis();
    float s1 = scale[(a + 1) % 3], s2 = scale[(a + 2) % 3];
    r = std::abs(radius) * std::max(s1, s2);
    float h = std::abs(height) * scale[a];
    // Height includes the caps, so they are taken off; a capsule shorter than its diameter becomes
    // a sphere. Height 2, radius 0.5, axis y and scale (1, 3, 2) give r = 1 and halfSegment = 3 -
    // 1 = 2.
    halfSegment = std::max(0.0f, h * 0.5f - r);
}

Vec3 CapsuleCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    float r, half;
    worldDimensions(scale, r, half);
    Vec3 c = center * scale;
    Vec3 dir(0);
    dir[axis()] = 1;
    float s = std::clamp(glm::dot(local - c, dir), -half, half);
    Vec3 onSegment = c + dir * s;
    Vec3 d = local - onSegment;
    float len = glm::length(d);
    // Also covers a point on the segment itself, where len is 0 and the division below would fail.
    if (len <= r) return local;
    return onSegment + d * (r / len);
}

Bounds CapsuleCollider::localBounds(const Vec3& scale) const {
    float r, half;
    worldDimensions(scale, r, half);
    Vec3 e(r);
    e[axis()] += half;
    return {center * scale, e};
}

PEEL_REFLECT(CapsuleCollider, "CapsuleCollider") {
    type.doc("A capsule around center: height end to end (caps included) along the axis direction (0 = x, 1 "
             "= y, 2 = z), of radius.");
    type.base<Collider>()
        .field("center", &CapsuleCollider::center)
        .doc("Centre of the capsule in the object's local axes.")
        .field("radius", &CapsuleCollider::radius, ValidRange(NumberRange::above(0)))
        .doc("Radius of the capsule, local units.")
        .field("height", &CapsuleCollider::height, ValidRange(NumberRange::above(0)))
        .doc("Length end to end, caps included, local units.")
        .field("direction", &CapsuleCollider::direction, ValidRange(NumberRange::between(0, 2)))
        .doc("The axis the capsule lies along: 0 = x, 1 = y, 2 = z.");
}

} // namespace peel
