// Start-up of the game: `peelrun --headless --frames 1` on the boot scene
// (which loads the stored level) as a separate process, wall time from the
// spawn to the exit, side by side with:
//   floor     `peelrun --help`: the process started with all its libraries
//             loaded, and nothing else done;
//   baseline  the same run of another build of the game, when
//             PEELRUN_BASELINE names its binary (for instance one built from
//             an earlier revision).
// Each iteration runs all of them in turn, so the ratios hold while the
// machine's speed drifts; the medians of the ratios are reported
// (ours_over_baseline, ours_over_floor) with the mean times.
//   PEELRUN_BASELINE=/path/to/old/peelrun build/bench_app_startup
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quiet_run.h"

namespace {

namespace fs = std::filesystem;

// Seconds from spawning `args` (output discarded) to its exit; negative when
// it could not be started or did not exit with 0.
double timeRun(const std::vector<std::string>& args) {
    const auto t0 = std::chrono::steady_clock::now();
    const peel::bench::QuietRun run = peel::bench::quietRun(args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return run.ok ? seconds : -1;
}

// A headless start of `binary` with its settings in a fresh folder, so every
// run starts alike (level 1, nothing stored).
double timeStart(const std::string& binary, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    return timeRun({binary, "--headless", "--frames", "1", "--settings", (dir / "settings.json").string(),
                    "--analytics", (dir / "analytics.jsonl").string()});
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Startup(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string ours = PEELRUN_BINARY;
    const char* baselineEnv = std::getenv("PEELRUN_BASELINE");
    const std::string baseline = baselineEnv ? baselineEnv : "";
    const fs::path dir = fs::temp_directory_path() / ("peelrun-bench-startup-" + std::to_string(::getpid()));
    double sumOurs = 0, sumFloor = 0, sumBase = 0;
    std::vector<double> overBase, overFloor;
    for (auto _ : state) {
        const double a = timeStart(ours, dir);
        const double f = timeRun({ours, "--help"});
        const double b = baseline.empty() ? 0 : timeStart(baseline, dir / "baseline");
        if (a < 0 || f < 0 || b < 0) {
            state.SkipWithError("a run failed (is PEELRUN_BASELINE a game binary?)");
            break;
        }
        sumOurs += a;
        sumFloor += f;
        overFloor.push_back(a / f);
        if (!baseline.empty()) {
            sumBase += b;
            overBase.push_back(a / b);
        }
    }
    fs::remove_all(dir);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["ours_ms"] = 1000 * sumOurs / n;
    state.counters["floor_ms"] = 1000 * sumFloor / n;
    state.counters["ours_over_floor"] = median(overFloor);
    if (!baseline.empty()) {
        state.counters["baseline_ms"] = 1000 * sumBase / n;
        state.counters["ours_over_baseline"] = median(overBase);
    }
}
BENCHMARK(Startup)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
