#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace peel {

class GameObject;
class Material;
class SkinnedMeshRenderer;

// Built-in shapes, unit sized and centred on the origin like an editor's
// primitives. Scene files name them as assets "meshes/cube", "meshes/sphere",
// "meshes/capsule", "meshes/cylinder", "meshes/plane", "meshes/quad" and
// "meshes/humanoid" (the skinned figure).
namespace procedural {

std::shared_ptr<Mesh> cube();                                    // 1 x 1 x 1
std::shared_ptr<Mesh> sphere(int segments = 24, int rings = 16); // diameter 1
std::shared_ptr<Mesh> capsule(int segments = 24, int rings = 8); // height 2, radius 0.5, along y
std::shared_ptr<Mesh> cylinder(int segments = 24);               // height 2, radius 0.5, along y
std::shared_ptr<Mesh> plane(int cells = 10);                     // 10 x 10 on x-z, facing +y
std::shared_ptr<Mesh> quad();                                    // 1 x 1 on x-y, facing -z

// A patch of grass blades over sizeX x sizeZ on the x-z plane, centred on
// the origin. Each vertex's uv is its blade root's place on the patch (0..1,
// u along x, v along z: where the bend map is read), tangent.w its height
// along the blade (0 root, 1 tip). "meshes/grass" is a 4 x 4 patch.
std::shared_ptr<Mesh> grass(float sizeX = 4, float sizeZ = 4, int blades = 5000, uint32_t seed = 7);

// The skinned figure: 17 bones with bind poses; each vertex follows its
// part's bone, blended with the parent bone at the joints.
struct HumanoidBone {
    const char* name;
    int parent;         // index into humanoidBones(), -1 for the root
    Vec3 localPosition; // at bind, relative to the parent (unrotated)
};
const std::vector<HumanoidBone>& humanoidBones();
std::shared_ptr<Mesh> humanoid();
// Makes the bone objects under `root` (named as humanoidBones()) and a
// SkinnedMeshRenderer on `root` drawing the figure with `material`.
SkinnedMeshRenderer& buildHumanoid(GameObject& root, std::shared_ptr<Material> material);

// A built-in mesh by its asset path ("meshes/cube"); null for an unknown name.
// The same path gives the same shared mesh while someone holds it.
std::shared_ptr<Mesh> byPath(const std::string& path);

} // namespace procedural
} // namespace peel
