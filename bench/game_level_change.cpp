// The frames around a level change, headless: a level's committed winning
// script plays from start-up to its press on Next, and every frame is
// timed. The reported time is the longest frame from the one that asks for
// the next level to the tenth after it is in (manual time); the counters give,
// from the same runs, the first frame, the longest frame of start-up (until
// ten frames after the stored level is in), the longest of all others and
// their median. Each is given in wall time and, as "_cpu", in the main
// thread's own processor time: on a busy machine a frame's wall time also
// holds the time the thread was not running, which the processor time
// leaves out (a frame that waits for other work shows in wall time only).
#include <benchmark/benchmark.h>
#include <time.h>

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

// Seconds of processor time the calling thread has used.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The longest frame of each part of a run, in one clock.
struct Worst {
    double change = 0, start = 0, first = 0, other = 0;
    std::vector<double> others; // every other frame, for the median
};

void LevelChangeWorstFrame(benchmark::State& state) {
    peel::Log::setConsoleEnabled(false);
    const int level = int(state.range(0));
    const auto dir = peel::bench::levelRunFolder("change", level);
    Worst wall, cpu;
    for (auto _ : state) {
        auto engine = peel::bench::levelFromItsReplay(dir, level);
        auto* scenes = engine->find<peel::SceneManager>();
        if (!scenes) return state.SkipWithError("no scene manager");
        const int loadsBefore = scenes->loadCount();
        // Each frame's length and the loads done by its end.
        std::vector<double> lengths, cpuLengths;
        std::vector<int> loads;
        int nextAt = -1; // the frame that brought the level after this one in
        for (int frame = 0; frame < 120 * 60; ++frame) {
            auto t0 = Clock::now();
            double c0 = threadSeconds();
            engine->step(1.0f / 60.0f);
            cpuLengths.push_back(threadSeconds() - c0);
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
        auto account = [&](const std::vector<double>& length, Worst& worst) {
            double changeHere = 0;
            for (int f = 0; f < int(length.size()); ++f) {
                double t = length[size_t(f)];
                if (f >= nextAt - 1) {
                    changeHere = std::max(changeHere, t);
                } else if (f <= levelIn + 10) {
                    worst.start = std::max(worst.start, t);
                } else {
                    worst.other = std::max(worst.other, t);
                    worst.others.push_back(t);
                }
            }
            worst.change = std::max(worst.change, changeHere);
            worst.first = std::max(worst.first, length.front());
            return changeHere;
        };
        state.SetIterationTime(account(lengths, wall));
        account(cpuLengths, cpu);
        engine.reset();
    }
    auto report = [&](Worst& worst, const std::string& suffix) {
        state.counters["change_worst_ms" + suffix] = worst.change * 1e3;
        state.counters["first_frame_ms" + suffix] = worst.first * 1e3;
        state.counters["startup_worst_ms" + suffix] = worst.start * 1e3;
        state.counters["other_worst_ms" + suffix] = worst.other * 1e3;
        if (worst.others.empty()) return;
        auto mid = worst.others.begin() + std::ptrdiff_t(worst.others.size() / 2);
        std::nth_element(worst.others.begin(), mid, worst.others.end());
        state.counters["other_median_ms" + suffix] = *mid * 1e3;
    };
    report(wall, "");
    report(cpu, "_cpu");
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
