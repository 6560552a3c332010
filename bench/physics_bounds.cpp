// What keeping bounding boxes only for what moved saves over recomputing
// every object's box every step (Bullet's own rule, kept selectable on the
// world). Two copies of the same run step in turn, frame by frame, in one
// process: level 20 played by its winning script from the boot scene (the
// first 30 s), and a 1,000-box pile that falls, settles and sleeps. Each
// iteration gives one ratio, the run's time with boxes for what moved over
// its time with every box; the counters are the median and range of those
// ratios and the median frame of each copy. Both copies simulate exactly the
// same steps (the tests compare them bit for bit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform.h"

namespace peel {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One copy of a run: an engine and how to advance it one frame.
struct Copy {
    std::unique_ptr<Engine> engine;
    std::function<void()> frame;
    double seconds = 0;
};

// Runs `make(refreshAll)` twice, steps both `frames` times in turn and
// reports the ratios.
void sideBySide(benchmark::State& state, int frames, const std::function<Copy(bool)>& make) {
    Log::setConsoleEnabled(false);
    std::vector<double> ratios, allFrames, movedFrames;
    for (auto _ : state) {
        Copy all = make(true), moved = make(false);
        for (int i = 0; i < frames; ++i) {
            // Alternate which copy goes first, so neither always finds the caches warm.
            Copy& first = i % 2 ? all : moved;
            Copy& second = i % 2 ? moved : all;
            for (Copy* c : {&first, &second}) {
                auto t0 = Clock::now();
                c->frame();
                c->seconds += std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        ratios.push_back(moved.seconds / all.seconds);
        allFrames.push_back(1e6 * all.seconds / frames);
        movedFrames.push_back(1e6 * moved.seconds / frames);
    }
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["every_box_us"] = median(allFrames);
    state.counters["what_moved_us"] = median(movedFrames);
}

void BM_Level20BoundsForWhatMoved(benchmark::State& state) {
    constexpr int Level = 20;
    const auto dir = std::filesystem::temp_directory_path() / "peelrun-bench-bounds";
    std::filesystem::create_directories(dir);
    int copies = 0;
    sideBySide(state, 30 * 60, [&](bool refreshAll) {
        const auto settings = dir / ("settings" + std::to_string(copies % 2) + ".json");
        const auto analytics = dir / ("analytics" + std::to_string(copies % 2) + ".jsonl");
        ++copies;
        std::ofstream(settings) << "{\"level\": " << Level << ", \"levelnumber\": " << Level << "}";
        std::filesystem::remove(analytics);
        Copy c;
        c.engine = std::make_unique<Engine>();
        PlatformOptions p;
        p.headless = true;
        p.offline = true;
        p.settingsPath = settings.string();
        p.analyticsPath = analytics.string();
        p.inputScript =
            std::string(PEELRUN_SOURCE_ASSETS) + "/replays/level" + std::to_string(Level) + ".json";
        installPlatform(*c.engine, p);
        installPhysics(*c.engine).setRefreshAllBounds(refreshAll);
        Engine* e = c.engine.get();
        c.frame = [e] { e->step(1.0f / 60.0f); };
        return c;
    });
    std::filesystem::remove_all(dir);
}

void BM_PileBoundsForWhatMoved(benchmark::State& state) {
    const int boxes = int(state.range(0));
    sideBySide(state, 500, [boxes](bool refreshAll) {
        Copy c;
        c.engine = std::make_unique<Engine>();
        PhysicsWorld& world = installPhysics(*c.engine);
        world.setRefreshAllBounds(refreshAll);
        Scene& s = c.engine->scene();
        GameObject& ground = s.createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < boxes; ++i) {
            // A 10 x 10 grid of columns, every other layer offset so that they topple.
            int layer = i / 100, cell = i % 100;
            float jitter = float(layer % 2) * 0.45f;
            GameObject& b = s.createObject("Box");
            b.transform().setPosition({float(cell % 10) * 1.1f - 5 + jitter, 0.6f + float(layer) * 1.05f,
                                       float(cell / 10) * 1.1f - 5 + jitter});
            b.addComponent<BoxCollider>();
            b.addComponent<Rigidbody>();
        }
        c.frame = [&world] { world.simulate(0.02f); };
        return c;
    });
}

BENCHMARK(BM_Level20BoundsForWhatMoved)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_PileBoundsForWhatMoved)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
} // namespace peel
