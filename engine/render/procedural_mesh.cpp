/*
 * Builds meshes in code, puts a skinned figure into a scene and hands out shared meshes by path.
 * Shapes other than grass fill a Builder, often through box, lathe and disc, and finish turns its
 * arrays into a Mesh. grass sets up its mesh directly, because it stores its own data in the
 * tangents. The bone table ties the figure together: humanoid takes positions, weights and bind
 * poses from it, and buildHumanoid makes the scene objects in the same order. byPath builds a mesh
 * on request and remembers it by a weak pointer.
 */
#include "engine/render/procedural_mesh.h"

#include <cmath>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace peel::procedural {
namespace {

// v, n and uv run in parallel, one entry per vertex, which add keeps true. w is filled by humanoid
// alone and then needs an entry for each vertex too; left empty, the mesh gets no weights.
struct Builder {
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<Vec2> uv;
    std::vector<BoneWeight> w;
    std::vector<uint32_t> idx;

    uint32_t add(const Vec3& p, const Vec3& normal, const Vec2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return uint32_t(v.size() - 1);
    }
    // A triangle wound clockwise as seen from the side `facing` points to.
    void tri(uint32_t a, uint32_t b, uint32_t c, const Vec3& facing) {
        // The sign of this product tells which way a, b, c turn, so callers may pass corners
        // either way round. On a box's +x face it points along +x and the order stays; on the -x
        // face the same corner order gives +x again, against the normal, so b and c change places.
        Vec3 cr = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(cr, facing) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // Quad p0 p1 p2 p3 in order around its edge.
    void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& normal) {
        // Each quad has four vertices of its own, so neighbouring faces keep separate normals and
        // the edge between them stays sharp.
        uint32_t a = add(p0, normal, {0, 0}), b = add(p1, normal, {1, 0}), c = add(p2, normal, {1, 1}),
                 d = add(p3, normal, {0, 1});
        tri(a, b, c, normal);
        tri(a, c, d, normal);
    }
    std::shared_ptr<Mesh> finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        // The positions are moved out, so a Builder can be finished once, and the vertex count
        // below has to be asked of the mesh.
        m->setVertices(std::move(v));
        m->setNormals(n);
        m->setUV(uv);
        if (!w.empty()) m->setBoneWeights(w);
        // Larger meshes need 32-bit indices, and the format is chosen before the triangles go in.
        if (m->vertexCount() > 65535) m->setIndexFormat(IndexFormat::UInt32);
        m->setTriangles(std::span<const uint32_t>(idx), 0);
        // Tangents follow from positions, normals, uvs and triangles, so this comes after all
        // four.
        m->recalculateTangents();
        m->name = name;
        return m;
    }
};

void box(Builder& b, const Vec3& c, const Vec3& h) {
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            Vec3 n(0);
            n[axis] = float(s);
            // The two axes along the face: for axis 0 they are y and z. With h = 0.5 around the
            // origin, the +x face has its centre f at (0.5, 0, 0) and its corners 0.5 away along y
            // and z.
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            Vec3 du(0), dw(0);
            du[u] = h[u];
            dw[w] = h[w];
            Vec3 f = c + n * h[axis];
            b.quad(f - du - dw, f + du - dw, f + du + dw, f - du + dw, n);
        }
}

