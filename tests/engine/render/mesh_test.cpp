/*
 * Checks the mesh as plain data, without a device: geometry derived from vertices and triangles,
 * sharing between copies, and the record of changes that a device reads to stay up to date. Writes
 * raise the version and are logged as ranges, and changesSince() turns an older version into the
 * list of ranges written after it. Copies share arrays until a write, and recalculated tangents
 * are owed until read, so many tests compare a mesh before and after a write to catch either
 * shortcut showing through.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/mesh.h"
#include "engine/render/procedural_mesh.h"

namespace peel {
namespace {

// The spiral's first block: its front face at z = 0 faces -z, the back +z.
Mesh block() {
    Mesh m;
    std::vector<Vec3> v = {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0},
                           {0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    // With a, b, c in index order, the normal is (b - a) x (c - a). For 3, 2, 0 that is (-1, 0, 0)
    // x (-1, 1, 0) = (0, 0, -1). The two faces use separate vertices, 0 to 3 and 4 to 7, so their
    // opposite normals don't cancel each other out.
    std::vector<int> t = {3, 2, 0, 3, 0, 1, 7, 4, 6, 7, 5, 4};
    m.setVertices(std::move(v));
    m.setTriangles(std::span<const int>(t));
    return m;
}

TEST(Mesh, NormalsFaceTheSideTrianglesAreWoundClockwiseFrom) {
    Mesh m = block();
    m.recalculateNormals();
    ASSERT_EQ(m.normals().size(), 8u);
    for (int i : {0, 1, 2, 3})
        EXPECT_TRUE(math::approximately(m.normals()[size_t(i)], Vec3(0, 0, -1))) << i;
    for (int i : {4, 5, 6, 7})
        EXPECT_TRUE(math::approximately(m.normals()[size_t(i)], Vec3(0, 0, 1))) << i;
}

TEST(Mesh, EveryChangeBumpsTheVersionSoTheDeviceUploadsAgain) {
    Mesh m = block();
    uint64_t v0 = m.version();
    m.recalculateNormals();
    uint64_t v1 = m.version();
    // Versions are compared by order and not by exact value, so a call may raise the version by
    // more than one.
    EXPECT_GT(v1, v0);
    std::vector<Vec3> more(m.vertices());
    more.push_back({0, 0, 2});
    m.setVertices(more);
    EXPECT_GT(m.version(), v1);
    EXPECT_EQ(m.vertexCount(), 9);
}

TEST(Mesh, DestroyingItReleasesItsDataAndTellsTheDevice) {
    Mesh m;
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.setVertices(v);
    m.setTriangles(std::vector<int>{0, 1, 2});
    // Taken after the data is set, so the rise checked below comes from destroy() alone.
    uint64_t before = m.version();
    m.destroy();
    EXPECT_TRUE(m.destroyed());
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles().empty());
    EXPECT_GT(m.version(), before); // the device drops what it mirrored
}

TEST(Mesh, BoundsFollowVerticesAndSubMeshesKeepTheirOwn) {
    Mesh m;
    std::vector<Vec3> v = {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    m.setVertices(v);
    std::vector<uint32_t> a = {0, 2, 1}, b = {0, 2, 1};
    m.setTriangles(std::span<const uint32_t>(a), 0);
    // The base vertex is added to each index, so {0, 2, 1} is stored as {3, 5, 4} and covers the
    // last three vertices. That is why this sub-mesh's bounds start at (5, 5, 5) while the whole
    // mesh's start at (-1, 0, 0).
    m.setTriangles(std::span<const uint32_t>(b), 1, true, 3); // base vertex 3
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.getTriangles(1), (std::vector<uint32_t>{3, 5, 4}));
    EXPECT_TRUE(math::approximately(m.bounds().min(), Vec3(-1, 0, 0)));
    EXPECT_TRUE(math::approximately(m.bounds().max(), Vec3(6, 6, 5)));
    EXPECT_TRUE(math::approximately(m.subMesh(1).bounds.min(), Vec3(5, 5, 5)));
    EXPECT_EQ(m.triangles().size(), 6u);
    // Raising the count adds an empty sub-mesh; lowering it to one drops the second one's indices
    // too, leaving 3 of the 6.
    m.setSubMeshCount(3);
    EXPECT_TRUE(m.getTriangles(2).empty());
    m.setSubMeshCount(1);
    EXPECT_EQ(m.triangles().size(), 3u);
}

TEST(Mesh, IndexWidthGrowsPast16BitsAndRefusesToShrinkBelowTheVertexCount) {
    Mesh m;
    // More vertices than 16 bits can address, yet the width follows the indices in use: 0, 1, 2
    // still fit in 16 bits, while 69999 is above 65535 and needs 32.
    std::vector<Vec3> v(70000, Vec3(0));
    m.setVertices(v);
    std::vector<uint32_t> small = {0, 1, 2};
    m.setTriangles(std::span<const uint32_t>(small), 0);
    EXPECT_EQ(m.effectiveIndexFormat(), IndexFormat::UInt16);
    std::vector<uint32_t> far = {0, 1, 69999};
    m.setTriangles(std::span<const uint32_t>(far), 0);
    EXPECT_EQ(m.effectiveIndexFormat(), IndexFormat::UInt32);
    // Going back to 16 bits is refused by return value while a triangle uses index 69999, since
    // the index would be cut off.
    EXPECT_FALSE(m.setIndexFormat(IndexFormat::UInt16));
    EXPECT_TRUE(m.setIndexFormat(IndexFormat::UInt32));
}

TEST(Mesh, TangentsArePerpendicularToNormalsAndFollowU) {
    auto q = procedural::quad();
    ASSERT_EQ(q->tangents().size(), size_t(q->vertexCount()));
    for (int i = 0; i < q->vertexCount(); ++i) {
        Vec4 t = q->tangents()[size_t(i)];
        // The conversion to Vec3 drops the tangent's fourth component, which takes no part in the
        // direction.
        EXPECT_NEAR(glm::dot(Vec3(t), q->normals()[size_t(i)]), 0, 1e-5f);
        EXPECT_TRUE(math::approximately(Vec3(t), Vec3(1, 0, 0))); // u runs along +x on the quad
    }
}

TEST(Mesh, ACopyOwnsItsDataAndIsANewResource) {
    auto original = procedural::cube();
    Mesh copy(*original);
    // The serial tells meshes apart even when their contents are equal, so a copy can't be
    // mistaken for the original.
    EXPECT_NE(copy.serial(), original->serial());
    EXPECT_EQ(copy.vertices(), original->vertices());
    copy.clear();
    EXPECT_EQ(copy.vertexCount(), 0);
    EXPECT_EQ(original->vertexCount(), 24);
}

// A copy shares the vertex arrays until one side writes: every way of
// writing leaves the other side as it was, and a copy made for reading only
// holds no second copy of the data.
TEST(Mesh, CopiesShareVertexArraysUntilEitherWrites) {
    auto original = procedural::cube();
    // Copied by value as the baseline; references would follow the original when it is written
    // below.
    const std::vector<Vec3> vertices = original->vertices();
    const std::vector<Vec3> normals = original->normals();
    const std::vector<Vec2> uv = original->uv();
    struct Write {
        const char* what;
        std::function<void(Mesh&)> write;
    };
    const std::vector<Write> writes = {
        {"vertices from a span", [](Mesh& m) { m.setVertices(std::vector<Vec3>(24, Vec3(9))); }},
        {"vertices in part", [](Mesh& m) { m.setVertices(3, std::vector<Vec3>{Vec3(9)}); }},
        {"normals in part", [](Mesh& m) { m.setNormals(0, std::vector<Vec3>{Vec3(9)}); }},
        {"normals recalculated", [](Mesh& m) { m.recalculateNormals(); }},
        {"uv", [](Mesh& m) { m.setUV(std::vector<Vec2>(24, Vec2(9))); }},
        {"colors in part", [](Mesh& m) { m.setColors(0, std::vector<Color>{Color(1, 0, 0, 1)}); }},
        {"arrays taken", [](Mesh& m) { (void)m.takeArrays(); }},
        {"cleared", [](Mesh& m) { m.clear(); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        Mesh copy(*original);
        // Equal addresses prove the sharing; equal contents would also hold for a full copy.
        EXPECT_EQ(copy.vertices().data(), original->vertices().data()); // shared, not copied
        w.write(copy);
        EXPECT_EQ(original->vertices(), vertices);
        EXPECT_EQ(original->normals(), normals);
        EXPECT_EQ(original->uv(), uv);
        // The cube has no colours, so a colour list appearing here could only have come from the
        // write to the copy.
        EXPECT_TRUE(original->colors().empty());
        // And the other way round: the original written, the copy unchanged.
        Mesh reader(*original);
        // The same write on the original must leave the reader alone. The original is then
        // restored from the reader, so the next case starts from an unchanged cube.
        w.write(*original);
        EXPECT_EQ(reader.vertices(), vertices);
        EXPECT_EQ(reader.normals(), normals);
        *original = reader;
    }
}

// Recalculated tangents are worked out when first read, but always from the
// mesh as it was when they were asked for: a change of positions, normals,
// UVs or triangles in between works them out first.
TEST(Mesh, RecalculatedTangentsAreThoseOfTheMeshAtTheCall) {
    auto quad = procedural::quad();
    Mesh reference(*quad);
    reference.recalculateTangents();
    // Reading the tangents here works them out from the untouched quad, which gives the values
    // each case below must still produce.
    const std::vector<Vec4> expected = reference.tangents();
    ASSERT_EQ(expected.size(), size_t(quad->vertexCount()));
    struct Change {
        const char* what;
        std::function<void(Mesh&)> change;
    };
    // Each change would spoil a late calculation, for example all positions at zero or no
    // triangles left, so matching tangents show that the owed ones were worked out before the
    // change was applied.
    const std::vector<Change> changes = {
        {"positions", [](Mesh& m) { m.setVertices(std::vector<Vec3>(size_t(m.vertexCount()), Vec3(0))); }},
        {"normals", [](Mesh& m) { m.setNormals(std::vector<Vec3>(size_t(m.vertexCount()), Vec3(1, 0, 0))); }},
        {"uv", [](Mesh& m) { m.setUV(std::vector<Vec2>(size_t(m.vertexCount()), Vec2(0))); }},
        {"triangles", [](Mesh& m) { m.setTriangles(std::vector<uint32_t>{}, 0); }},
        {"sub-mesh count", [](Mesh& m) { m.setSubMeshCount(0); }},
        {"triangles taken", [](Mesh& m) { (void)m.takeTriangles(0); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Mesh m(*quad);
        m.recalculateTangents();
        // Read after the recalculation was asked for, so the rise below isn't owed to that
        // request.
        const uint64_t version = m.version();
        c.change(m);
        EXPECT_EQ(m.tangents(), expected);
        EXPECT_GT(m.version(), version);
    }
    // A copy made before they were worked out works out the same; tangents
    // set by hand replace those owed.
    Mesh owing(*quad);
    owing.recalculateTangents();
    // Copied while the tangents are still owed, so the debt has to travel with the copy.
    Mesh copy(owing);
    EXPECT_EQ(copy.tangents(), expected);
    owing.setTangents(std::vector<Vec4>(size_t(quad->vertexCount()), Vec4(0, 0, 1, 1)));
    // Changing positions would settle owed tangents first; since the ones set by hand cancelled
    // the debt, they must survive this.
    owing.setVertices(std::vector<Vec3>(size_t(quad->vertexCount()), Vec3(0)));
    EXPECT_EQ(owing.tangents()[0], Vec4(0, 0, 1, 1));
}

TEST(Mesh, ChangesAreToldAsWrittenUntilTheLogForgetsThem) {
    Mesh m = block();
    const uint64_t start = m.version();
    std::vector<Vec3> more = {{0, 0, 2}, {1, 0, 2}};
    // The block has 8 vertices and 12 indices, so writing two vertices at 8 is logged as first 8,
    // count 2, and the three appended indices as first 12, count 3. The new triangle reaches z =
    // 2, which the sub-mesh's bounds must take in.
    m.setVertices(8, more);
    std::vector<uint32_t> tri = {8, 9, 0};
    m.appendTriangles(tri);
    std::vector<MeshChange> changes;
    ASSERT_TRUE(m.changesSince(start, changes));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].stream, MeshStream::Positions);
    EXPECT_EQ(changes[0].first, 8u);
    EXPECT_EQ(changes[0].count, 2u);
    EXPECT_EQ(changes[1].stream, MeshStream::Indices);
    EXPECT_EQ(changes[1].first, 12u);
    EXPECT_EQ(changes[1].count, 3u);
    EXPECT_EQ(m.getTriangles(0).size(), 15u);
    EXPECT_TRUE(math::approximately(m.subMesh(0).bounds.max(), Vec3(1, 1, 2)));
    // Asking from the current version succeeds with nothing to report, and empties the list left
    // over from the earlier call.
    ASSERT_TRUE(m.changesSince(m.version(), changes));
    EXPECT_TRUE(changes.empty());

    // Writing past the end grows the list; what lies between is written too.
    m.setNormals(std::span<const Vec3>(m.vertices()));
    // There are 10 normals and the write starts at 12, so entries 10 and 11 are filled in and the
    // logged range is first 10, count 4, not just the two values given.
    m.setNormals(12, more);
    EXPECT_EQ(m.normals().size(), 14u);
    ASSERT_TRUE(m.changesSince(m.version() - 1, changes));
    EXPECT_EQ(changes[0].first, 10u);
    EXPECT_EQ(changes[0].count, 4u);

    // Long ago, or in another mesh's history: everything counts as changed.
    for (size_t i = 0; i < MeshChangeLog::Capacity; ++i)
        m.setPlacement(Mat4(2));
    // The log holds a fixed number of changes, and that many placements have pushed out the ones
    // after start. False means the ranges are unknown, so a caller has to take the whole mesh
    // again.
    EXPECT_FALSE(m.changesSince(start, changes));
    Mesh copy(m);
    // A copy doesn't inherit the log, so even one version back can't be answered.
    EXPECT_FALSE(copy.changesSince(copy.version() - 1, changes));
}

TEST(Mesh, APlacementMovesWhatRenderersAndCollidersSee) {
    Mesh m = block();
    EXPECT_EQ(m.placedVertices(), m.vertices());
    m.setPlacement(glm::translate(Mat4(1), Vec3(0, 5, 0)));
    // The placement is applied to the result while vertices() keeps the unmoved positions, which
    // is why the two can be compared with a plain offset of 5 in y.
    const std::vector<Vec3> placed = m.placedVertices();
    ASSERT_EQ(placed.size(), m.vertices().size());
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i], m.vertices()[i] + Vec3(0, 5, 0));
}

} // namespace
} // namespace peel
