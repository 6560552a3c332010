#include "engine/reflect/type_registry.h"
#include "engine/reflect/value_traits.h"
#include "reference_spiral.h"
#include "scraper_fixture.h"

namespace peel::test {
namespace {

class Generator : public ScraperTest {
public:
    // A spiral generator standing on its own (no press handler, so time runs).
    MeshGenerator& make(const Vec3& curl = Vec3(-10, 0, 0), float lifeSpan = 3, float unitLength = 0.05f) {
        GameObject& go = object("Spiral", {0, 0, 2});
        go.setTag("spirel");
        auto& g = go.addComponent<MeshGenerator>();
        g.unitLength = unitLength;
        g.thickness = 0.02f;
        g.rotationEulerAngles = curl;
        g.startingEulerAngles = {0, 90, 0};
        g.spiralVelocity = {0, 1, 6};
        g.spiralLifeSpan = lifeSpan;
        go.addComponent<MeshFilter>();
        auto& capsule = go.addComponent<CapsuleCollider>();
        capsule.direction = 0;
        capsule.setEnabled(false);
        go.addComponent<Rigidbody>().useGravity = false;
        go.addComponent<FollowScraper>();
        return g;
    }
};

// How far a vertex that is not followed exactly may stray from where moving
// every vertex each frame puts it: rounding, relative to the spiral's size.
float strayAllowed(const std::vector<Vec3>& exact) {
    float size = 1;
    for (const Vec3& v : exact)
        size = std::max(size, glm::length(v));
    return size * 2e-5f;
}

// The generator against the reference (every vertex moved every frame),
// stepped with the same game time: the vertices the capsule fit reads and the
// fit itself come out bit for bit, every other vertex up to rounding, and the
// mesh shows them where they are.
void expectLikeReference(const MeshGenerator& g, const reference::Spiral& ref) {
    const std::vector<Vec3>& exact = ref.vertices();
    const size_t V = exact.size();
    ASSERT_EQ(g.strip().vertexCount(), V);
    EXPECT_EQ(g.triangles(), ref.triangles());
    std::vector<size_t> read = {0, 1, V - 5};
    if (V > 49) read.push_back(49);
    for (size_t i = V - 8; i < V; ++i)
        read.push_back(i);
    for (size_t i : read)
        EXPECT_EQ(g.strip().vertex(i), exact[i]) << "vertex " << i << " of " << V;
    const auto fit = g.strip().fitCapsule();
    const auto refFit = ref.fitCapsule();
    EXPECT_EQ(fit.center, refFit.center);
    EXPECT_EQ(fit.radius, refFit.radius);

    const std::vector<Vec3> now = g.vertices();
    const float allowed = strayAllowed(exact);
    float worst = 0;
    for (size_t i = 0; i < V; ++i)
        worst = std::max(worst, glm::distance(now[i], exact[i]));
    EXPECT_LE(worst, allowed);

    // The mesh holds the strip as stored; its placement shows it where it is,
    // with normals that follow the curl and bounds that hold every vertex.
    ASSERT_EQ(g.mesh->vertexCount(), int(V));
    EXPECT_EQ(g.mesh->triangles(), ref.triangles());
    const std::vector<Vec3> shown = g.mesh->placedVertices();
    for (size_t i = 0; i < V; ++i)
        ASSERT_LE(glm::distance(shown[i], exact[i]), allowed) << "vertex " << i;
    const glm::mat3 turn(g.mesh->placement());
    ASSERT_EQ(g.mesh->normals().size(), V);
    for (size_t i = 0; i < V; ++i)
        ASSERT_LT(glm::length(turn * g.mesh->normals()[i] - ref.normals()[i]), 1e-3f) << "normal " << i;
    const Bounds box = g.mesh->bounds().transformed(g.mesh->placement());
    for (const Vec3& v : exact) {
        ASSERT_TRUE(glm::all(glm::lessThanEqual(box.min(), v + allowed)));
        ASSERT_TRUE(glm::all(glm::greaterThanEqual(box.max(), v - allowed)));
    }
}

TEST_F(Generator, EveryFrameTurnsPushesAndExtendsTheWholeStrip) {
    MeshGenerator& g = make();
    h.step();
    ASSERT_TRUE(g.scrape);
    const auto* filter = g.gameObject().getComponent<MeshFilter>();
    ASSERT_TRUE(filter->sharedMesh);
    EXPECT_EQ(filter->sharedMesh, g.mesh);
    EXPECT_TRUE(math::approximately(g.transform().eulerAngles(), Vec3(0, 90, 0)));

    // The same steps on the reference strip, with the game time of every frame.
    reference::Spiral expected;
    expected.create(g.unitLength, g.thickness);
    const Quat turn = math::euler(g.rotationEulerAngles);
    expected.frame(turn, {0, g.unitLength + (h.time().time - g.tZero) / 10, 0});
    for (int frame = 0; frame < 120; ++frame) {
        h.step();
        expected.frame(turn, {0, g.unitLength + (h.time().time - g.tZero) / 10, 0});
    }
    EXPECT_EQ(g.vertices().size(), 8u + 4u * 121u);
    expectLikeReference(g, expected);
    const Vec3 newest = g.mesh->normals()[g.vertices().size() - 4];
    const Vec3 oldest = glm::mat3(g.mesh->placement()) * g.mesh->normals()[8];
    EXPECT_NEAR(glm::length(newest), 1, 1e-4f);
    EXPECT_LT(glm::dot(glm::mat3(g.mesh->placement()) * newest, oldest), 0.99f);

    // The registry shows the strip under the generator's field names.
    const TypeInfo& type = *g.type();
    const PropertyInfo* vertices = type.findProperty("vertices");
    const PropertyInfo* triangles = type.findProperty("triangles");
    ASSERT_TRUE(vertices && triangles);
    EXPECT_EQ(vertices->get(selfPointer(&g)).as<std::vector<Value>>()->size(), g.vertices().size());
    EXPECT_EQ(triangles->get(selfPointer(&g)).as<std::vector<Value>>()->size(), g.triangles().size());
}

TEST_F(Generator, ALongStrokeIsFittedExactlyAsMovingEveryVertexWould) {
    // The template's spiral, held for a minute at 60 frames a second.
    MeshGenerator& g = make(Vec3(-15, 0, 0), 3, 0.02f);
    g.thickness = 0.035f;
    h.step();
    reference::Spiral expected;
    expected.create(g.unitLength, g.thickness);
    const Quat turn = math::euler(g.rotationEulerAngles);
    expected.frame(turn, {0, g.unitLength + (h.time().time - g.tZero) / 10, 0});
    for (int frame = 1; frame < 60 * 60; ++frame) {
        h.step();
        expected.frame(turn, {0, g.unitLength + (h.time().time - g.tZero) / 10, 0});
    }
    expectLikeReference(g, expected);
    g.StopScraping();
    auto* capsule = g.gameObject().getComponent<CapsuleCollider>();
    const auto fit = expected.fitCapsule();
    EXPECT_EQ(capsule->center, fit.center);
    EXPECT_EQ(capsule->radius, fit.radius);
}

TEST_F(Generator, WithoutACurlTheCrossSectionsDriftApartAlongY) {
    MeshGenerator& g = make(Vec3(0));
    h.step(90);
    const auto& v = g.vertices();
    const size_t newest = v.size() - 4;
    EXPECT_EQ(v[newest], Vec3(0));
    const float gap = v[newest - 4].y - v[newest].y;
    EXPECT_NEAR(gap, g.unitLength + (h.time().time - g.tZero) / 10, 1e-5f);
    // Earlier gaps were shorter: the push grows by a unit every ten seconds.
    EXPECT_LT(v[newest - 40].y - v[newest - 36].y, gap);
    for (const Vec3& p : v)
        EXPECT_TRUE(p.x == 0 || p.x == 1);
}

// vertex count after the frames, and the vertex the centre is taken to
struct FitCase {
    int frames;
    size_t vertices, far;
};
class CapsuleFit : public Generator, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CapsuleFit, CentreAndRadiusFollowTheStripLength) {
    const FitCase c = GetParam();
    MeshGenerator& g = make();
    h.step(c.frames);
    ASSERT_EQ(g.vertices().size(), c.vertices);
    g.StopScraping();
    const auto& v = g.vertices();
    const Vec3 centre = (v[0] + v[c.far]) * 0.5f;
    auto* capsule = g.gameObject().getComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->enabled());
    EXPECT_TRUE(math::approximately(capsule->center, centre));
    EXPECT_NEAR(capsule->radius, glm::length(v[v.size() - 5] - centre) - 0.05f, 1e-5f);
    EXPECT_TRUE(math::approximately(g.gameObject().getComponent<Rigidbody>()->velocity(), g.spiralVelocity));
    EXPECT_FALSE(g.gameObject().getComponent<FollowScraper>()->enabled());
    // The mesh is frozen from now on.
    h.step(10);
    EXPECT_EQ(g.vertices().size(), c.vertices);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CapsuleFit,
                         ::testing::Values(FitCase{10, 48, 1}, FitCase{11, 52, 49}, FitCase{40, 168, 49}));