// A band of rings around y from angle lat0 to lat1 (sphere cap parts), or a
// straight wall when `wall`.
void lathe(Builder& b, int segments, const std::vector<std::pair<Vec3, Vec3>>& profile) {
    // profile: (radius-x, y, unused) as point and normal in the x-y plane.
    uint32_t start = uint32_t(b.v.size());
    // The profile needs at least two rows, as the v coordinate is divided by rows - 1.
    int rows = int(profile.size());
    // A row holds segments + 1 vertices: the last lies where the first does but has u = 1 instead
    // of 0, so the texture does not run backwards across the seam.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / float(segments) * 2 * math::Pi;
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p = profile[size_t(r)].first, nn = profile[size_t(r)].second;
            // The tiny offset keeps normalize from dividing by zero if a normal has no length.
            b.add({p.x * ca, p.y, p.x * sa}, glm::normalize(Vec3(nn.x * ca, nn.y, nn.x * sa) + Vec3(1e-9f)),
                  {float(s) / float(segments), float(r) / float(rows - 1)});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 are on row r, j0 and j1 above them on the next. With 24 segments a row is
            // 25 vertices, so from start 0, r = 1 and s = 2 give i0 = 27 and j0 = 52.
            uint32_t i0 = start + uint32_t(r * (segments + 1) + s), i1 = i0 + 1;
            uint32_t j0 = i0 + uint32_t(segments + 1), j1 = j0 + 1;
            Vec3 out = b.n[i0] + b.n[j1];
            // At a pole the whole row shrinks to one point, so the triangle with its edge on that
            // row has no area and is left out. A sphere of 24 segments and 16 rings thus has 768 -
            // 48 = 720 triangles.
            if (glm::distance(b.v[i0], b.v[i1]) > 1e-7f) b.tri(i0, i1, j1, out);
            if (glm::distance(b.v[j0], b.v[j1]) > 1e-7f) b.tri(i0, j1, j0, out);
        }
}

// A fan around a centre vertex. facing is 1 or -1 and sets both the normal and, through tri, the
// winding.
void disc(Builder& b, int segments, float y, float radius, float facing) {
    Vec3 n(0, facing, 0);
    uint32_t c = b.add({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = uint32_t(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        float a = float(s) / float(segments) * 2 * math::Pi;
        b.add({std::cos(a) * radius, y, std::sin(a) * radius}, n,
              {std::cos(a) * 0.5f + 0.5f, std::sin(a) * 0.5f + 0.5f});
    }
    for (int s = 0; s < segments; ++s)
        b.tri(c, first + uint32_t(s), first + uint32_t(s + 1), n);
}

std::vector<std::pair<Vec3, Vec3>> sphereProfile(int rings, float radius, float yOffsetTop,
                                                 float yOffsetBottom, float from, float to) {
    std::vector<std::pair<Vec3, Vec3>> p;
    for (int r = 0; r <= rings; ++r) {
        float lat = from + (to - from) * float(r) / float(rings); // -pi/2 .. pi/2
        Vec3 n(std::cos(lat), std::sin(lat), 0);
        // Latitude 0 itself counts as the top half, which capsule has to allow for.
        float off = lat >= 0 ? yOffsetTop : yOffsetBottom;
        p.push_back({Vec3(n.x * radius, n.y * radius + off, 0), n});
    }
    return p;
}

} // namespace

std::shared_ptr<Mesh> cube() {
    Builder b;
    box(b, Vec3(0), Vec3(0.5f));
    return b.finish("cube");
}

std::shared_ptr<Mesh> sphere(int segments, int rings) {
    Builder b;
    lathe(b, segments, sphereProfile(rings, 0.5f, 0, 0, -math::Pi / 2, math::Pi / 2));
    return b.finish("sphere");
}

std::shared_ptr<Mesh> capsule(int segments, int rings) {
    Builder b;
    auto bottom = sphereProfile(rings, 0.5f, 0.5f, -0.5f, -math::Pi / 2, 0);
    auto top = sphereProfile(rings, 0.5f, 0.5f, 0.5f, 0, math::Pi / 2);
    // The lower half ends at latitude 0 and so got the top offset, y = 0.5. Put back to -0.5, it
    // leaves the step to the first row of the top half, at 0.5, as the straight wall.
    bottom.back().first.y = -0.5f;
    bottom.insert(bottom.end(), top.begin(), top.end());
    lathe(b, segments, bottom);
    return b.finish("capsule");
}

std::shared_ptr<Mesh> cylinder(int segments) {
    Builder b;
    // The wall's normals point outwards and the discs bring their own rim vertices, so the rims
    // stay sharp.
    lathe(b, segments, {{Vec3(0.5f, -1, 0), Vec3(1, 0, 0)}, {Vec3(0.5f, 1, 0), Vec3(1, 0, 0)}});
    disc(b, segments, 1, 0.5f, 1);
    disc(b, segments, -1, 0.5f, -1);
    return b.finish("cylinder");
}

std::shared_ptr<Mesh> plane(int cells) {
    Builder b;
    // Below one cell the divisions by cells would fail.
    cells = std::max(cells, 1);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float fx = float(x) / float(cells), fz = float(z) / float(cells);
            b.add({(fx - 0.5f) * 10, 0, (fz - 0.5f) * 10}, {0, 1, 0}, {fx, fz});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            uint32_t i = uint32_t(z * (cells + 1) + x);
            uint32_t j = i + uint32_t(cells + 1);
            b.tri(i, j, j + 1, {0, 1, 0});
            b.tri(i, j + 1, i + 1, {0, 1, 0});
        }
    return b.finish("plane");
}

