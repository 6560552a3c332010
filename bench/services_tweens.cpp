// The tween stage's cost per frame against moving the same transforms by
// hand, and the thread pool's round trip against calling the work inline.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/services/thread_pool.h"
#include "engine/services/tween.h"

namespace peel {
namespace {

void BM_TweenedTransforms(benchmark::State& state) {
    // The engine is created only for its scene here. The timed loop calls advance() directly
    // rather than engine.step(), so no other part of a frame enters the figure.
    Engine engine;
    auto& tweens = engine.addStage(std::make_unique<TweenManager>());
    for (int i = 0; i < state.range(0); ++i) {
        Transform& t = engine.scene().createObject("T").transform();
        tweens.move(t, Vec3(float(i), 1, 2), 1.0f).setLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        tweens.advance(1.0 / 60.0, 1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HandMovedTransforms(benchmark::State& state) {
    Engine engine;
    std::vector<Transform*> all;
    for (int i = 0; i < state.range(0); ++i)
        all.push_back(&engine.scene().createObject("T").transform());
    float t = 0;
    for (auto _ : state) {
        // The clock runs on across iterations, and pingPong folds it into 0..1 and back, so the
        // objects keep moving however long the benchmark runs.
        t += 1.0f / 60.0f;
        float u = math::pingPong(t, 1.0f);
        // An ease-out curve scales the path from the origin to the target: u = 0.5 gives 1 - 0.5 *
        // 0.5 = 0.75 of the way.
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->setPosition(Vec3(float(i), 1, 2) * (1 - (1 - u) * (1 - u)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenedTransforms)->Arg(100)->Arg(1000);
BENCHMARK(BM_HandMovedTransforms)->Arg(100)->Arg(1000);

// Counts the multiples of 3 below n, since 7 shares no factor with 3: n = 10 gives 4 (0, 3, 6, 9).
int scan(int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (i * 7) % 3 == 0;
    return sum;
}

void BM_PoolRoundTrip(benchmark::State& state) {
    ThreadPool pool(2);
    pool.setDeterministic(true);
    for (auto _ : state) {
        int result = 0;
        // n is copied into the job, but result is a local of this iteration held by reference, so
        // the callback must have run before the iteration ends.
        pool.run([n = int(state.range(0))] { return scan(n); }).then([&](int v) { result = v; });
        pool.drain();
        benchmark::DoNotOptimize(result);
    }
}
void BM_InlineWork(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(scan(int(state.range(0))));
}
BENCHMARK(BM_PoolRoundTrip)->Arg(1000)->Arg(100000);
BENCHMARK(BM_InlineWork)->Arg(1000)->Arg(100000);

} // namespace
} // namespace peel
