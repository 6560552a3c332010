/*
 * Checks the generated meshes as plain data, without drawing them: size, winding and normals of
 * the simple shapes, then the humanoid and its skeleton. The humanoid is tested on the bare mesh
 * first, then as the template places it in a scene, then as code builds it. The order of
 * humanoidBones() ties these together: the same index picks a bone's name, its bind pose, its
 * entry in the vertex weights and its transform in the renderer.
 */
#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "engine/core/game_object.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_file.h"
#include "support/harness.h"

namespace peel {
namespace {

// A size of 0 on y or z marks a flat shape, which the outward-facing check leaves out.
struct Shape {
    const char* path;
    Vec3 size;
};

TEST(ProceduralMesh, ShapesHaveTheirSizeAndFaceOutwards) {
    const Shape shapes[] = {
        {"meshes/cube", {1, 1, 1}},     {"meshes/sphere", {1, 1, 1}},  {"meshes/capsule", {1, 2, 1}},
        {"meshes/cylinder", {1, 2, 1}}, {"meshes/plane", {10, 0, 10}}, {"meshes/quad", {1, 1, 0}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.path);
        auto m = procedural::byPath(s.path);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->path, s.path);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(m->bounds().size(), s.size, 1e-4f)));
        EXPECT_EQ(m->normals().size(), m->vertices().size());
        // Each triangle's winding agrees with its vertex normals (clockwise
        // from the side it faces), and closed shapes face away from the centre.
        auto tris = m->triangles();
        ASSERT_FALSE(tris.empty());
        // Counted and compared once per shape, so a wrongly wound mesh reports one number instead
        // of a failure per triangle.
        int disagree = 0, inward = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vec3 a = m->vertices()[tris[i]], b = m->vertices()[tris[i + 1]], c = m->vertices()[tris[i + 2]];
            // Corners (0,0,0), (0,1,0), (1,0,0) give (0,0,-1): seen from -z, with x to the right
            // and y up, they run clockwise.
            Vec3 face = glm::cross(b - a, c - a);
            Vec3 n = m->normals()[tris[i]] + m->normals()[tris[i + 1]] + m->normals()[tris[i + 2]];
            // The sum of normals needs no scaling, as the sign alone matters. A triangle without
            // area has a zero cross product and counts as disagreeing.
            if (glm::dot(face, n) <= 0) ++disagree;
            // The centroid serves as the direction out from the centre, which takes the shape to
            // be centred on the origin.
            if (s.size.y > 0 && s.size.z > 0 && glm::dot(face, (a + b + c) / 3.0f) < 0) ++inward;
        }
        EXPECT_EQ(disagree, 0);
        EXPECT_EQ(inward, 0);
    }
    EXPECT_EQ(procedural::byPath("meshes/teapot"), nullptr);
    // One shared mesh per path while it is held.
    EXPECT_EQ(procedural::byPath("meshes/cube"), procedural::byPath("meshes/cube"));
}

TEST(ProceduralMesh, HumanoidIsBoundToItsSkeleton) {
    auto m = procedural::humanoid();
    const auto& bones = procedural::humanoidBones();
    // These sizes stop the test when wrong, because the loops below use one bone index in several
    // arrays.
    ASSERT_EQ(bones.size(), 17u);
    ASSERT_EQ(m->bindposes().size(), bones.size());
    ASSERT_EQ(m->boneWeights().size(), size_t(m->vertexCount()));
    std::vector<int> used(bones.size(), 0);
    for (const BoneWeight& w : m->boneWeights()) {
        EXPECT_NEAR(w.weight0 + w.weight1 + w.weight2 + w.weight3, 1, 1e-5f);
        for (int b : {w.boneIndex0, w.boneIndex1}) {
            ASSERT_GE(b, 0);
            ASSERT_LT(b, 17);
        }
        // Counts a bone when it is a vertex's first influence; being the second one does not
        // satisfy the check below.
        used[size_t(w.boneIndex0)]++;
    }
    // Every bone but the finger-less wrists' parents moves some skin.
    for (size_t i = 0; i < bones.size(); ++i)
        EXPECT_GT(used[i], 0) << bones[i].name;
    // A bind pose takes a bone's world position to the origin.
    Vec3 world(0);
    // The names run from parent to child, so the running sum of local positions is the bone's
    // world position as long as no bone is rotated in the bind pose.
    for (const char* name : {"Hips", "Spine", "Chest", "Neck", "Head"}) {
        size_t i = 0;
        while (std::string(bones[i].name) != name)
            ++i;
        world += bones[i].localPosition;
        Vec4 p = m->bindposes()[i] * Vec4(world, 1);
        EXPECT_TRUE(math::approximately(Vec3(p), Vec3(0))) << name;
    }
}

TEST(ProceduralMesh, TemplateSkeletonMatchesTheBindPoses) {
    test::Harness h;
    std::vector<std::string> errors;
    GameObject* figure = instantiateTemplate(h.scene(), "templates/render/humanoid.json", nullptr, &errors);
    ASSERT_NE(figure, nullptr) << (errors.empty() ? "" : errors.front());
    auto* smr = figure->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr);
    ASSERT_EQ(smr->bones.size(), 17u);
    smr->computeSkin();
    // At rest every skin matrix is the identity: the skeleton stands where the mesh was bound.
    for (size_t i = 0; i < smr->bones.size(); ++i) {
        ASSERT_TRUE(smr->bones[i]) << i;
        EXPECT_EQ(smr->bones[i]->gameObject().name(), procedural::humanoidBones()[i].name);
        const Mat4& k = smr->boneMatrices()[i];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(k[c][r], c == r ? 1.0f : 0.0f, 1e-4f) << i;
    }
    // Turning a bone turns its skin matrix.
    smr->bones[4]->setLocalEulerAngles({0, 90, 0});
    // The matrices come from the last computeSkin(), so the turn shows after another call. A
    // quarter turn about y sends the x axis onto the z axis, taking column 0, row 2 from 0 to a
    // magnitude near 1; bone 0 is not below bone 4 and keeps its matrix.
    smr->computeSkin();
    EXPECT_GT(std::abs(smr->boneMatrices()[4][0][2]), 0.9f);
    EXPECT_NEAR(smr->boneMatrices()[0][0][0], 1, 1e-5f);
}

TEST(ProceduralMesh, BuildHumanoidInCodeMakesTheSameBones) {
    test::Harness h;
    GameObject& root = h.scene().createObject("Figure");
    auto& smr = procedural::buildHumanoid(root, nullptr);
    EXPECT_EQ(smr.bones.size(), 17u);
    EXPECT_EQ(smr.rootBone.get(), root.transform().find("Hips"));
    // The path matches when the objects are nested in this order, so it checks the parents as well
    // as the names.
    EXPECT_NE(root.transform().find("Hips/LeftThigh/LeftShin/LeftFoot"), nullptr);
}

} // namespace
} // namespace peel
