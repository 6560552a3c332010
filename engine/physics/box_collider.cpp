/*
 * Describes an axis-aligned box in the collider's own frame, with scale applied to the shape: its
 * key for rebuild checks, its nearest point and its bounds.
 */
#include "engine/physics/box_collider.h"

#include "engine/reflect/type_builder.h"
#include "engine/reflect/valid_range.h"

namespace peel {

ColliderShapeKey BoxCollider::shapeKey() const {
    ColliderShapeKey k;
    k.values = {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
    return k;
}

Vec3 BoxCollider::closestPointLocal(const Vec3& local, const Vec3& scale) const {
    Vec3 c = center * scale;
    // Taking the absolute value keeps c - half below c + half even for a negative size, as clamp
    // needs. With centre 1, size 2 and scale 3 the range is 0 to 6, so 8 gives 6.
    Vec3 half = glm::abs(size * scale) * 0.5f;
    return glm::clamp(local, c - half, c + half);
}

Bounds BoxCollider::localBounds(const Vec3& scale) const {
    return {center * scale, glm::abs(size * scale) * 0.5f};
}

PEEL_REFLECT(BoxCollider, "BoxCollider") {
    type.doc("A box of size around center, in the object's local axes.");
    type.base<Collider>()
        .field("center", &BoxCollider::center)
        .doc("Centre of the box in the object's local axes.")
        .field("size", &BoxCollider::size, ValidRange(NumberRange::above(0)))
        .doc("Edge lengths of the box, local units.");
}

} // namespace peel
