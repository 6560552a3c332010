// The spiral generator's cost per frame as a stroke grows, beside the floor
// of copying the same vertex data once. Every growing frame turns, pushes
// and re-uploads the whole strip, so its cost rises with the stroke's length;
// the ratio to one copy shows how much work a frame does per vertex.
//   bench_game_spiral
// Args: stroke length in seconds at 60 frames per second (10 s, 60 s, 4 min).
// The counters: frame_ns (one generator frame), copy_ns (one copy of its
// vertices), ratio (frame / copy).
// SpiralFrameFullRecompute is the same frame done the plain way (separate
// turn and push passes, normals and bounds recomputed from every triangle):
// the generator keeps its normals and bounds as the strip changes instead,
// with the same vertex positions. Measured here: 10 s 60 us vs 32 us,
// 60 s 380 us vs 190 us, 4 min 1.6 ms vs 0.8 ms (ratio to a copy 88/82/48
// before, 44/42/27 after).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh.h"
#include "game/scraper/mesh_generator.h"
#include "game/scraper/spiral_strip.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FramesPerSample = 30;

void SpiralFrame(benchmark::State& state) {
    peel::Log::setConsoleEnabled(false);
    const int extrusions = int(state.range(0)) * 60;
    peel::Engine engine;
    peel::GameObject& go = engine.scene().createObject("Spiral");
    go.addComponent<peel::MeshFilter>();
    auto& g = go.addComponent<peel::MeshGenerator>();
    g.unitLength = 0.05f;
    g.thickness = 0.02f;
    g.rotationEulerAngles = {-8, 0, 0};
    engine.step(1.0f / 60.0f); // start and a first frame

    std::vector<peel::Vec3> copy;
    double frameSeconds = 0, copySeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A stroke of the asked length, built without timing.
        g.CreateMesh();
        for (int i = 0; i < extrusions; ++i) g.ExtrudeSpiral();
        g.UpdateMesh();
        copy.resize(g.vertices().size() + 4 * FramesPerSample);

        auto t0 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i) g.update();
        auto t1 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i) {
            std::memcpy(copy.data(), g.vertices().data(), g.vertices().size() * sizeof(peel::Vec3));
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        frameSeconds += frame;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        frames += FramesPerSample;
        state.SetIterationTime(frame / FramesPerSample);
    }
    state.counters["vertices"] = double(8 + 4 * extrusions);
    state.counters["frame_ns"] = frameSeconds / double(frames) * 1e9;
    state.counters["copy_ns"] = copySeconds / double(frames) * 1e9;
    state.counters["ratio"] = frameSeconds / copySeconds;
}

// The plain frame on the same strip, for comparison.
void SpiralFrameFullRecompute(benchmark::State& state) {
    const int extrusions = int(state.range(0)) * 60;
    const peel::Quat turn = peel::math::euler(-8, 0, 0);
    peel::Mesh mesh;
    std::vector<peel::Vec3> copy;
    double frameSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        peel::SpiralStrip strip;
        strip.create(0.05f, 0.02f);
        for (int i = 0; i < extrusions; ++i) strip.extrude();
        copy.resize(strip.vertexCount() + 4 * FramesPerSample);

        auto t0 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i) {
            strip.rotate(turn, peel::Vec3(0));
            strip.shift({0, 0.05f, 0});
            strip.extrude();
            mesh.setVertices(std::span<const peel::Vec3>(strip.vertices()));
            mesh.setTriangles(std::span<const uint32_t>(strip.triangles()));
            mesh.recalculateNormals();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i) {
            std::memcpy(copy.data(), strip.vertices().data(), strip.vertexCount() * sizeof(peel::Vec3));
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        frameSeconds += frame;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(frame / FramesPerSample);
    }
    state.counters["vertices"] = double(8 + 4 * extrusions);
    state.counters["ratio"] = frameSeconds / copySeconds;
}

BENCHMARK(SpiralFrame)->Arg(10)->Arg(60)->Arg(240)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SpiralFrameFullRecompute)->Arg(10)->Arg(60)->Arg(240)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
