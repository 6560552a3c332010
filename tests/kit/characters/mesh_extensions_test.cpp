/*
 * Checks mesh splitting and copying against hand-written triangle lists and against a plain
 * reference algorithm. The helpers build a ten-vertex mesh whose vertices can be told apart, write
 * selections by vertex index and turn a mesh back into lists that compare directly. SimpleSplit
 * divides only the triangles and leaves the vertex arrays whole on both sides, while SeparateVerts
 * divides the vertices too and so has to renumber. Both edit the given mesh into the kept side and
 * return the other, so the tests copy the original first where they compare with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/services/services.h"
#include "engine/services/thread_pool.h"
#include "kit/characters/mesh_extensions.h"
#include "support/harness.h"

namespace peel::test {
namespace {

using Tri = std::array<uint32_t, 3>;
using Lists = std::vector<std::vector<Tri>>;

// Ten vertices, each with its own position, uv, normal and skinning, two
// bind poses, and triangles over three sub-meshes.
std::shared_ptr<Mesh> fixture(const Lists& lists) {
    auto m = std::make_shared<Mesh>();
    m->name = "fixture";
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<BoneWeight> w;
    for (int i = 0; i < 10; ++i) {
        v.push_back({float(i), float(i * i % 7), 0.5f * float(i % 3)});
        n.push_back(glm::normalize(Vec3(1, float(i), 2)));
        uv.push_back({0.1f * float(i), 1 - 0.1f * float(i)});
        // The two weights add up to 1 and differ from vertex to vertex, so a vertex that lands in
        // the wrong slot shows up. Vertex 3, for example, has bone 1 at 0.85 and bone 0 at 0.15.
        w.push_back({i % 2, (i + 1) % 2, 0, 0, 1 - 0.05f * float(i), 0.05f * float(i), 0, 0});
    }
    m->setVertices(v);
    m->setNormals(n);
    m->setUV(uv);
    m->setBoneWeights(w);
    m->setBindposes(
        std::vector<Mat4>{glm::translate(Mat4(1), Vec3(0, -1, 0)), glm::translate(Mat4(1), Vec3(2, 0, 0))});
    // The count is set first so that each k below names an existing sub-mesh, even one whose list
    // is empty.
    m->setSubMeshCount(int(lists.size()));
    for (size_t k = 0; k < lists.size(); ++k) {
        std::vector<uint32_t> flat;
        for (const Tri& t : lists[k])
            flat.insert(flat.end(), t.begin(), t.end());
        m->setTriangles(std::span<const uint32_t>(flat), int(k));
    }
    return m;
}

// Gives one list per sub-mesh, empty ones included, so a lost sub-mesh fails a comparison just as
// a lost triangle does. Corner order is kept as stored.
Lists trianglesOf(const Mesh& m) {
    Lists out;
    for (int k = 0; k < m.subMeshCount(); ++k) {
        auto idx = m.getTriangles(k);
        std::vector<Tri> list;
        for (size_t p = 0; p + 2 < idx.size(); p += 3)
            list.push_back({idx[p], idx[p + 1], idx[p + 2]});
        out.push_back(list);
    }
    return out;
}

// The mask is always ten long to match the fixture. Indices must lie in 0 to 9, as the write below
// is unchecked.
std::vector<bool> maskOf(std::initializer_list<int> selected) {
    std::vector<bool> m(10, false);
    for (int i : selected)
        m[size_t(i)] = true;
    return m;
}

// Neighbouring triangles share corners, so most selections cut through some of them. (9,8,7) is
// (7,8,9) wound the other way, which shows whether a split keeps the corner order.
const Lists threeSubMeshes = {
    {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}}, // two selected neighbours in a row, then one straddling
    {{4, 5, 6}, {6, 7, 8}},
    {{7, 8, 9}, {0, 8, 9}, {9, 8, 7}},
};

TEST(MeshExtensionsSimpleSplit, MovesOnlyFullySelectedTrianglesInOrderKeepingAllVertices) {
    struct Case {
        const char* name;
        std::vector<bool> mask;
        Lists kept, moved;
    };
    // With 1, 2, 3, 4, 7 and 8 selected, (1,2,3) and (2,3,4) move, but (3,4,5) stays because of 5
    // and (7,8,9) because of 9. Two moving triangles in a row catch a loop that removes one and
    // then steps over the next. In the last case the mask ends at vertex 4, so 5 counts as
    // unselected and (3,4,5) stays.
    const Case cases[] = {
        {"nothing selected", maskOf({}), threeSubMeshes, {{}, {}, {}}},
        {"everything selected", maskOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {{}, {}, {}}, threeSubMeshes},
        {"neighbours in a row and a two-corner triangle",
         maskOf({1, 2, 3, 4, 7, 8}),
         {{{0, 1, 2}, {3, 4, 5}}, {{4, 5, 6}, {6, 7, 8}}, {{7, 8, 9}, {0, 8, 9}, {9, 8, 7}}},
         {{{1, 2, 3}, {2, 3, 4}}, {}, {}}},
        {"in every sub-mesh",
         maskOf({0, 1, 2, 6, 7, 8, 9}),
         {{{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}, {{4, 5, 6}}, {}},
         {{{0, 1, 2}}, {{6, 7, 8}}, {{7, 8, 9}, {0, 8, 9}, {9, 8, 7}}}},
        {"a mask shorter than the mesh selects nothing beyond its end",
         std::vector<bool>(5, true),
         {{{3, 4, 5}}, threeSubMeshes[1], threeSubMeshes[2]},
         {{{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = fixture(threeSubMeshes);
        // This has to be a copy by value, since the split changes the mesh in place.
        const Mesh before = *mesh;
        Task<std::shared_ptr<Mesh>> task = MeshExtensions::SimpleSplit(mesh, c.mask, nullptr);
        // Without a thread pool the split is complete when the call returns, so the result can be
        // read with no engine to step.
        ASSERT_TRUE(task.done());
        ASSERT_FALSE(task.failed());
        std::shared_ptr<Mesh> moved = task.get();
        ASSERT_TRUE(moved);
        EXPECT_EQ(trianglesOf(*mesh), c.kept);
        EXPECT_EQ(trianglesOf(*moved), c.moved);
        // Both sides keep all ten vertices, so the old triangle indices stay valid on either one
        // without renumbering.
        for (const Mesh* m : {mesh.get(), moved.get()}) {
            EXPECT_EQ(m->vertices(), before.vertices());
            EXPECT_EQ(m->boneWeights(), before.boneWeights());
            EXPECT_EQ(m->bindposes(), before.bindposes());
            EXPECT_EQ(m->uv(), before.uv());
            EXPECT_EQ(m->subMeshCount(), 3);
        }
    }
}

// The largest 16-bit index is 65535, and 69999 lies beyond it. Every vertex is selected, so the
// triangle would move if the split went ahead.
TEST(MeshExtensionsSimpleSplit, RefusesIndicesBeyondSixteenBitsAndLeavesTheMeshAlone) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "big";
    mesh->setVertices(std::vector<Vec3>(70000, Vec3(0)));
    std::vector<uint32_t> tri = {0, 1, 69999};
    mesh->setTriangles(std::span<const uint32_t>(tri), 0);
    auto task = MeshExtensions::SimpleSplit(mesh, std::vector<bool>(70000, true), nullptr);
    ASSERT_TRUE(task.failed());
    // The call itself returns normally; the error waits in the task and get throws it. Its message
    // has to name both the mesh and the index.
    try {
        task.get();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"big\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("69999"), std::string::npos) << e.what();
    }
    // The refusal must come before any edit, or this list would already be empty.
    EXPECT_EQ(mesh->getTriangles(0), tri);
}

// The scans run on the thread pool and the routine that awaits the split
// gets the separated mesh back on the main thread.
class Splitter : public Component {
public:
    // The test sets mesh and mask before it starts the routine. The result may be read only once
    // finished is true.
    std::shared_ptr<Mesh> mesh, result;
    std::vector<bool> mask;
    int steps = 0;
    bool finished = false;
    // Runs up to the co_await, where the split takes its copy of the mask, and goes on in a later
    // step. The flag is set after the result, so it also tells that the result is there.
    Routine split() {
        result = co_await MeshExtensions::SimpleSplit(mesh, mask, engine().find<ThreadPool>());
        finished = true;
    }
};

TEST(MeshExtensionsSimpleSplit, ARoutineAwaitsTheSplitFromTheThreadPool) {
    Harness h;
    installServices(h.engine(), ServiceOptions{.headless = true, .threads = 2});
    auto& s = h.scene().createObject("Splitter").addComponent<Splitter>();
    s.mesh = fixture(threeSubMeshes);
    s.mask = maskOf({0, 1, 2, 6, 7, 8, 9});
    s.startRoutine(s.split());
    // The caller may change its mask at once: the scans read their own copy.
    std::fill(s.mask.begin(), s.mask.end(), false);
    // The routine goes on only within a step, so it can't be finished yet, however quick the
    // workers are.
    EXPECT_FALSE(s.finished);
    // The step count is capped so that a split that never completes fails the test instead of
    // hanging it.
    for (int i = 0; i < 10 && !s.finished; ++i)
        h.step();
    ASSERT_TRUE(s.finished);
    EXPECT_EQ(trianglesOf(*s.result), (Lists{{{0, 1, 2}}, {{6, 7, 8}}, {{7, 8, 9}, {0, 8, 9}, {9, 8, 7}}}));
    EXPECT_EQ(trianglesOf(*s.mesh), (Lists{{{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}, {{4, 5, 6}}, {}}));
}

TEST(MeshExtensionsSeparateVerts, RenumbersBothSidesInTheirOldOrder) {
    auto mesh = fixture(threeSubMeshes);
    const Mesh before = *mesh;
    // The indices are given in falling order on purpose: vertex 2 must still come before 7 on the
    // moved side, because the mesh's order counts and not the list's.
    auto moved = MeshExtensions::SeparateVerts(*mesh, {7, 2});
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->vertexCount(), 2);
    EXPECT_EQ(moved->vertices()[0], before.vertices()[2]);
    EXPECT_EQ(moved->vertices()[1], before.vertices()[7]);
    EXPECT_EQ(moved->boneWeights()[1], before.boneWeights()[7]);
    EXPECT_EQ(moved->uv()[0], before.uv()[2]);
    EXPECT_EQ(moved->normals()[1], before.normals()[7]);
    ASSERT_EQ(mesh->vertexCount(), 8);
    // Entry i is the old index of the vertex now at i, with 2 and 7 left out. Old 3 is now 2 and
    // old 8 is now 6, which turns (3,4,5) into (2,3,4) and (0,8,9) into (0,6,7).
    const int old[8] = {0, 1, 3, 4, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mesh->vertices()[size_t(i)], before.vertices()[size_t(old[i])]) << i;
        EXPECT_EQ(mesh->boneWeights()[size_t(i)], before.boneWeights()[size_t(old[i])]) << i;
    }
    // Only triangles without 2 or 7 stay, renumbered: (3,4,5) and (4,5,6) and (0,8,9).
    EXPECT_EQ(trianglesOf(*mesh), (Lists{{{2, 3, 4}}, {{3, 4, 5}}, {{0, 6, 7}}}));
    // No triangle has all its corners among 2 and 7, so the moved side has vertices but no
    // triangles. Its three sub-meshes remain, all empty.
    EXPECT_EQ(trianglesOf(*moved), (Lists{{}, {}, {}}));
    EXPECT_EQ(mesh->bindposes(), before.bindposes());
    EXPECT_EQ(moved->bindposes(), before.bindposes());
    // The fixture never sets tangents itself; after the split there must be one for each of the
    // eight vertices left.
    EXPECT_EQ(mesh->tangents().size(), 8u);
}

TEST(MeshExtensionsSeparateVerts, MovesTrianglesMadeOnlyOfSelectedVerticesAndDropsStraddlers) {
    auto mesh = fixture(threeSubMeshes);
    auto moved = MeshExtensions::SeparateVerts(*mesh, {9, 8, 7, 6});
    ASSERT_TRUE(moved);
    // Moved vertices in old order: 6 7 8 9 -> 0 1 2 3.
    EXPECT_EQ(trianglesOf(*moved), (Lists{{}, {{0, 1, 2}}, {{1, 2, 3}, {3, 2, 1}}}));
    // (4,5,6) has two unselected corners and (0,8,9) two selected ones: both gone.
    EXPECT_EQ(trianglesOf(*mesh), (Lists{threeSubMeshes[0], {}, {}}));
    // Dropping a triangle never drops its vertices: six stay and four move.
    EXPECT_EQ(mesh->vertexCount() + moved->vertexCount(), 10);
}

// A triangle naming a vertex the mesh does not have (the mesh allows such
// lists) is on neither side; everything else splits as usual.
TEST(MeshExtensionsSeparateVerts, TrianglesPastTheVertexArraysAreDropped) {
    // Index 10 is the first one past the arrays. (8,9,10) has two selected corners and (1,2,40)
    // two unselected ones, so a bad corner must rule a triangle out for either side.
    auto mesh = fixture({{{0, 1, 2}, {1, 2, 40}, {7, 8, 9}, {8, 9, 10}, {9, 8, 4000000000u}}, {}});
    // With its base vertex added, 0xfffffffe is past the arrays, not vertex 3.
    mesh->setTriangles(std::vector<uint32_t>{0, 1, 2, 0xfffffffeu, 0, 1}, 1, true, 3);
    auto moved = MeshExtensions::SeparateVerts(*mesh, {7, 8, 9});
    ASSERT_TRUE(moved);
    // Base vertex 3 makes the second list's (0,1,2) into (3,4,5), which stays. In its other
    // triangle a 32-bit sum of 0xfffffffe and 3 would wrap to 1 and wrongly keep (1,3,4).
    EXPECT_EQ(trianglesOf(*mesh), (Lists{{{0, 1, 2}}, {{3, 4, 5}}}));
    EXPECT_EQ(trianglesOf(*moved), (Lists{{{0, 1, 2}}, {}}));
    // The range and bounds must come from the surviving triangle alone, with no trace of the
    // dropped 40. The moved side's bounds use its new numbering.
    EXPECT_EQ(mesh->subMesh(0).maxIndex, 2u);
    EXPECT_EQ(moved->subMesh(0).bounds, Mesh::boundsOf(moved->vertices(), {0, 1, 2}, 0));
}

TEST(MeshExtensionsSeparateVerts, BadIndicesAreReportedAndChangeNothing) {
    Harness quiet; // keeps the expected errors off the console
    // The three lists hold an index just past the end, a negative one and a duplicate. The first
    // opens with a valid 3, so checking while already editing would show as a changed mesh.
    for (std::vector<int> bad : {std::vector<int>{3, 10}, std::vector<int>{-1}, std::vector<int>{4, 4}}) {
        // Each round has its own capture, so an earlier round's message can't satisfy this one.
        LogCapture log;
        auto mesh = fixture(threeSubMeshes);
        const Mesh before = *mesh;
        EXPECT_FALSE(MeshExtensions::SeparateVerts(*mesh, bad));
        EXPECT_TRUE(log.contains(LogLevel::Error, "SeparateVerts: mesh \"fixture\""));
        EXPECT_EQ(trianglesOf(*mesh), trianglesOf(before));
        EXPECT_EQ(mesh->vertices(), before.vertices());
    }
}

TEST(MeshExtensionsCopy, AMeshCopyIsIndependent) {
    auto mesh = fixture(threeSubMeshes);
    auto copy = MeshExtensions::Copy(*mesh);
    EXPECT_EQ(trianglesOf(*copy), trianglesOf(*mesh));
    EXPECT_EQ(copy->boneWeights(), mesh->boneWeights());
    EXPECT_EQ(copy->bindposes(), mesh->bindposes());
    // The fixture's vertex 0 is at the origin and the copy's are now all at (1,1,1), so a shared
    // array would show in the next line.
    copy->setVertices(std::vector<Vec3>(10, Vec3(1)));
    EXPECT_EQ(mesh->vertices()[0], Vec3(0, 0, 0));
}

TEST(MeshExtensionsCopy, ARendererCopySharesMeshMaterialsAndBonesButNotItsLists) {
    Harness h;
    Scene& scene = h.scene();
    GameObject& body = scene.createObject("Body");
    GameObject& bone0 = scene.createObject("Bone0", &body.transform());
    GameObject& skin = scene.createObject("Skin", &body.transform());
    auto& r = skin.addComponent<SkinnedMeshRenderer>();
    r.sharedMesh = fixture(threeSubMeshes);
    auto material = std::make_shared<Material>();
    r.setSharedMaterials({material, material});
    r.bones = {Ref<Transform>(bone0.transform()), Ref<Transform>(body.transform())};
    r.rootBone = Ref<Transform>(bone0.transform());
    GameObject& dest = scene.createObject("Limb");
    // The destination is moved and turned, yet the copy is expected at the world origin without
    // rotation, where the source stands. Its local pose therefore has to cancel the destination's.
    dest.transform().setPosition(Vec3(3, 4, 5));
    dest.transform().setEulerAngles(Vec3(0, 90, 0));

    SkinnedMeshRenderer& c = MeshExtensions::Copy(r, dest);
    EXPECT_EQ(c.gameObject().name(), "Skin");
    EXPECT_EQ(c.transform().parent(), &dest.transform());
    EXPECT_TRUE(math::approximately(c.transform().position(), Vec3(0)));
    EXPECT_TRUE(math::approximately(c.transform().rotation(), math::Identity));
    // Shared pointers compare by address, so this asks for the very same mesh and not just an
    // equal one.
    EXPECT_EQ(c.sharedMesh, r.sharedMesh);
    EXPECT_EQ(c.sharedMaterials, r.sharedMaterials);
    EXPECT_EQ(c.bones, r.bones);
    EXPECT_EQ(c.rootBone, r.rootBone);
    // Edits of the shared mesh show in both; replacing the copy's mesh or bones does not touch the original.
    r.sharedMesh->setUV(std::vector<Vec2>(10, Vec2(0.5f)));
    EXPECT_EQ(c.sharedMesh->uv()[3], Vec2(0.5f));
    c.sharedMesh = MeshExtensions::Copy(*r.sharedMesh);
    c.bones[0] = Ref<Transform>(dest.transform());
    EXPECT_NE(c.sharedMesh, r.sharedMesh);
    EXPECT_EQ(r.bones[0].get(), &bone0.transform());
}

// Both splits, made in single passes with their bounds found on the way, give
// exactly the meshes of the plain step-by-step algorithm (erase each moved
// triangle and look again; rebuild the sides vertex by vertex, then compute
// bounds and tangents): random meshes of one and of three sub-meshes, one of
// them with a base vertex, compared field by field, bit for bit.
Mesh randomMesh(int vertices, int subMeshes, unsigned seed) {
    // The seed fixes the whole mesh, so a failing combination can be run again from the seed and
    // sub-mesh count in its trace.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-5, 5);
    std::vector<Vec3> v, normals;
    std::vector<Vec2> uv;
    std::vector<BoneWeight> w;
    for (int i = 0; i < vertices; ++i) {
        v.push_back({d(rng), d(rng), d(rng)});
        normals.push_back(glm::normalize(Vec3(d(rng), d(rng), d(rng))));
        uv.push_back({d(rng), d(rng)});
        w.push_back({i % 3, 1, 0, 0, 0.5f, 0.5f, 0, 0});
    }
    Mesh m;
    m.name = "random";
    m.setVertices(v);
    m.setNormals(normals);
    m.setUV(uv);
    m.setBoneWeights(w);
    m.setBindposes(std::vector<Mat4>{Mat4(1), Mat4(2)});
    m.setSubMeshCount(subMeshes);
    for (int k = 0; k < subMeshes; ++k) {
        // Only the second sub-mesh has a base vertex. Its indices are drawn from a range shorter
        // by 3, so with 2000 vertices the highest is 1996 and lands on 1999, the last vertex.
        const int base = k == 1 ? 3 : 0;
        std::vector<uint32_t> t;
        for (int j = 0; j < 3 * (vertices / 2); ++j)
            t.push_back(uint32_t(rng() % uint32_t(vertices - base)));
        m.setTriangles(std::span<const uint32_t>(t), k, false, base);
    }
    // Bounds depend on which vertices the lists use, so they are computed once all the lists are
    // in.
    m.recalculateBounds();
    return m;
}

// Floats are compared exactly, so both meshes must come from the same arithmetic in the same
// order. Indices and base vertex are compared separately: the same triangles stored with another
// base count as a difference.
void expectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.vertices(), b.vertices());
    EXPECT_EQ(a.normals(), b.normals());
    EXPECT_EQ(a.uv(), b.uv());
    EXPECT_EQ(a.boneWeights(), b.boneWeights());
    EXPECT_EQ(a.bindposes(), b.bindposes());
    EXPECT_EQ(a.tangents(), b.tangents());
    EXPECT_EQ(a.bounds().center, b.bounds().center);
    EXPECT_EQ(a.bounds().extents, b.bounds().extents);
    // The loop indexes both meshes by the first one's count, so unequal counts must end the helper
    // here.
    ASSERT_EQ(a.subMeshCount(), b.subMeshCount());
    for (int k = 0; k < a.subMeshCount(); ++k) {
        SCOPED_TRACE(cat("sub-mesh ", k));
        EXPECT_EQ(a.subMesh(k).indices, b.subMesh(k).indices);
        EXPECT_EQ(a.subMesh(k).baseVertex, b.subMesh(k).baseVertex);
        EXPECT_EQ(a.subMesh(k).bounds.center, b.subMesh(k).bounds.center);
        EXPECT_EQ(a.subMesh(k).bounds.extents, b.subMesh(k).bounds.extents);
    }
}

TEST(MeshExtensionsSplits, GiveTheMeshesOfThePlainAlgorithm) {
    const int n = 2000;
    for (unsigned seed : {1u, 2u, 3u})
        for (int subMeshes : {1, 3}) {
            SCOPED_TRACE(cat("seed ", seed, ", ", subMeshes, " sub-meshes"));
            const Mesh m = randomMesh(n, subMeshes, seed);
            std::mt19937 rng(seed + 7);
            std::vector<bool> mask(n);
            std::vector<int> indices;
            // One draw fills both the mask and the index list, so both splits get the same
            // selection. About 80 percent are selected, so roughly 51 percent of the triangles
            // have all corners selected, under 1 percent have none and the rest straddle. Of 1000
            // triangles that leaves only about 8 on the kept side of SeparateVerts.
            for (int i = 0; i < n; ++i)
                if ((mask[size_t(i)] = rng() % 10 < 8)) indices.push_back(i);

            Mesh plainKept = m, plainMoved = m;
            for (int k = 0; k < m.subMeshCount(); ++k) {
                // These indices already include the base vertex, which is why they can look up the
                // mask directly and why both lists are stored below with base 0.
                std::vector<uint32_t> kept = m.getTriangles(k), moved;
                // The position advances only when a triangle stays. After an erase the next
                // triangle has slid into the same place and must be tested there.
                for (size_t p = 0; p + 2 < kept.size();) {
                    if (mask[kept[p]] && mask[kept[p + 1]] && mask[kept[p + 2]]) {
                        moved.insert(moved.end(), kept.begin() + long(p), kept.begin() + long(p) + 3);
                        kept.erase(kept.begin() + long(p), kept.begin() + long(p) + 3);
                    } else {
                        p += 3;
                    }
                }
                plainMoved.setTriangles(std::span<const uint32_t>(moved), k, false, 0);
                plainKept.setTriangles(std::span<const uint32_t>(kept), k, false, 0);
            }
            // Each side's sub-mesh bounds are those of the vertices its list uses.
            plainKept.recalculateBounds();
            plainMoved.recalculateBounds();
            // The split edits its argument, so it gets its own copy and the original stays whole
            // for the SeparateVerts half.
            auto mesh = std::make_shared<Mesh>(m);
            auto moved = MeshExtensions::SimpleSplit(mesh, mask, nullptr).get();
            {
                SCOPED_TRACE("SimpleSplit");
                expectSameMesh(*mesh, plainKept);
                expectSameMesh(*moved, plainMoved);
            }

            // Both sides can share this table because each vertex belongs to exactly one of them:
            // a call writes its own side's entries and reads no others.
            std::vector<uint32_t> renumbered(n);
            // Builds one side from scratch out of the untouched original, so it gives the right
            // answer even after SeparateVerts has changed its own copy.
            auto plainSide = [&](bool selected) {
                Mesh side;
                std::vector<Vec3> v, normals;
                std::vector<Vec2> uv;
                std::vector<BoneWeight> w;
                for (int i = 0; i < n; ++i)
                    if (mask[size_t(i)] == selected) {
                        renumbered[size_t(i)] = uint32_t(v.size());
                        v.push_back(m.vertices()[size_t(i)]);
                        normals.push_back(m.normals()[size_t(i)]);
                        uv.push_back(m.uv()[size_t(i)]);
                        w.push_back(m.boneWeights()[size_t(i)]);
                    }
                side.setVertices(v);
                side.setUV(uv);
                side.setBindposes(m.bindposes());
                side.setBoneWeights(w);
                side.setNormals(normals);
                side.setSubMeshCount(m.subMeshCount());
                for (int k = 0; k < m.subMeshCount(); ++k) {
                    std::vector<uint32_t> t = m.getTriangles(k), list;
                    // All three corners must be on the wanted side, so a straddling triangle
                    // passes in neither call and vanishes from both results.
                    for (size_t p = 0; p + 2 < t.size(); p += 3)
                        if (mask[t[p]] == selected && mask[t[p + 1]] == selected &&
                            mask[t[p + 2]] == selected)
                            for (size_t c = 0; c < 3; ++c)
                                list.push_back(renumbered[t[p + c]]);
                    side.setTriangles(std::span<const uint32_t>(list), k, false);
                }
                side.recalculateBounds();
                // Tangents are derived from positions, normals, uvs and triangles, so they come
                // last, after the straddlers are gone.
                side.recalculateTangents();
                return side;
            };
            Mesh separating = m;
            auto separated = MeshExtensions::SeparateVerts(separating, indices);
            ASSERT_TRUE(separated);
            SCOPED_TRACE("SeparateVerts");
            expectSameMesh(separating, plainSide(false));
            expectSameMesh(*separated, plainSide(true));
        }
}

} // namespace
} // namespace peel::test
