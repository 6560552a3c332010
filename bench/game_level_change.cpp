// The frames around a level change, headless: a level's committed winning
// script plays from start-up to its press on Next, and every frame is
// timed. The reported time is the longest frame from the one that asks for
// the next level to the tenth after it is in (manual time); the counters give,
// from the same runs, the first frame, the longest frame of start-up (until
// ten frames after the stored level is in) and the longest of all others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform.h"
#include "engine/scene/scene_manager.h"
#include "level_from_its_replay.h"

namespace {

using Clock = std::chrono::steady_clock;

void LevelChangeWorstFrame(benchmark::State& state) {
    peel::Log::setConsoleEnabled(false);
    const int level = int(state.range(0));
    const auto dir = peel::bench::levelRunFolder("change", level);
    double firstFrame = 0, startWorst = 0, otherWorst = 0;
    for (auto _ : state) {
        auto engine = peel::bench::levelFromItsReplay(dir, level);
        auto* scenes = engine->find<peel::SceneManager>();
        if (!scenes) return state.SkipWithError("no scene manager");
        const int loadsBefore = scenes->loadCount();
        // Each frame's length and the loads done by its end.
        std::vector<double> lengths;
        std::vector<int> loads;
        int nextAt = -1; // the frame that brought the level after this one in
        for (int frame = 0; frame < 120 * 60; ++frame) {
            auto t0 = Clock::now();
            engine->step(1.0f / 60.0f);
            lengths.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            loads.push_back(scenes->loadCount());
            if (nextAt < 0 && frame > 60 && loads[size_t(frame)] != loads[size_t(frame) - 1]) nextAt = frame;
            if (nextAt >= 0 && frame >= nextAt + 10) break;
        }
        if (nextAt < 0) return state.SkipWithError("the script never reached the next level");
        // Start-up: until ten frames after the level the boot scene sends to is in.
        int levelIn = 0;
        while (levelIn + 1 < int(loads.size()) && loads[size_t(levelIn)] == loadsBefore)
            ++levelIn;
        double change = 0, start = 0, other = 0;
        for (int f = 0; f < int(lengths.size()); ++f) {
            double& worst = f >= nextAt - 1 ? change : f <= levelIn + 10 ? start : other;
            worst = std::max(worst, lengths[size_t(f)]);
        }
        state.SetIterationTime(change);
        startWorst = std::max(startWorst, start);
        firstFrame = std::max(firstFrame, lengths.front());
        otherWorst = std::max(otherWorst, other);
        engine.reset();
    }
    state.counters["first_frame_ms"] = firstFrame * 1e3;
    state.counters["startup_worst_ms"] = startWorst * 1e3;
    state.counters["other_worst_ms"] = otherWorst * 1e3;
    std::filesystem::remove_all(dir);
}

BENCHMARK(LevelChangeWorstFrame)
    ->Arg(1)
    ->Arg(4)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