TEST_F(Generator, StoppedBeforeItsFirstFrameKeepsTheInitialBlock) {
    MeshGenerator& g = make(Vec3(-10, 0, 0), 3, 0.5f);
    g.StopScraping();
    h.step(5);
    EXPECT_FALSE(g.scrape);
    ASSERT_EQ(g.vertices().size(), 8u);
    auto* capsule = g.gameObject().getComponent<CapsuleCollider>();
    const Vec3 centre(0.5f, 0.5f, 0);
    EXPECT_TRUE(math::approximately(capsule->center, centre));
    EXPECT_NEAR(capsule->radius, glm::length(Vec3(1, 0, 0) - centre) - 0.05f, 1e-5f);
    EXPECT_EQ(g.mesh->vertexCount(), 8);
}

TEST_F(Generator, StoppedSpiralIsDestroyedAfterItsLifeSpanAndASecondStopRestartsIt) {
    MeshGenerator& g = make(Vec3(-10, 0, 0), 0.5f);
    Ref<GameObject> spiral(g.gameObject());
    h.step(20);
    g.StopScraping();
    const float firstStop = g.tEnd;
    auto* capsule = g.gameObject().getComponent<CapsuleCollider>();
    const Vec3 centre = capsule->center;
    const float radius = capsule->radius;

    h.stepSeconds(0.3f);
    g.StopScraping();
    const float secondStop = g.tEnd;
    EXPECT_GT(secondStop, firstStop);
    EXPECT_EQ(capsule->center, centre);
    EXPECT_EQ(capsule->radius, radius);

    float lastAlive = 0;
    while (spiral && h.time().time < 5) {
        lastAlive = h.time().time;
        h.step();
    }
    ASSERT_FALSE(spiral);
    // Gone in the first frame more than the life span after the second stop.
    EXPECT_GT(h.time().time - secondStop, 0.5f);
    EXPECT_LE(lastAlive - secondStop, 0.5f);
}