std::shared_ptr<Mesh> quad() {
    Builder b;
    Vec3 n(0, 0, -1);
    uint32_t a = b.add({-0.5f, -0.5f, 0}, n, {0, 0}), c = b.add({0.5f, -0.5f, 0}, n, {1, 0}),
             d = b.add({0.5f, 0.5f, 0}, n, {1, 1}), e = b.add({-0.5f, 0.5f, 0}, n, {0, 1});
    b.tri(a, c, d, n);
    b.tri(a, d, e, n);
    return b.finish("quad");
}

std::shared_ptr<Mesh> grass(float sizeX, float sizeZ, int blades, uint32_t seed) {
    // A small generator of our own: the patch must look the same on every run.
    uint32_t state = seed * 747796405u + 2891336453u;
    // Gives 0 up to but not including 1: the low 24 bits fit a float exactly, and the largest is
    // 0xFFFFFF / 0x1000000.
    auto rnd = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state & 0xFFFFFF) / float(0x1000000);
    };
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<Vec4> t;
    std::vector<Color> c;
    std::vector<uint32_t> idx;
    v.reserve(size_t(blades) * 3);
    for (int i = 0; i < blades; ++i) {
        // Each blade makes eight draws from the one sequence, so adding or removing a draw changes
        // the rest of the patch.
        float u = rnd(), w = rnd();
        Vec3 root((u - 0.5f) * sizeX, 0, (w - 0.5f) * sizeZ);
        float angle = rnd() * 2 * math::Pi;
        Vec3 across(std::cos(angle), 0, std::sin(angle));
        float height = 0.22f + rnd() * 0.22f, width = 0.05f + rnd() * 0.03f;
        Vec3 lean = Vec3(rnd() - 0.5f, 0, rnd() - 0.5f) * 0.12f;
        Vec3 normal = glm::normalize(glm::cross(across, Vec3(0, 1, 0)));
        float shade = 0.8f + rnd() * 0.35f;
        Vec3 pts[3] = {root - across * width * 0.5f, root + across * width * 0.5f,
                       root + Vec3(0, height, 0) + lean};
        float hs[3] = {0, 0, 1};
        uint32_t base = uint32_t(v.size());
        for (int k = 0; k < 3; ++k) {
            v.push_back(pts[k]);
            n.push_back(normal);
            uv.emplace_back(u, w);
            t.emplace_back(1, 0, 0, hs[k]);
            c.emplace_back(shade, shade, shade, 1);
        }
        idx.insert(idx.end(), {base, base + 2, base + 1});
    }
    auto m = std::make_shared<Mesh>();
    m->setVertices(std::move(v));
    m->setNormals(n);
    m->setUV(uv);
    // Set by hand and not recalculated, since that would overwrite the height kept in w.
    m->setTangents(t);
    m->setColors(c);
    m->setTriangles(std::span<const uint32_t>(idx), 0);
    m->name = "grass";
    return m;
}

