// Whole-level headless simulation speed: the boot scene loads the stored
// level and its committed winning input script plays it, as
// `peelrun --headless --dt 1/60 --input assets/replays/levelN.json` would.
// Each iteration simulates the first 20 s (1 200 frames) of a level from a
// fresh engine; items_per_second is simulated frames per second of CPU.
// Level 1, level 4 (whose ragdoll figure the spiral cuts apart within those
// 20 s) and the hardest level run side by side in one process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform.h"
#include "level_from_its_replay.h"

namespace {

constexpr int Frames = 1200;

void Level(benchmark::State& state) {
    peel::Log::setConsoleEnabled(false);
    const int level = int(state.range(0));
    const auto dir = peel::bench::levelRunFolder("level", level);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = peel::bench::levelFromItsReplay(dir, level);
        state.ResumeTiming();
        for (int i = 0; i < Frames; ++i)
            engine->step(1.0f / 60.0f);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
    std::filesystem::remove_all(dir);
}

BENCHMARK(Level)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
