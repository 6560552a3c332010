// Bodies that a scene places inside one another in numbers: each such pair
// costs the physics world a contact pair from the first step, and a heap of
// them (every body overlapping every other) overflows the world's pair
// budget, past which bodies pass through each other. `check` points it out.
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene_parser.h"

namespace peel {

namespace {

// Overlapping pairs at the start from which a file is warned about.
constexpr size_t heapPairs = 256;

struct StartBody {
    Vec3 position;
    float radius; // of the sphere inside its colliders: centres closer than two such are inside each other
    size_t root;  // the top-level object it belongs to
};

float memberFloat(const ComponentPlan& c, const char* name, float otherwise) {
    for (const MemberPlan& m : c.members)
        if (m.name == name) {
            if (const float* f = m.value.plain.as<float>()) return *f;
            if (const int* i = m.value.plain.as<int>()) return float(*i);
        }
    return otherwise;
}

Vec3 memberVec3(const ComponentPlan& c, const char* name, Vec3 otherwise) {
    for (const MemberPlan& m : c.members)
        if (m.name == name)
            if (const Vec3* v = m.value.plain.as<Vec3>()) return *v;
    return otherwise;
}

// The radius of the sphere that the object's colliders surely fill, before
// scaling; 0 for none (a mesh, or no collider at all).
float innerRadius(const ObjectPlan& o) {
    static const TypeInfo* sphere = TypeRegistry::find("SphereCollider");
    static const TypeInfo* box = TypeRegistry::find("BoxCollider");
    static const TypeInfo* capsule = TypeRegistry::find("CapsuleCollider");
    float r = 0;
    for (const auto& c : o.components) {
        if (!c->type) continue;
        if (sphere && c->type->isA(*sphere)) r = std::max(r, memberFloat(*c, "radius", 0.5f));
        if (capsule && c->type->isA(*capsule)) r = std::max(r, memberFloat(*c, "radius", 0.5f));
        if (box && c->type->isA(*box)) {
            Vec3 size = memberVec3(*c, "size", Vec3(1));
            r = std::max(r, 0.5f * std::min({std::abs(size.x), std::abs(size.y), std::abs(size.z)}));
        }
    }
    return r;
}

void collect(const ObjectPlan& o, const Vec3& parentPosition, const Quat& parentRotation,
             const Vec3& parentScale, size_t root, std::vector<StartBody>& out) {
    static const TypeInfo* rigidbody = TypeRegistry::find("Rigidbody");
    Vec3 position = parentPosition + parentRotation * (parentScale * o.position);
    Quat rotation = parentRotation * o.rotation;
    Vec3 scale = parentScale * o.scale;
    bool body = false;
    for (const auto& c : o.components)
        body = body || (rigidbody && c->type && c->type->isA(*rigidbody));
    if (body && o.active) {
        float r = innerRadius(o) * std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        if (r > 0) out.push_back({position, r, root});
    }
    for (const auto& child : o.children)
        collect(*child, position, rotation, scale, root, out);
}

} // namespace

void SceneParser::checkStartOverlaps(const std::string& file, const std::string& rootsPointer) {
    std::vector<StartBody> bodies;
    for (size_t i = 0; i < plan_.roots.size(); ++i)
        collect(*plan_.roots[i], Vec3(0), Quat(1, 0, 0, 0), Vec3(1), i, bodies);
    if (bodies.size() < 2) return;
    // Bodies by grid cell, a cell as wide as the largest body, so that two
    // bodies inside each other are in neighbouring cells.
    float cell = 0;
    for (const StartBody& b : bodies)
        cell = std::max(cell, 2 * b.radius);
    auto cellOf = [&](const Vec3& p) {
        return glm::ivec3(int(std::floor(p.x / cell)), int(std::floor(p.y / cell)),
                          int(std::floor(p.z / cell)));
    };
    auto key = [](const glm::ivec3& c) {
        return (uint64_t(uint32_t(c.x)) * 73856093u) ^ (uint64_t(uint32_t(c.y)) * 19349663u) ^
               (uint64_t(uint32_t(c.z)) * 83492791u);
    };
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    for (size_t i = 0; i < bodies.size(); ++i)
        grid[key(cellOf(bodies[i].position))].push_back(i);
    // Counting stops once the file is past the mark: a heap of thousands
    // would otherwise take the square of its size to count.
    size_t pairs = 0, first = bodies.size();
    for (size_t i = 0; i < bodies.size() && pairs < heapPairs; ++i) {
        glm::ivec3 c = cellOf(bodies[i].position);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find(key(c + glm::ivec3(dx, dy, dz)));
                    if (it == grid.end()) continue;
                    for (size_t j : it->second) {
                        if (j <= i) continue;
                        float reach = bodies[i].radius + bodies[j].radius;
                        Vec3 d = bodies[i].position - bodies[j].position;
                        if (glm::dot(d, d) >= reach * reach) continue;
                        ++pairs;
                        first = std::min(first, i);
                    }
                }
    }
    if (pairs < heapPairs) return;
    warnings.push_back(fileProblem(file, jsonAt(rootsPointer, bodies[first].root),
                                   "bodies start inside one another in numbers: at least " +
                                       std::to_string(pairs) + " overlapping pairs among the " +
                                       std::to_string(bodies.size()) +
                                       " bodies, from this object on; the physics world keeps a budget of "
                                       "contact pairs, and past it bodies pass through each other"));
}

} // namespace peel