const std::vector<HumanoidBone>& humanoidBones() {
    // A parent stands before its children, so one pass can build on finished parents. The indices
    // are also written out as numbers in humanoid, so a new order means changing both.
    static const std::vector<HumanoidBone> bones = {
        {"Hips", -1, {0, 0.95f, 0}},             // 0
        {"Spine", 0, {0, 0.10f, 0}},             // 1
        {"Chest", 1, {0, 0.20f, 0}},             // 2
        {"Neck", 2, {0, 0.25f, 0}},              // 3
        {"Head", 3, {0, 0.10f, 0}},              // 4
        {"LeftUpperArm", 2, {-0.23f, 0.20f, 0}}, // 5
        {"LeftForearm", 5, {0, -0.28f, 0}},      // 6
        {"LeftHand", 6, {0, -0.25f, 0}},         // 7
        {"RightUpperArm", 2, {0.23f, 0.20f, 0}}, // 8
        {"RightForearm", 8, {0, -0.28f, 0}},     // 9
        {"RightHand", 9, {0, -0.25f, 0}},        // 10
        {"LeftThigh", 0, {-0.1f, -0.05f, 0}},    // 11
        {"LeftShin", 11, {0, -0.42f, 0}},        // 12
        {"LeftFoot", 12, {0, -0.40f, 0}},        // 13
        {"RightThigh", 0, {0.1f, -0.05f, 0}},    // 14
        {"RightShin", 14, {0, -0.42f, 0}},       // 15
        {"RightFoot", 15, {0, -0.40f, 0}},       // 16
    };
    return bones;
}

