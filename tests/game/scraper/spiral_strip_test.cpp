#include <gtest/gtest.h>

#include "game/scraper/spiral_strip.h"

namespace peel {
namespace {

TEST(SpiralStrip, InitialBlockLayout) {
    SpiralStrip s;
    s.create(0.5f, 0.1f);
    std::vector<Vec3> expected = {{0, 0.5f, 0}, {1, 0.5f, 0}, {0, 0, 0}, {1, 0, 0},
                                  {0, 0.5f, 0.1f}, {1, 0.5f, 0.1f}, {0, 0, 0.1f}, {1, 0, 0.1f}};
    EXPECT_EQ(s.vertices(), expected);
    EXPECT_EQ(s.triangles(), (std::vector<uint32_t>{3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4}));
}

TEST(SpiralStrip, ExtrusionAppendsFourVerticesAndTwelveIndices) {
    SpiralStrip s;
    s.create(1, 0.2f);
    s.extrude();
    ASSERT_EQ(s.vertexCount(), 12u);
    EXPECT_EQ(s.vertices()[10], Vec3(0, 0, 0.2f));
    std::vector<uint32_t> tail(s.triangles().end() - 12, s.triangles().end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{8, 5, 9, 8, 4, 5, 10, 11, 7, 10, 7, 6}));
    for (int i = 0; i < 9; ++i) s.extrude();
    EXPECT_EQ(s.vertexCount(), 8u + 4u * 10u);
    EXPECT_EQ(s.triangles().size(), 12u + 12u * 10u);
    for (uint32_t idx : s.triangles()) EXPECT_LT(idx, s.vertexCount());
}

TEST(SpiralStrip, CapsuleFitUsesVertexOneUntilTheStripIsLongEnough) {
    struct Case {
        int extrusions;
        size_t farVertex;
    };
    for (Case c : {Case{0, 1}, Case{10, 1}, Case{11, 49}}) {
        SCOPED_TRACE(c.extrusions);
        SpiralStrip s;
        s.create(1, 0.1f);
        for (int i = 0; i < c.extrusions; ++i) {
            s.rotate(math::euler(-10, 0, 0), Vec3(0));
            s.shift({0, 1, 0});
            s.extrude();
        }
        auto fit = s.fitCapsule();
        const auto& v = s.vertices();
        Vec3 center = (v[0] + v[c.farVertex]) * 0.5f;
        EXPECT_TRUE(math::approximately(fit.center, center));
        EXPECT_NEAR(fit.radius, glm::length(v[v.size() - 5] - center) - 0.05f, 1e-5f);
    }
}

TEST(SpiralStrip, WithoutRotationCrossSectionsDriftApartAlongY) {
    SpiralStrip s;
    s.create(1, 0.1f);
    s.shift({0, 1.5f, 0});
    s.extrude();
    s.shift({0, 1.7f, 0});
    s.extrude();
    const auto& v = s.vertices();
    EXPECT_FLOAT_EQ(v[8].y - v[12].y, 1.7f);
    EXPECT_FLOAT_EQ(v[2].y - v[8].y, 1.5f);
}

} // namespace
} // namespace peel
