// The mesh splits of the dismemberment on a 50,000-vertex skinned mesh,
// beside the floor any split stands on: one pass that reads the mesh's
// vertex and index data and writes it out again. Each split is measured on
// fresh memory (a first split) and in the steady state of a caller that
// keeps its buffers; the page faults per split show which memory was new. And the ragdoll pose copy
// of 20 characters a frame, beside the same 20 animated figures without
// ragdolls.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

// The minor page faults of the process so far: the kernel's first touches of
// fresh pages, which is where a split's time goes when its memory is new.
long pageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}
benchmark::Counter perIteration(long n) {
    return benchmark::Counter(double(n), benchmark::Counter::kAvgIterations);
}

// The floor: every vertex attribute and index read once and written once,
// into fresh arrays as a split must make them.
void BM_OnePassOverVertexAndIndexData(benchmark::State& state) {
    const Mesh& m = grid().mesh;
    long faults = 0;
    for (auto _ : state) {
        const long before = pageFaults();
        {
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
        faults += pageFaults() - before;
    }
    state.counters["vertices"] = m.vertexCount();
    state.counters["faults"] = perIteration(faults);
}
BENCHMARK(BM_OnePassOverVertexAndIndexData)->Unit(benchmark::kMicrosecond);

// A fresh copy of the mesh split each time (the copy not timed), both
// results then dropped (timed): what a first split costs.
void BM_SimpleSplit(benchmark::State& state) {
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_shared<Mesh>(grid().mesh);
        const long before = pageFaults();
        state.ResumeTiming();
        {
            auto task = MeshExtensions::SimpleSplit(mesh, grid().mask, nullptr);
            benchmark::DoNotOptimize(task.get().get());
            mesh.reset();
        }
        faults += pageFaults() - before;
    }
    state.counters["faults"] = perIteration(faults);
}
BENCHMARK(BM_SimpleSplit)->Unit(benchmark::kMicrosecond);

// The steady state of a caller that splits again and again: the same mesh
// object filled with the whole mesh again (not timed), the split's buffers
// kept, and each result handed back as the next one's storage.
void BM_SimpleSplitReusing(benchmark::State& state) {
    auto mesh = std::make_shared<Mesh>(grid().mesh);
    auto buffers = std::make_shared<MeshExtensions::SplitBuffers>();
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *mesh = grid().mesh;
        const long before = pageFaults();
        state.ResumeTiming();
        {
            auto task = MeshExtensions::SimpleSplit(mesh, grid().mask, nullptr, buffers);
            buffers->spare = task.get();
            benchmark::DoNotOptimize(buffers->spare.get());
        }
        faults += pageFaults() - before;
    }
    state.counters["faults"] = perIteration(faults);
}
BENCHMARK(BM_SimpleSplitReusing)->Unit(benchmark::kMicrosecond);

// A copy of a mesh with vertex arrays of its own (a plain copy shares them
// until one side writes), as a mesh that was built or loaded has.
void fillUnshared(Mesh& to, const Mesh& from) {
    to = from;
    to.setVertices(std::span(from.vertices()));
    to.setNormals(std::span(from.normals()));
    to.setUV(std::span(from.uv()));
    to.setBoneWeights(std::span(from.boneWeights()));
}

void BM_SeparateVerts(benchmark::State& state) {
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<Mesh>();
        fillUnshared(*mesh, grid().mesh);
        const long before = pageFaults();
        state.ResumeTiming();
        benchmark::DoNotOptimize(MeshExtensions::SeparateVerts(*mesh, grid().indices).get());
        mesh.reset();
        faults += pageFaults() - before;
    }
    state.counters["faults"] = perIteration(faults);
}
BENCHMARK(BM_SeparateVerts)->Unit(benchmark::kMicrosecond);

void BM_SeparateVertsReusing(benchmark::State& state) {
    Mesh mesh(grid().mesh);
    MeshExtensions::SplitBuffers buffers;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillUnshared(mesh, grid().mesh);
        const long before = pageFaults();
        state.ResumeTiming();
        buffers.spare = MeshExtensions::SeparateVerts(mesh, grid().indices, &buffers);
        benchmark::DoNotOptimize(buffers.spare.get());
        faults += pageFaults() - before;
    }
    state.counters["faults"] = perIteration(faults);
}
BENCHMARK(BM_SeparateVertsReusing)->Unit(benchmark::kMicrosecond);