static std::vector<Vec3> boneWorldPositions() {
    const auto& bones = humanoidBones();
    std::vector<Vec3> out(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        out[i] = bones[i].localPosition + (bones[i].parent >= 0 ? out[size_t(bones[i].parent)] : Vec3(0));
    return out;
}

std::shared_ptr<Mesh> humanoid() {
    Builder b;
    const auto& bones = humanoidBones();
    auto world = boneWorldPositions();
    // A part: a box between two heights around a bone, weighted to it; the
    // vertices at the joint end share their weight with the parent bone.
    auto part = [&](int bone, const Vec3& center, const Vec3& half, int blendBone, float blendBelowY,
                    float blendAboveY) {
        size_t first = b.v.size();
        box(b, center, half);
        for (size_t i = first; i < b.v.size(); ++i) {
            BoneWeight w;
            w.boneIndex0 = bone;
            w.weight0 = 1;
            float y = b.v[i].y;
            if (blendBone >= 0 && (y >= blendAboveY || y <= blendBelowY)) {
                w.boneIndex1 = blendBone;
                w.weight0 = 0.5f;
                w.weight1 = 0.5f;
            }
            b.w.push_back(w);
        }
    };
    const float none = 1e9f;
    // A box from a bone to its child. The left upper arm runs from y = 1.45 to 1.17, so mid is
    // 1.31 and halfY 0.14.
    auto segment = [&](int bone, int child, float halfX, float halfZ, int blend, bool blendTop) {
        Vec3 a = world[size_t(bone)], c = world[size_t(child)];
        Vec3 mid = (a + c) * 0.5f;
        float halfY = std::abs(a.y - c.y) * 0.5f;
        // The margin lets end vertices pass the height test in spite of rounding: at 1.45 the
        // arm's upper corners are above 1.4499 and go half to the chest.
        float top = std::max(a.y, c.y) - 1e-4f, bottom = std::min(a.y, c.y) + 1e-4f;
        part(bone, mid, {halfX, halfY, halfZ}, blend, blendTop ? -none : bottom, blendTop ? top : none);
    };
    segment(0, 1, 0.16f, 0.10f, -1, false); // hips
    segment(1, 2, 0.15f, 0.09f, 0, true);   // spine
    segment(2, 3, 0.19f, 0.11f, 1, true);   // chest
    segment(3, 4, 0.05f, 0.05f, 2, true);   // neck
    {                                       // head
        // lathe works around the origin, so the head is made in a second Builder, then moved into
        // place with its indices shifted past the vertices already there.
        size_t first = b.v.size();
        Builder s;
        lathe(s, 12, sphereProfile(8, 0.12f, 0, 0, -math::Pi / 2, math::Pi / 2));
        uint32_t base = uint32_t(first);
        Vec3 c = world[4] + Vec3(0, 0.12f, 0);
        for (size_t i = 0; i < s.v.size(); ++i)
            b.add(s.v[i] + c, s.n[i], s.uv[i]);
        for (uint32_t k : s.idx)
            b.idx.push_back(k + base);
        for (size_t i = first; i < b.v.size(); ++i)
            b.w.push_back({4, 0, 0, 0, 1, 0, 0, 0});
    }
    for (int side = 0; side < 2; ++side) {
        // The table lists each limb from the body outwards, so the next two bones are upper + 1
        // and upper + 2; the legs work alike.
        int upper = side ? 8 : 5, fore = upper + 1, hand = upper + 2;
        segment(upper, fore, 0.05f, 0.05f, 2, true);
        segment(fore, hand, 0.045f, 0.045f, upper, true);
        Vec3 h = world[size_t(hand)];
        part(hand, h + Vec3(0, -0.06f, 0), {0.04f, 0.06f, 0.05f}, -1, -none, none);
        int thigh = side ? 14 : 11, shin = thigh + 1, foot = thigh + 2;
        segment(thigh, shin, 0.07f, 0.07f, 0, true);
        segment(shin, foot, 0.055f, 0.055f, thigh, true);
        Vec3 f = world[size_t(foot)];
        // The foot bone is at y = 0.08, so this box reaches down to the ground at 0.
        part(foot, f + Vec3(0, -0.04f, 0.06f), {0.05f, 0.04f, 0.12f}, -1, -none, none);
    }
    auto m = b.finish("humanoid");
    std::vector<Mat4> bind(bones.size());
    // A bind pose takes a vertex from mesh space into its bone's space. The order must be that of
    // the bones, as the weights refer to them by index.
    for (size_t i = 0; i < bones.size(); ++i)
        bind[i] = glm::inverse(math::trs(world[i], math::Identity, Vec3(1)));
    m->setBindposes(bind);
    return m;
}

SkinnedMeshRenderer& buildHumanoid(GameObject& root, std::shared_ptr<Material> material) {
    const auto& bones = humanoidBones();
    Scene& scene = root.scene();
    std::vector<Transform*> made(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* parent = bones[i].parent >= 0 ? made[size_t(bones[i].parent)] : &root.transform();
        GameObject& go = scene.createObject(bones[i].name, parent);
        go.transform().setLocalPosition(bones[i].localPosition);
        made[i] = &go.transform();
    }
    auto& smr = root.addComponent<SkinnedMeshRenderer>();
    // Figures share one mesh through byPath; the bones pushed next must follow the table's order
    // to match its weights and bind poses.
    smr.sharedMesh = byPath("meshes/humanoid");
    for (Transform* t : made)
        smr.bones.push_back(Ref<Transform>(t));
    smr.rootBone = Ref<Transform>(made[0]);
    if (material) smr.setSharedMaterial(std::move(material));
    return smr;
}

std::shared_ptr<Mesh> byPath(const std::string& path) {
    // Weak pointers let a mesh go once nobody holds it; the next request finds the entry expired
    // and builds it anew.
    static std::map<std::string, std::weak_ptr<Mesh>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto m = it->second.lock()) return m;
    std::shared_ptr<Mesh> m;
    if (path == "meshes/cube")
        m = cube();
    else if (path == "meshes/sphere")
        m = sphere();
    else if (path == "meshes/capsule")
        m = capsule();
    else if (path == "meshes/cylinder")
        m = cylinder();
    else if (path == "meshes/plane")
        m = plane();
    else if (path == "meshes/quad")
        m = quad();
    else if (path == "meshes/humanoid")
        m = humanoid();
    else if (path == "meshes/grass")
        m = grass();
    // An unknown path returns before the cache is touched, so it leaves no entry.
    if (!m) return nullptr;
    m->path = path;
    cache[path] = m;
    return m;
}

} // namespace peel::procedural
