// What strict reading costs: the one reader (SAX parse with the depth limit
// and duplicate-key check, building the same ordered document) against the
// raw library's own parser on the same scene-sized text, and the peak memory
// of both on a hostile file (arrays nested millions deep under an ignored
// comment key), each parsed in a child process of its own.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/scene/json_reader.h"

namespace peel {
namespace {

// A scene of `objects` objects, each with a few components and fields.
std::string sceneText(int objects) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s += R"({"id": "o)" + std::to_string(i) +
             R"(", "name": "Object", "position": [1.5, 0, -2.25], "scale": [1, 1, 1],
  "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 3], "isTrigger": false}},
                 {"type": "MeshRenderer", "fields": {"mesh": {"asset": "meshes/cube"}, "material": {"asset": "materials/x.json"}}},
                 {"type": "Rigidbody", "fields": {"mass": 2, "drag": 0.1, "useGravity": true}}],
  "children": [{"name": "Child", "//": "a note", "rotation": [0, 90, 0]}]})";
    }
    return s + "]}";
}

const std::string& text() {
    static const std::string t = sceneText(5000); // about 2 MB
    return t;
}

void BM_ParseRawLibrary(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

void BM_ParseStrict(benchmark::State& state) {
    for (auto _ : state) {
        Json doc;
        std::vector<JsonProblem> problems;
        benchmark::DoNotOptimize(parseStrictJson(text(), doc, problems));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}

// The child's peak resident memory in MB for parsing `bytes` of nesting.
template <class Parse> double childPeak(size_t bytes, Parse parse) {
    pid_t child = ::fork();
    if (child == 0) {
        std::string hostile =
            "{\"objects\": [], \"//\": " + std::string(bytes / 2, '[') + std::string(bytes / 2, ']') + "}";
        parse(hostile);
        std::_Exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PeakMemoryOfDeepNesting(benchmark::State& state, bool strict) {
    size_t bytes = size_t(state.range(0)) << 20;
    double peak = 0;
    for (auto _ : state)
        peak = childPeak(bytes, [&](const std::string& hostile) {
            if (strict) {
                Json doc;
                std::vector<JsonProblem> problems;
                parseStrictJson(hostile, doc, problems);
            } else {
                benchmark::DoNotOptimize(Json::parse(hostile, nullptr, false));
            }
        });
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(state.range(0));
}

BENCHMARK(BM_ParseRawLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStrict)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemoryOfDeepNesting, raw_library, false)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemoryOfDeepNesting, strict_reader, true)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace peel