// SeparateVerts leaves the tangents of both sides to their meshes, which
// work them out when first read: here they are read at once, the whole
// cost of a split whose result is drawn.
void BM_SeparateVertsThenTangents(benchmark::State& state) {
    Mesh mesh;
    MeshExtensions::SplitBuffers buffers;
    for (auto _ : state) {
        state.PauseTiming();
        fillUnshared(mesh, grid().mesh);
        state.ResumeTiming();
        buffers.spare = MeshExtensions::SeparateVerts(mesh, grid().indices, &buffers);
        benchmark::DoNotOptimize(mesh.tangents().data());
        benchmark::DoNotOptimize(buffers.spare->tangents().data());
    }
}
BENCHMARK(BM_SeparateVertsThenTangents)->Unit(benchmark::kMicrosecond);

// Not a floor but the work the tangents of a split's result add once read:
// the tangents of the whole mesh worked out once (both sides of a split
// together cover nearly every triangle).
void BM_TangentsOfTheWholeMesh(benchmark::State& state) {
    Mesh mesh(grid().mesh);
    for (auto _ : state) {
        mesh.recalculateTangents();
        benchmark::DoNotOptimize(mesh.tangents().data());
    }
}
BENCHMARK(BM_TangentsOfTheWholeMesh)->Unit(benchmark::kMicrosecond);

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

// For reference, the copy as world poses through the world-space setters,
// one after the other (each inverts the parent's frame and marks the subtree).
void BM_BonePoseCopyWorldSetters(benchmark::State& state) {
    TwentyCharacters c(true);
    if (!c.ok) return state.SkipWithError("templates did not load");
    for (auto _ : state)
        for (auto& [from, to] : c.pairs) {
            to->setPosition(from->position());
            to->setRotation(from->rotation());
        }
    state.counters["bones"] = double(c.pairs.size());
}
BENCHMARK(BM_BonePoseCopyWorldSetters)->Unit(benchmark::kMicrosecond);

// Its floor: each animated bone's local pose copied as it is onto its
// ragdoll bone (here the two skeletons' holders coincide, so these are the
// very values the copy writes), no links, no checks.
void BM_BonePoseCopyFloor(benchmark::State& state) {
    TwentyCharacters c(true);
    if (!c.ok) return state.SkipWithError("templates did not load");
    for (auto _ : state)
        for (auto& [from, to] : c.pairs)
            to->setLocalPositionAndRotation(from->localPosition(), from->localRotation());
    state.counters["bones"] = double(c.pairs.size());
}
BENCHMARK(BM_BonePoseCopyFloor)->Unit(benchmark::kMicrosecond);

// The three side by side in one process: each sample times the ragdolls'
// copy, the local floor and the world-space setters in turn (each repeated
// to rise above the clock), the order turning from sample to sample; the
// ratios to the floor are reported as medians with their ranges.
void BM_RagdollPoseCopyAgainstFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TwentyCharacters c(true);
    if (!c.ok) return state.SkipWithError("templates did not load");
    constexpr int Repeats = 50;
    auto copy = [&] {
        for (auto* r : c.ragdolls)
            r->lateUpdate();
    };
    auto floor = [&] {
        for (auto& [from, to] : c.pairs)
            to->setLocalPositionAndRotation(from->localPosition(), from->localRotation());
    };
    auto world = [&] {
        for (auto& [from, to] : c.pairs) {
            to->setPosition(from->position());
            to->setRotation(from->rotation());
        }
    };
    auto timed = [&](auto&& f) {
        auto t0 = Clock::now();
        for (int i = 0; i < Repeats; ++i)
            f();
        return std::chrono::duration<double>(Clock::now() - t0).count() / Repeats;
    };
    std::vector<double> copyRatios, worldRatios;
    double copyTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        double tc = 0, tf = 0, tw = 0;
        switch (copyRatios.size() % 3) {
        case 0:
            tc = timed(copy), tf = timed(floor), tw = timed(world);
            break;
        case 1:
            tf = timed(floor), tw = timed(world), tc = timed(copy);
            break;
        default:
            tw = timed(world), tc = timed(copy), tf = timed(floor);
            break;
        }
        copyRatios.push_back(tc / tf);
        worldRatios.push_back(tw / tf);
        copyTotal += tc;
        floorTotal += tf;
    }
    std::sort(copyRatios.begin(), copyRatios.end());
    std::sort(worldRatios.begin(), worldRatios.end());
    const double n = double(state.iterations());
    state.counters["bones"] = double(c.pairs.size());
    state.counters["copy_us"] = 1e6 * copyTotal / n;
    state.counters["floor_us"] = 1e6 * floorTotal / n;
    state.counters["copy_ratio"] = copyRatios[copyRatios.size() / 2];
    state.counters["copy_ratio_min"] = copyRatios.front();
    state.counters["copy_ratio_max"] = copyRatios.back();
    state.counters["world_setters_ratio"] = worldRatios[worldRatios.size() / 2];
}
BENCHMARK(BM_RagdollPoseCopyAgainstFloor)->Unit(benchmark::kMicrosecond)->Iterations(201);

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
