// The spiral generator's cost per frame as a stroke grows.
//   bench_game_spiral
// Args: stroke length in seconds at 60 frames per second (10 s, 60 s, 4 min).
// SpiralFrame is the game's generator (one running transform for the whole
// strip, each cross-section stored once, the mesh grown by appending).
// SpiralFrameMovingEveryVertex is the reference it is held to, the way it was
// first built: every frame turns and pushes every vertex and hands the whole
// strip to the mesh again.
// Both time frames on a stroke grown again to its length before every sample.
// SpiralWholeStrokes times every frame of a whole 10 s and a whole 4 min
// stroke in turn in one run (the arrays' growth included) and reports the
// long one's mean frame over the short one's (the median of the pairs): a
// cost that does not grow with the stroke gives about 1.
// Counters: frame_ns (one generator frame), vertices (the stroke's length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/scraper/mesh_generator.h"
#include "tests/game/scraper/reference_spiral.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int FramesPerSample = 60;
constexpr int Samples = 40; // each on a stroke grown again to its length
constexpr float UnitLength = 0.02f, Thickness = 0.035f;
const peel::Vec3 Curl(-15, 0, 0); // the template's

// A generator in its own engine, started, with a stroke of the given length.
struct Stroke {
    peel::Engine engine;
    peel::MeshGenerator* g = nullptr;
    explicit Stroke(int seconds) {
        peel::Log::setConsoleEnabled(false);
        peel::GameObject& go = engine.scene().createObject("Spiral");
        go.addComponent<peel::MeshFilter>();
        g = &go.addComponent<peel::MeshGenerator>();
        g->unitLength = UnitLength;
        g->thickness = Thickness;
        g->rotationEulerAngles = Curl;
        engine.step(1.0f / 60.0f); // start and a first frame
        if (seconds == 0) return;
        grow(seconds);
        // Frames on from there leave the arrays room to grow, as a stroke
        // that grew frame by frame has.
        frames();
    }
    void grow(int seconds) {
        g->CreateMesh();
        for (int i = 0; i < seconds * 60; ++i) {
            g->Rotate(g->rotation, peel::Vec3(0));
            g->Shift({0, UnitLength + float(i) / 600.0f, 0});
            g->ExtrudeSpiral();
        }
        g->UpdateMesh();
    }
    // Seconds for FramesPerSample frames.
    double frames() {
        auto t0 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i)
            g->update();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

void SpiralFrame(benchmark::State& state) {
    const int seconds = int(state.range(0));
    Stroke stroke(seconds);
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stroke.grow(seconds); // the same length every sample
        state.ResumeTiming();
        const double t = stroke.frames();
        total += t;
        frames += FramesPerSample;
        state.SetIterationTime(t / FramesPerSample);
    }
    state.counters["vertices"] = double(8 + 4 * seconds * 60);
    state.counters["frame_ns"] = total / double(frames) * 1e9;
}

void SpiralFrameMovingEveryVertex(benchmark::State& state) {
    const int seconds = int(state.range(0));
    const peel::Quat turn = peel::math::euler(Curl);
    peel::Mesh mesh;
    mesh.dynamic = true;
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        peel::reference::Spiral strip;
        strip.create(UnitLength, Thickness);
        // A frame costs the same wherever the vertices are: grow it without turning.
        for (int i = 0; i < seconds * 60; ++i)
            strip.extrude();
        auto t0 = Clock::now();
        for (int i = 0; i < FramesPerSample; ++i) {
            strip.frame(turn, {0, UnitLength + float(seconds * 60 + i) / 600.0f, 0});
            strip.handTo(mesh);
        }
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        total += t;
        frames += FramesPerSample;
        state.SetIterationTime(t / FramesPerSample);
    }
    state.counters["vertices"] = double(8 + 4 * seconds * 60);
    state.counters["frame_ns"] = total / double(frames) * 1e9;
}

// Whole strokes from their first frame, every frame timed (growing the
// mesh's arrays included): the mean cost of a frame of a 4 min stroke against
// that of a 10 s stroke, the two run in turn.
double wholeStroke(int seconds) {
    Stroke stroke(0);
    auto t0 = Clock::now();
    for (int i = 0; i < seconds * 60; ++i)
        stroke.g->update();
    return std::chrono::duration<double>(Clock::now() - t0).count() / (seconds * 60);
}

// The median of the pairs' ratios is reported: a pair the machine slowed
// down as a whole still gives its ratio.
void SpiralWholeStrokes(benchmark::State& state) {
    double shortFrame = 0, longFrame = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double s = wholeStroke(10), l = wholeStroke(240);
        shortFrame += s;
        longFrame += l;
        ratios.push_back(l / s);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["short_frame_ns"] = shortFrame / double(state.iterations()) * 1e9;
    state.counters["long_frame_ns"] = longFrame / double(state.iterations()) * 1e9;
    state.counters["long_over_short"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

void strokeLengths(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(60)->Arg(240)->UseManualTime()->Iterations(Samples)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(SpiralFrame)->Apply(strokeLengths);
BENCHMARK(SpiralFrameMovingEveryVertex)->Apply(strokeLengths);
BENCHMARK(SpiralWholeStrokes)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
