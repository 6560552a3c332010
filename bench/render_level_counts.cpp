// What drawing a level asks of GL: a level's committed winning script played
// in a 540 x 960 window (offscreen with SDL_VIDEODRIVER=offscreen: Mesa's
// llvmpipe), every frame drawn, and the GL calls of each frame counted by
// kind through the device's counting layer (engine/render/gl_counts.h). The
// counters are per drawn frame of the level, from the frame it is in to the
// one before the next level loads: draws (average and most), all GL calls,
// uniform uploads, buffer and texture uploads and full-screen passes.
//
// Beside it the same script plays headless in the same process, so
// `drawn / headless` is what drawing costs a frame as a ratio; on llvmpipe
// that is the rasteriser's time as much as ours, so read the counts first.
//
// Level 20, per drawn frame, when every draw was its own call, every value
// was set again and the frame went through an off-screen copy: 169.9 draws
// on average (324 at most), 2,347 GL calls, 836 uniform uploads, 23.3 buffer
// uploads, 4 full-screen passes (level 1: 78.1 / 129 draws, 1,135 calls).
// With repeats drawn instanced, state set only when it changes, the sky last
// and the frame straight into the window: 15.7 / 22 draws, 211 calls, 13.5
// uniform uploads, 1 pass, the sky (level 1: 13.7 / 17, 203 calls); with the
// UI in one draw a canvas as well, 11.7 / 18 draws, 185 calls, 11.5 uniform
// and 19.9 buffer uploads (level 1: 9.2 / 12, 175 calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bench/offscreen.h"
#include "engine/core/engine.h"
#include "engine/render/gl_counts.h"
#include "engine/scene/scene_manager.h"
#include "level_from_its_replay.h"

namespace {

using Clock = std::chrono::steady_clock;

struct LevelRun {
    int frames = 0;
    double seconds = 0;
    peel::GlCounts total;
    uint64_t mostDraws = 0, mostCalls = 0, mostPasses = 0;
};

// Plays `level` from its script until the next level loads.
bool play(int level, bool drawn, LevelRun& run) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    const auto dir = peel::bench::levelRunFolder(drawn ? "drawn" : "headless", level);
    auto engine = peel::bench::levelFromItsReplay(dir, level, drawn);
    auto* scenes = engine->find<peel::SceneManager>();
    if (!scenes) return false;
    const int boot = scenes->loadCount();
    int levelLoads = -1;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        const peel::GlCounts before = peel::glCounts();
        const auto t0 = Clock::now();
        engine->step(1.0f / 60.0f);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        const int loads = scenes->loadCount();
        if (levelLoads < 0) {
            if (loads != boot) levelLoads = loads; // the level is in from the next frame
            continue;
        }
        if (loads != levelLoads) break; // the next level
        const peel::GlCounts f = peel::glCounts() - before;
        ++run.frames;
        run.seconds += took;
        run.total.calls += f.calls;
        run.total.draws += f.draws;
        run.total.uniforms += f.uniforms;
        run.total.bufferUploads += f.bufferUploads;
        run.total.textureUploads += f.textureUploads;
        run.total.fullscreenPasses += f.fullscreenPasses;
        run.mostDraws = std::max(run.mostDraws, f.draws);
        run.mostCalls = std::max(run.mostCalls, f.calls);
        run.mostPasses = std::max(run.mostPasses, f.fullscreenPasses);
    }
    engine.reset();
    std::filesystem::remove_all(dir);
    return run.frames > 0;
}

void report(benchmark::State& state, const LevelRun& r) {
    const double n = r.frames;
    state.counters["frames"] = n;
    state.counters["frame_ms"] = r.seconds / n * 1e3;
    state.counters["draws_avg"] = double(r.total.draws) / n;
    state.counters["draws_max"] = double(r.mostDraws);
    state.counters["gl_calls_avg"] = double(r.total.calls) / n;
    state.counters["gl_calls_max"] = double(r.mostCalls);
    state.counters["uniforms_avg"] = double(r.total.uniforms) / n;
    state.counters["buffer_uploads_avg"] = double(r.total.bufferUploads) / n;
    state.counters["texture_uploads_avg"] = double(r.total.textureUploads) / n;
    state.counters["passes_avg"] = double(r.total.fullscreenPasses) / n;
    state.counters["passes_max"] = double(r.mostPasses);
}

// One iteration is the whole level; its time is the drawn frames' CPU time.
void LevelDrawn(benchmark::State& state) {
    LevelRun run;
    for (auto _ : state) {
        run = {};
        if (!play(int(state.range(0)), true, run))
            return state.SkipWithError("no GL window (SDL_VIDEODRIVER=offscreen) or the level never loaded");
        state.SetIterationTime(run.seconds);
    }
    report(state, run);
}

void LevelHeadless(benchmark::State& state) {
    LevelRun run;
    for (auto _ : state) {
        run = {};
        if (!play(int(state.range(0)), false, run)) return state.SkipWithError("the level never loaded");
        state.SetIterationTime(run.seconds);
    }
    state.counters["frames"] = run.frames;
    state.counters["frame_ms"] = run.seconds / run.frames * 1e3;
}

BENCHMARK(LevelDrawn)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelHeadless)->Arg(1)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
