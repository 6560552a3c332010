#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/bounds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace peel {

// The lower and upper corners of the points taken in so far. Each corner
// follows glm::min and glm::max taken point by point, four lanes at a time
// where the processor has them.
struct PointExtent {
    Vec3 lo{1e30f}, hi{-1e30f};

    void take(const Vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    void takeAll(const Vec3* points, size_t count);
    // The points whose mark is not 0; returns the index of the last of
    // them (0 when there is none).
    size_t takeMarked(const Vec3* points, const uint8_t* marks, size_t count);

    bool empty() const { return lo.x > hi.x; }
    // Empty bounds when no point was taken.
    Bounds bounds() const { return empty() ? Bounds{} : Bounds::fromMinMax(lo, hi); }
};

// A PointExtent in the processor's four-wide registers while points are
// taken in from an array, for loops that take them one at a time; it is
// put back with store().
class PointLanes {
public:
#if defined(__SSE2__)
    explicit PointLanes(const PointExtent& e)
        : lo_(_mm_setr_ps(e.lo.x, e.lo.y, e.lo.z, 0)), hi_(_mm_setr_ps(e.hi.x, e.hi.y, e.hi.z, 0)) {}
    // Point i of an array of `count`. All but the last are read as four
    // floats, the fourth (the next point's x) landing in an unused lane.
    void take(const Vec3* points, size_t i, size_t count) {
        const __m128 p = load(points, i, count);
        // min(p, acc) keeps acc where they are equal or either is NaN, as
        // glm::min(acc, p) does (and likewise max).
        lo_ = _mm_min_ps(p, lo_);
        hi_ = _mm_max_ps(p, hi_);
    }
    // Three points at once (a triangle's corners), paired so that the
    // running corners wait on one step rather than three. Each of a, b and
    // c must have another point after it in the array (callers keep a spare
    // one at its end), so that every point is read as four floats without a
    // test. The corners are the same as three take() calls make, but for
    // which of two equal zeros (or of a NaN and a number) is kept.
    void take3(const Vec3* points, size_t a, size_t b, size_t c) {
        const __m128 pa = _mm_loadu_ps(&points[a].x), pb = _mm_loadu_ps(&points[b].x),
                     pc = _mm_loadu_ps(&points[c].x);
        lo_ = _mm_min_ps(_mm_min_ps(pa, pb), _mm_min_ps(pc, lo_));
        hi_ = _mm_max_ps(_mm_max_ps(pa, pb), _mm_max_ps(pc, hi_));
    }
    void store(PointExtent& e) const {
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, lo_);
        _mm_store_ps(h, hi_);
        e.lo = Vec3(l[0], l[1], l[2]);
        e.hi = Vec3(h[0], h[1], h[2]);
    }

private:
    static __m128 load(const Vec3* points, size_t i, size_t count) {
        return i + 1 < count ? _mm_loadu_ps(&points[i].x)
                             : _mm_setr_ps(points[i].x, points[i].y, points[i].z, 0);
    }
    __m128 lo_, hi_;
#else
    explicit PointLanes(const PointExtent& e) : e_(e) {}
    void take(const Vec3* points, size_t i, size_t) {
        e_.take(points[i]);
    }
    void take3(const Vec3* points, size_t a, size_t b, size_t c) {
        e_.take(points[a]);
        e_.take(points[b]);
        e_.take(points[c]);
    }
    void store(PointExtent& e) const {
        e = e_;
    }

private:
    PointExtent e_;
#endif
};

} // namespace peel
