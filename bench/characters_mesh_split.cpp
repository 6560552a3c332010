// The mesh splits of the dismemberment on a 50,000-vertex skinned mesh,
// beside the floor any split stands on: one pass that reads the mesh's
// vertex and index data and writes it out again. And the ragdoll pose copy
// of 20 characters a frame, beside the same 20 animated figures without
// ragdolls.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_file.h"
#include "kit/characters/character_ragdoll_physics.h"
#include "kit/characters/mesh_extensions.h"

namespace peel {
namespace {

// A 224 x 224 grid (50,176 vertices, about 100,000 triangles), skinned to
// two bones, with a selection of the left half of it.
struct SkinnedGrid {
    Mesh mesh;
    std::vector<bool> mask;
    std::vector<int> indices;
    SkinnedGrid() {
        const int n = 224;
        std::vector<Vec3> v, normals;
        std::vector<Vec2> uv;
        std::vector<BoneWeight> w;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                v.push_back({float(x), 0, float(z)});
                normals.push_back({0, 1, 0});
                uv.push_back({float(x) / n, float(z) / n});
                float t = float(x) / n;
                w.push_back({0, 1, 0, 0, 1 - t, t, 0, 0});
                mask.push_back(x < n / 2);
                if (x < n / 2) indices.push_back(z * n + x);
            }
        std::vector<uint32_t> tris;
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                uint32_t a = uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
                tris.insert(tris.end(), {a, c, b, b, c, d});
            }
        mesh.setVertices(v);
        mesh.setNormals(normals);
        mesh.setUV(uv);
        mesh.setBoneWeights(w);
        mesh.setBindposes(std::vector<Mat4>{Mat4(1), Mat4(1)});
        mesh.setTriangles(std::span<const uint32_t>(tris), 0);
    }
};
const SkinnedGrid& grid() {
    static SkinnedGrid g;
    return g;
}

// The floor: every vertex attribute and index read once and written once,
// into fresh arrays as a split must make them.
void BM_OnePassOverVertexAndIndexData(benchmark::State& state) {
    const Mesh& m = grid().mesh;
    for (auto _ : state) {
        std::vector<Vec3> v, n;
        std::vector<Vec2> uv;
        std::vector<BoneWeight> w;
        std::vector<uint32_t> idx;
        v.assign(m.vertices().begin(), m.vertices().end());
        n.assign(m.normals().begin(), m.normals().end());
        uv.assign(m.uv().begin(), m.uv().end());
        w.assign(m.boneWeights().begin(), m.boneWeights().end());
        const auto& s = m.subMesh(0).indices;
        idx.assign(s.begin(), s.end());
        benchmark::DoNotOptimize(v.data());
        benchmark::DoNotOptimize(idx.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = m.vertexCount();
}
BENCHMARK(BM_OnePassOverVertexAndIndexData)->Unit(benchmark::kMicrosecond);

void BM_SimpleSplit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_shared<Mesh>(grid().mesh);
        state.ResumeTiming();
        auto task = MeshExtensions::SimpleSplit(mesh, grid().mask, nullptr);
        benchmark::DoNotOptimize(task.get().get());
    }
}
BENCHMARK(BM_SimpleSplit)->Unit(benchmark::kMicrosecond);

void BM_SeparateVerts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Mesh mesh(grid().mesh);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MeshExtensions::SeparateVerts(mesh, grid().indices).get());
    }
}
BENCHMARK(BM_SeparateVerts)->Unit(benchmark::kMicrosecond);

// 20 characters, each an animated humanoid with (when `ragdolls`) a ragdoll
// copying its pose.
struct TwentyCharacters {
    Engine engine;
    std::vector<CharacterRagdollPhysics*> ragdolls;
    std::vector<std::pair<Transform*, Transform*>> pairs; // animated bone, ragdoll bone
    bool ok = true;
    explicit TwentyCharacters(bool withRagdolls) {
        Log::setConsoleMinimum(LogLevel::Warning);
        installPhysics(engine);
        GameObject* ragdoll = nullptr;
        if (withRagdolls) {
            ragdoll = instantiateTemplate(engine.scene(), "templates/kit/humanoid_ragdoll.json");
            if (!ragdoll)
                ok = false;
            else
                ragdoll->setActive(false);
        }
        for (int i = 0; ok && i < 20; ++i) {
            GameObject& holder = engine.scene().createObject("Character");
            holder.transform().setPosition(Vec3(float(i) * 2, 0, 0));
            GameObject* figure = instantiateTemplate(engine.scene(), "templates/kit/humanoid_animated.json",
                                                     &holder.transform());
            if (!figure) ok = false;
            if (!ok || !withRagdolls) continue;
            holder.setActive(false);
            auto& r = holder.addComponent<CharacterRagdollPhysics>();
            r.RagdollTemplate = Ref<GameObject>(ragdoll);
            r.RagdollRootBonePath = "Hips";
            r.AnimatorRootBone = Ref<Transform>(figure->transform().findChild("Hips"));
            holder.setActive(true);
            ragdolls.push_back(&r);
            for (auto& l : r.Links())
                pairs.emplace_back(l.AnimatorBone.get(), l.RagdollBone.get());
        }
        engine.step(1.0f / 60);
    }
};

// The pose copy itself: every ragdoll's late update.
void BM_RagdollPoseCopyTwenty(benchmark::State& state) {
    TwentyCharacters c(true);
    if (!c.ok) return state.SkipWithError("templates did not load");
    for (auto _ : state)
        for (auto* r : c.ragdolls)
            r->lateUpdate();
    state.counters["bones"] = double(c.pairs.size());
}
BENCHMARK(BM_RagdollPoseCopyTwenty)->Unit(benchmark::kMicrosecond);

// Its floor: the same bones' world poses set from the same bones, no links.
void BM_BonePoseCopyFloor(benchmark::State& state) {
    TwentyCharacters c(true);
    if (!c.ok) return state.SkipWithError("templates did not load");
    for (auto _ : state)
        for (auto& [from, to] : c.pairs)
            to->setPositionAndRotation(from->position(), from->rotation());
    state.counters["bones"] = double(c.pairs.size());
}
BENCHMARK(BM_BonePoseCopyFloor)->Unit(benchmark::kMicrosecond);

// Whole frames with the 20 ragdolls following (range 1) or without them (range 0).
void BM_TwentyCharactersFrame(benchmark::State& state) {
    TwentyCharacters c(state.range(0) != 0);
    if (!c.ok) return state.SkipWithError("templates did not load");
    for (auto _ : state)
        c.engine.step(1.0f / 60);
    state.counters["ragdolls"] = double(c.ragdolls.size());
}
BENCHMARK(BM_TwentyCharactersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace peel
