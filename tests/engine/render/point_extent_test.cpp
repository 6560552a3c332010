#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/render/point_extent.h"

namespace peel {
namespace {

// Corners as glm::min and glm::max give them taken point by point.
PointExtent plain(const std::vector<Vec3>& points, const std::vector<uint8_t>* marks = nullptr) {
    PointExtent e;
    for (size_t i = 0; i < points.size(); ++i)
        if (!marks || (*marks)[i]) e.take(points[i]);
    return e;
}

void expectSame(const PointExtent& a, const PointExtent& b) {
    EXPECT_EQ(a.lo, b.lo);
    EXPECT_EQ(a.hi, b.hi);
}

// Whole arrays, marked points and triangles' corners give the corners of
// taking each point in turn, at every length (the last point is read apart
// from the others), with zeros, infinities and NaNs among them.
TEST(PointExtent, EveryWayOfTakingPointsGivesTheCornersOfTakingThemOneByOne) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-100, 100);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 200u}) {
        SCOPED_TRACE(n);
        std::vector<Vec3> points;
        std::vector<uint8_t> marks;
        for (size_t i = 0; i < n; ++i) {
            points.push_back({d(rng), d(rng), d(rng)});
            marks.push_back(uint8_t(rng() % 3 == 0));
        }
        if (n > 4) points[2] = Vec3(inf, -inf, 0), points[4].y = nan, marks[4] = 1;
        PointExtent all;
        all.takeAll(points.data(), points.size());
        expectSame(all, plain(points));
        PointExtent marked;
        const size_t last = marked.takeMarked(points.data(), marks.data(), n);
        expectSame(marked, plain(points, &marks));
        size_t lastMarked = 0;
        for (size_t i = 0; i < n; ++i)
            if (marks[i]) lastMarked = i;
        EXPECT_EQ(last, lastMarked);
        EXPECT_EQ(marked.empty(), plain(points, &marks).empty());
    }
    // Corners of triangles, the array carrying a spare point at its end.
    std::vector<Vec3> points;
    for (int i = 0; i < 64; ++i)
        points.push_back({d(rng), d(rng), d(rng)});
    PointExtent corners, oneByOne;
    PointLanes lanes(corners);
    for (int t = 0; t < 40; ++t) {
        const size_t a = rng() % 63, b = rng() % 63, c = rng() % 63;
        lanes.take3(points.data(), a, b, c);
        oneByOne.take(points[a]), oneByOne.take(points[b]), oneByOne.take(points[c]);
    }
    lanes.store(corners);
    expectSame(corners, oneByOne);
}

TEST(PointExtent, NoPointsGiveEmptyBounds) {
    PointExtent e;
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.bounds(), Bounds{});
    e.take(Vec3(1, 2, 3));
    EXPECT_EQ(e.bounds().center, Vec3(1, 2, 3));
    EXPECT_EQ(e.bounds().extents, Vec3(0));
}

} // namespace
} // namespace peel
