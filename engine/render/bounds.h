#pragma once
#include "engine/core/math.h"

namespace peel {

// An axis-aligned box: centre and half extents.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    void encapsulate(const Vec3& p) {
        Vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
        *this = fromMinMax(lo, hi);
    }
    // The box around this one after a transform.
    Bounds transformed(const Mat4& m) const;
    bool operator==(const Bounds&) const = default;
};

} // namespace peel
