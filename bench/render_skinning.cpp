// Per-frame CPU cost of the skinned humanoid (clip blending and bone
// matrices) beside an empty frame, and the per-frame rebuild of a growing
// strip mesh like the spiral's.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_file.h"

namespace peel {
namespace {

void BM_EmptyFrame(benchmark::State& state) {
    Log::setConsoleMinimum(LogLevel::Warning);
    Engine engine;
    for (auto _ : state)
        engine.step(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

void BM_HumanoidFrame(benchmark::State& state) {
    Engine engine;
    const int count = int(state.range(0));
    std::vector<SkinnedMeshRenderer*> skins;
    for (int i = 0; i < count; ++i) {
        GameObject* figure = instantiateTemplate(engine.scene(), "templates/render/humanoid.json");
        if (!figure) return state.SkipWithError("humanoid template did not load");
        skins.push_back(figure->getComponent<SkinnedMeshRenderer>());
    }
    for (auto _ : state) {
        engine.step(1.0f / 60); // animator: blend idle and walk, pose the bones
        for (auto* s : skins)
            s->computeSkin();
    }
    state.counters["humanoids"] = count;
}
BENCHMARK(BM_HumanoidFrame)->Arg(1)->Arg(10);

// One frame of a strip with `range` cross-sections: positions and indices
// handed over whole, then normals recomputed.
void BM_GrowingStripUpdate(benchmark::State& state) {
    const int sections = int(state.range(0));
    std::vector<Vec3> v(size_t(8 + 4 * sections));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = Vec3(float(i % 2), float(i / 4) * 0.1f, float((i / 2) % 2) * 0.1f);
    std::vector<int> t;
    t.reserve(size_t(12 + 12 * sections));
    for (int n = 0; n < 1 + sections; ++n) {
        int V = 8 + 4 * n;
        t.insert(t.end(), {V, V - 3, V + 1, V, V - 4, V - 3, V + 2, V + 3, V - 1, V + 2, V - 1, V - 2});
    }
    t.resize(size_t(12 + 12 * sections));
    for (int& i : t)
        i = std::min(i, int(v.size()) - 1);
    Mesh mesh;
    mesh.dynamic = true;
    for (auto _ : state) {
        mesh.setVertices(v);
        mesh.setTriangles(std::span<const int>(t));
        mesh.recalculateNormals();
        benchmark::DoNotOptimize(mesh.normals().data());
    }
    state.counters["vertices"] = double(v.size());
}
BENCHMARK(BM_GrowingStripUpdate)->Arg(100)->Arg(600)->Arg(2400);

} // namespace
} // namespace peel
