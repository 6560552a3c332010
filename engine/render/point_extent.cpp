/*
 * Grows a PointExtent over whole arrays: corners are copied into PointLanes, widened there, and
 * reach the extent again only at store().
 */
#include "engine/render/point_extent.h"

namespace peel {

void PointExtent::takeAll(const Vec3* points, size_t count) {
    PointLanes lanes(*this);
    for (size_t i = 0; i < count; ++i)
        lanes.take(points, i, count);
    lanes.store(*this);
}

size_t PointExtent::takeMarked(const Vec3* points, const uint8_t* marks, size_t count) {
    PointLanes lanes(*this);
    // Stays 0 too when point 0 is the only marked one.
    size_t last = 0;
    for (size_t i = 0; i < count; ++i)
        if (marks[i]) lanes.take(points, i, count), last = i;
    lanes.store(*this);
    return last;
}

} // namespace peel
