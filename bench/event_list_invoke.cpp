// Invoking an event list with a few run-time listeners, against invoking a
// copy of the listener list each time (how a list that must survive changes
// during the invoke is often written). The ratio is the point.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/reflect/event_list.h"

namespace {

void EventListInvoke(benchmark::State& state) {
    peel::EventList<int> e;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        e.addListener([&sum](int v) { sum += v; });
    for (auto _ : state)
        e.invoke(1);
    benchmark::DoNotOptimize(sum);
}

void CopiedListInvoke(benchmark::State& state) {
    std::vector<std::function<void(int)>> listeners;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        listeners.push_back([&sum](int v) { sum += v; });
    for (auto _ : state) {
        auto snapshot = listeners;
        for (auto& l : snapshot)
            l(1);
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(EventListInvoke)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(CopiedListInvoke)->Arg(1)->Arg(4)->Arg(16);

} // namespace
