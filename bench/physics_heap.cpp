// Memory of bodies heaped at one point, every one overlapping every other:
// `peelrun --headless --frames 60` on generated scenes of 2,000 and 20,000
// spheres at one point, each a separate process, side by side with the same
// run of an empty scene. Kept whole, the pairs of such a heap grow with the
// square of its bodies (20,000 took 13.7 GB); the physics world's pair
// budget keeps them in proportion. Reported: each run's peak resident
// memory, and per_body_ratio, the memory a body of the large heap adds over
// what a body of the small one adds (1 when the growth is linear, 10 when it
// is quadratic). One iteration runs about two and a half minutes, most of it
// Bullet's broadphase offering the heap's pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quiet_run.h"

namespace {

namespace fs = std::filesystem;

// The peak resident bytes of `peelrun --headless --frames 60` on `scene`; 0
// when it could not be started or did not exit with 0.
double peakOfRun(const fs::path& scene) {
    const peel::bench::QuietRun run = peel::bench::quietRun(
        {PEELRUN_BINARY, "--headless", "--frames", "60", "--dt", "0.0166667", "--scene", scene.string()});
    return run.ok ? double(run.usage.ru_maxrss) * 1024 : 0;
}

fs::path heapScene(const fs::path& dir, int count) {
    fs::path path = dir / ("heap" + std::to_string(count) + ".json");
    std::ofstream out(path);
    out << "{\"objects\": [";
    for (int i = 0; i < count; ++i)
        out << (i ? "," : "")
            << "{\"name\": \"Ball\", \"components\": [{\"type\": \"Rigidbody\"}, {\"type\": "
               "\"SphereCollider\"}]}";
    out << "]}\n";
    return path;
}

void HeapMemory(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const fs::path dir = fs::temp_directory_path() / ("peelrun-bench-heap-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path empty = dir / "empty.json";
    std::ofstream(empty) << "{\"objects\": []}\n";
    const int small = 2000, large = 20000;
    const fs::path smallScene = heapScene(dir, small), largeScene = heapScene(dir, large);
    double base = 0, peakSmall = 0, peakLarge = 0;
    for (auto _ : state) {
        base = peakOfRun(empty);
        peakSmall = peakOfRun(smallScene);
        peakLarge = peakOfRun(largeScene);
        if (!base || !peakSmall || !peakLarge) {
            state.SkipWithError("a run of peelrun failed");
            break;
        }
    }
    fs::remove_all(dir);
    const double mb = 1024.0 * 1024.0;
    state.counters["empty_MB"] = base / mb;
    state.counters["heap2000_MB"] = peakSmall / mb;
    state.counters["heap20000_MB"] = peakLarge / mb;
    state.counters["per_body_ratio"] = ((peakLarge - base) / large) / ((peakSmall - base) / small);
}
BENCHMARK(HeapMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
