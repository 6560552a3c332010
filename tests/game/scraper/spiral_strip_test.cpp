/*
 * Exercises a strip mesh that begins as an eight-vertex block and gains four vertices and twelve
 * indices with each extrusion. The tests turn and shift the strip between extrusions, so the
 * sections already made move away while a new one starts again at y 0. Exact vertex and index
 * order is checked first, then the fitted capsule, and last the strip runs in step with a
 * reference spiral and is compared with it.
 */
#include <gtest/gtest.h>

#include "game/scraper/spiral_strip.h"
#include "reference_spiral.h"

namespace peel {
namespace {

TEST(SpiralStrip, InitialBlockLayout) {
    SpiralStrip s;
    s.create(0.5f, 0.1f);
    std::vector<Vec3> expected = {{0, 0.5f, 0},    {1, 0.5f, 0},    {0, 0, 0},    {1, 0, 0},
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
    // The appended vertices 8 to 11 join the block's last four: 8 and 9 are stitched to 4 and 5,
    // 10 and 11 to 6 and 7.
    EXPECT_EQ(tail, (std::vector<uint32_t>{8, 5, 9, 8, 4, 5, 10, 11, 7, 10, 7, 6}));
    for (int i = 0; i < 9; ++i)
        s.extrude();
    EXPECT_EQ(s.vertexCount(), 8u + 4u * 10u);
    EXPECT_EQ(s.triangles().size(), 12u + 12u * 10u);
    for (uint32_t idx : s.triangles())
        EXPECT_LT(idx, s.vertexCount());
}

TEST(SpiralStrip, CapsuleFitUsesVertexOneUntilTheStripIsLongEnough) {
    struct Case {
        int extrusions;
        size_t farVertex;
    };
    // Ten extrusions give 8 + 4 * 10 = 48 vertices, so index 49 does not exist yet; the eleventh
    // makes 52 and the far vertex can switch from 1 to 49.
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
        // The fifth vertex from the end sets the radius, which is less by half of the 0.1 given to
        // create.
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
    // Vertex 2 took both shifts and stands at 1.5 + 1.7 = 3.2, vertex 8 took the second alone, and
    // vertex 12 took none.
    EXPECT_FLOAT_EQ(v[2].y - v[8].y, 1.5f);
}

// Turns about other centres and plain shifts, between extrusions, leave the
// vertices where moving every one of them puts them: the ones the fit reads
// to the bit, the rest up to rounding; the placement shows the stored strip there.
TEST(SpiralStrip, AnyTurnAndShiftMovesItLikeMovingEveryVertex) {
    SpiralStrip s;
    reference::Spiral r;
    s.create(0.3f, 0.05f);
    r.create(0.3f, 0.05f);
    const Quat turn = math::euler(-11, 3, 2);
    for (int i = 0; i < 80; ++i) {
        const Vec3 centre(0.5f, float(i % 7) * 0.1f, -0.2f);
        s.rotate(turn, centre);
        r.rotate(turn, centre);
        s.shift({0.01f, 0.2f + float(i) * 0.01f, 0});
        r.shift({0.01f, 0.2f + float(i) * 0.01f, 0});
        if (i % 3 == 0) {
            s.turnAndPush(turn, {0, 0.1f, 0});
            r.turnAndPush(turn, {0, 0.1f, 0});
        }
        s.extrude();
        r.extrude();
    }
    const auto& exact = r.vertices();
    const size_t V = exact.size();
    ASSERT_EQ(s.vertexCount(), V);
    EXPECT_EQ(s.triangles(), r.triangles());
    // The fit reads 0, 1, 49 and V - 5; after 80 extrusions V is 328, so the last of these is 323.
    for (size_t i : {size_t(0), size_t(1), size_t(49), V - 8, V - 5, V - 1})
        EXPECT_EQ(s.vertex(i), exact[i]) << i;
    EXPECT_EQ(s.fitCapsule().center, r.fitCapsule().center);
    EXPECT_EQ(s.fitCapsule().radius, r.fitCapsule().radius);
    const Mat4 placement = s.placement();
    const std::vector<Vec3> now = s.vertices();
    for (size_t i = 0; i < V; ++i) {
        EXPECT_LT(glm::distance(now[i], exact[i]), 1e-4f) << i;
        EXPECT_LT(glm::distance(Vec3(placement * Vec4(s.storedVertices()[i], 1)), exact[i]), 1e-4f) << i;
    }
}

} // namespace
} // namespace peel