TEST_F(Generator, LongStrokeWidensTheIndicesInsteadOfWrapping) {
    MeshGenerator& g = make();
    h.step();
    // 16-bit indices address 65 536 vertices: 16 382 extrusions. Build most of
    // that length directly (stepping 16 000 frames would take minutes), then
    // let the frames cross the limit.
    for (int i = 1; i < 16380; ++i)
        g.ExtrudeSpiral();
    g.UpdateMesh();
    ASSERT_EQ(g.vertices().size(), 8u + 4u * 16380u);
    EXPECT_EQ(g.mesh->indexFormat(), IndexFormat::UInt16);
    h.step(2); // 16 382 extrusions: exactly 65 536 vertices
    EXPECT_EQ(g.vertices().size(), 65536u);
    EXPECT_EQ(g.mesh->indexFormat(), IndexFormat::UInt16);
    EXPECT_EQ(g.mesh->effectiveIndexFormat(), IndexFormat::UInt16);
    h.step(); // one more needs 32-bit indices
    EXPECT_EQ(g.vertices().size(), 65540u);
    EXPECT_EQ(g.mesh->indexFormat(), IndexFormat::UInt32);
    h.step(3);
    const std::vector<uint32_t> indices = g.mesh->triangles();
    EXPECT_EQ(indices, g.triangles());
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), uint32_t(g.vertices().size() - 1));
    const size_t V = g.vertices().size() - 4;
    const std::vector<uint32_t> tail(indices.end() - 12, indices.end());
    EXPECT_EQ(tail,
              (std::vector<uint32_t>{uint32_t(V), uint32_t(V - 3), uint32_t(V + 1), uint32_t(V),
                                     uint32_t(V - 4), uint32_t(V - 3), uint32_t(V + 2), uint32_t(V + 3),
                                     uint32_t(V - 1), uint32_t(V + 2), uint32_t(V - 1), uint32_t(V - 2)}));
    EXPECT_EQ(g.mesh->vertices(), g.strip().storedVertices());
    EXPECT_EQ(g.mesh->placement(), g.strip().placement());
}

} // namespace
} // namespace peel::test
