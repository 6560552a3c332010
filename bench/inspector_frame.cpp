// What the inspector costs a running game, side by side with no inspector:
// closed it should cost nothing measurable (its stage asks one flag a frame);
// open, it times the frame's phases and keeps the physics' contacts and casts.
// And what saving a scene costs next to loading it (the floor: parsing and
// making the same objects).
//   bench_inspector_frame
// Compare Frames/none with Frames/closed (about 1.0) and Frames/watching;
// Drawn/level1 does the same in a window (offscreen GL) with the inspector
// drawn over the game; Save/level1 with Load/level1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/platform.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_writer.h"

namespace {

using namespace peel;

enum Variant { None, Closed, Watching };

const bool offscreen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

struct Run {
    // An empty scene: the platform only.
    explicit Run(const std::string& scene, bool window = false) {
        Log::setConsoleEnabled(false);
        PlatformOptions p;
        p.headless = !window;
        p.scene = scene;
        p.loadFirstScene = !scene.empty();
        p.settingsPath = "/tmp/peelrun_bench_settings.json";
        p.analyticsPath = "/tmp/peelrun_bench_analytics.jsonl";
        status = installPlatform(engine, p);
    }
    Engine engine;
    PlatformStatus status;
};

// 600 frames of the physics sandbox from its load, once for each variant in
// turn, so that a busy machine slows them alike; the counters are the ratios.
void Frames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double seconds[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int variant : {None, Closed, Watching}) {
            Run run("scenes/physics-sandbox.json");
            if (variant != None) {
                auto& stage = run.engine.addStage(std::make_unique<InspectorStage>(run.engine));
                if (variant == Watching) stage.open();
            }
            auto start = Clock::now();
            for (int i = 0; i < 600; ++i)
                run.engine.step(1.0f / 60.0f);
            seconds[variant] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    state.counters["closed/none"] = seconds[Closed] / seconds[None];
    state.counters["watching/none"] = seconds[Watching] / seconds[None];
}
BENCHMARK(Frames)->Unit(benchmark::kMillisecond)->Iterations(20);

// The CPU time of the whole process, the GL rasterizer's threads included:
// a busy machine changes it less than it changes the wall clock.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Level 1 in a window, 240 frames per variant: the inspector absent, closed,
// and open (its panels and debug lines drawn with ImGui over every frame).
// Counted in process CPU time.
void Drawn(benchmark::State& state) {
    double seconds[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int variant : {None, Closed, Watching}) {
            Run run("scenes/level1.json", true);
            if (!run.status.videoOk) return state.SkipWithError("no GL window (SDL_VIDEODRIVER=offscreen)");
            if (variant != None) {
                InspectorStage* stage =
                    installInspector(run.engine, {.open = variant == Watching, .select = "Rig/Scraper"});
                if (!stage) return state.SkipWithError("the inspector found no window");
            }
            double start = processSeconds();
            for (int i = 0; i < 240; ++i)
                run.engine.step(1.0f / 60.0f);
            seconds[variant] += processSeconds() - start;
        }
    }
    state.counters["closed/none"] = seconds[Closed] / seconds[None];
    state.counters["open/none"] = seconds[Watching] / seconds[None];
}
BENCHMARK(Drawn)->Name("Drawn/level1")->Unit(benchmark::kMillisecond)->Iterations(3);

void Save(benchmark::State& state) {
    Run run("scenes/level1.json");
    auto origin = run.engine.find<SceneManager>()->activeSceneOrigin();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeScene(run.engine.scene(), *origin).text);
}
BENCHMARK(Save)->Name("Save/level1")->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    std::ifstream in(std::string(PEELRUN_SOURCE_ASSETS) + "/scenes/level1.json");
    std::stringstream text;
    text << in.rdbuf();
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>("");
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadSceneText(run->engine.scene(), text.str(), "level1.json").ok());
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Load)->Name("Load/level1")->Unit(benchmark::kMillisecond);

void Check(benchmark::State& state) {
    Run run("scenes/level1.json");
    std::string text =
        writeScene(run.engine.scene(), *run.engine.find<SceneManager>()->activeSceneOrigin()).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(checkSceneText(text, "level1.json").size());
}
BENCHMARK(Check)->Name("Check/level1")->Unit(benchmark::kMillisecond);

} // namespace
