// The frame loop's cost per frame: it should grow with the number of
// components implementing a hook, not with the number of idle objects.
//   bench_loop_frame --benchmark_filter=Frame
// Compare Frame/0/1000 with Frame/10000/1000 (idle objects added: about the
// same time) and Frame/0/1000 with Frame/0/2000 (hook list doubled: about twice).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Ticker : peel::Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

struct Idle : peel::Component {};

void Frame(benchmark::State& state) {
    peel::Log::setConsoleEnabled(false);
    peel::Engine engine;
    auto& scene = engine.scene();
    for (int i = 0; i < state.range(0); ++i)
        scene.createObject("idle").addComponent<Idle>();
    for (int i = 0; i < state.range(1); ++i)
        scene.createObject("ticker").addComponent<Ticker>();
    engine.step(1.0f / 60.0f);
    for (auto _ : state)
        engine.step(1.0f / 60.0f);
    state.counters["objects"] = double(scene.objectCount());
}

BENCHMARK(Frame)->Args({0, 1000})->Args({10000, 1000})->Args({0, 2000})->Args({10000, 2000});

} // namespace
