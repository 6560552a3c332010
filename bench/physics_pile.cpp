// What our physics layer costs over Bullet itself. A thousand boxes fall into
// a pile; the same scene is stepped through PhysicsWorld::simulate (sync,
// step, write-back, contact dispatch) and, in a second identical world,
// straight through Bullet's stepSimulation on the very same bodies. The
// third benchmark interleaves both in one run and reports the overhead.
// The dispatch benchmarks price one contact pair's delivery per step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace peel {
namespace {

constexpr float Step = 0.02f;
constexpr int PileSteps = 150; // three seconds: the boxes land and settle

struct Pile {
    Engine engine;
    PhysicsWorld& world;
    explicit Pile(int boxes) : world(installPhysics(engine)) {
        Log::setConsoleEnabled(false);
        Scene& s = engine.scene();
        GameObject& ground = s.createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {60, 1, 60};
        // A 10 x 10 grid of columns, offset a little on every layer so they topple into a pile.
        for (int i = 0; i < boxes; ++i) {
            int layer = i / 100, cell = i % 100;
            GameObject& b = s.createObject("Box");
            float jitter = (layer % 2) * 0.45f;
            b.transform().setPosition({float(cell % 10) * 1.1f - 5 + jitter, 0.6f + float(layer) * 1.05f,
                                       float(cell / 10) * 1.1f - 5 + jitter});
            b.addComponent<BoxCollider>();
            // No damping of our own, so both ways simulate exactly the same motion.
            b.addComponent<Rigidbody>().angularDrag = 0;
        }
        world.syncTransforms(); // the bodies exist in Bullet before timing starts
    }
};

void BM_PileOurStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Pile pile(int(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < PileSteps; ++i)
            pile.world.simulate(Step);
    }
    state.SetItemsProcessed(state.iterations() * PileSteps);
}

void BM_PileBulletDirect(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Pile pile(int(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < PileSteps; ++i)
            pile.world.bulletWorld().stepSimulation(Step, 0, Step);
    }
    state.SetItemsProcessed(state.iterations() * PileSteps);
}

// Both ways in one run, alternating, reported as the overhead in percent.
void BM_PileOverhead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double ours = 0, direct = 0;
    for (auto _ : state) {
        Pile a(int(state.range(0))), b(int(state.range(0)));
        auto t0 = Clock::now();
        for (int i = 0; i < PileSteps; ++i)
            a.world.simulate(Step);
        auto t1 = Clock::now();
        for (int i = 0; i < PileSteps; ++i)
            b.world.bulletWorld().stepSimulation(Step, 0, Step);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours_ms_per_step"] = 1000 * ours / double(state.iterations() * PileSteps);
    state.counters["bullet_ms_per_step"] = 1000 * direct / double(state.iterations() * PileSteps);
    state.counters["overhead_pct"] = 100 * (ours / direct - 1);
}

// Inside one world: the time of our whole step against the time Bullet spends
// within it, on the same bodies in the same steps.
void BM_PileOverheadWithinStep(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double total = 0, bullet = 0;
    for (auto _ : state) {
        Pile pile(int(state.range(0)));
        double before = pile.world.bulletSeconds();
        auto t0 = Clock::now();
        for (int i = 0; i < PileSteps; ++i)
            pile.world.simulate(Step);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        bullet += pile.world.bulletSeconds() - before;
    }
    state.counters["ours_ms_per_step"] = 1000 * total / double(state.iterations() * PileSteps);
    state.counters["bullet_ms_per_step"] = 1000 * bullet / double(state.iterations() * PileSteps);
    state.counters["overhead_pct"] = 100 * (total / bullet - 1);
}

// Boxes resting side by side on the ground: one contact pair each. With a
// listener on every box, every pair is delivered every step (stay).
struct Listener : Component {
    int stays = 0;
    void onCollisionStay(const Collision&) override { ++stays; }
};

void runResting(benchmark::State& state, bool listening) {
    Log::setConsoleEnabled(false);
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    GameObject& ground = engine.scene().createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {200, 1, 200};
    int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& b = engine.scene().createObject("Box");
        b.transform().setPosition({float(i % 32) * 2 - 32, 0.5f, float(i / 32) * 2 - 32});
        b.addComponent<BoxCollider>();
        b.addComponent<Rigidbody>();
        if (listening) b.addComponent<Listener>();
    }
    for (int i = 0; i < 20; ++i)
        world.simulate(Step);
    for (auto _ : state)
        world.simulate(Step);
    state.SetItemsProcessed(state.iterations() * n); // contact pairs
}

// The same two scenes stepped in turn: the difference per pair and step is what
// delivering one contact (records for both sides, hooks on both objects) costs.
void BM_ContactDeliveryPerPair(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto build = [&](Engine& engine, bool listening) -> PhysicsWorld& {
        PhysicsWorld& world = installPhysics(engine);
        GameObject& ground = engine.scene().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {200, 1, 200};
        for (int i = 0; i < state.range(0); ++i) {
            GameObject& b = engine.scene().createObject("Box");
            b.transform().setPosition({float(i % 32) * 2 - 32, 0.5f, float(i / 32) * 2 - 32});
            b.addComponent<BoxCollider>();
            b.addComponent<Rigidbody>();
            if (listening) b.addComponent<Listener>();
        }
        for (int i = 0; i < 20; ++i)
            world.simulate(Step);
        return world;
    };
    Log::setConsoleEnabled(false);
    Engine heard, unheard;
    PhysicsWorld& a = build(heard, true);
    PhysicsWorld& b = build(unheard, false);
    double with = 0, without = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        a.simulate(Step);
        auto t1 = Clock::now();
        b.simulate(Step);
        auto t2 = Clock::now();
        with += std::chrono::duration<double>(t1 - t0).count();
        without += std::chrono::duration<double>(t2 - t1).count();
    }
    double pairs = double(state.iterations()) * double(state.range(0));
    state.counters["ns_per_pair_delivered"] = 1e9 * (with - without) / pairs;
}

void BM_RestingPairsDelivered(benchmark::State& state) {
    runResting(state, true);
}
void BM_RestingPairsUnheard(benchmark::State& state) {
    runResting(state, false);
}

BENCHMARK(BM_PileOurStep)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PileBulletDirect)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PileOverhead)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PileOverheadWithinStep)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContactDeliveryPerPair)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestingPairsDelivered)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestingPairsUnheard)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace peel
