/*
 * Describes a sphere to the collider base class: its shape key, closest point and bounds. All
 * scaled sizes go through worldRadius, so the queries agree on one radius.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"

namespace peel {

ColliderShapeKey SphereCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, radius, 0, 0, 0, 0};
    return k;
}

float SphereCollider::worldRadius(const Vec3& scale) const {
    // A sphere stays a sphere under uneven scale: radius 0.5 at scale (1,2,3) becomes 1.5.
    return std::abs(radius) * std::max({scale.x, scale.y, scale.z});
}

Vec3 SphereCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    Vec3 c = center * scale;
    float r = worldRadius(scale);
    Vec3 d = local - c;
    float len = glm::length(d);
    // Points inside or on the surface are their own closest point. For a non-negative r this also
    // keeps a zero len out of the division below.
    if (len <= r) return local;
    return c + d * (r / len);
}

Bounds SphereCollider::localBounds(const Vec3& scale) const {
    return {center * scale, Vec3(worldRadius(scale))};
}

PEEL_REFLECT(SphereCollider, "SphereCollider") {
    type.doc("A sphere of radius around center; the largest scale axis scales it.");
    type.base<Collider>()
        .field("center", &SphereCollider::center)
        .doc("Centre of the sphere in the object's local axes.")
        .field("radius", &SphereCollider::radius, ValidRange(NumberRange::above(0)))
        .doc("Radius, local units.");
}

} // namespace peel
