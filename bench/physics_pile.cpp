// What our physics layer costs over Bullet written by hand. 250, 1,000 or
// 4,000 boxes fall into a pile and are stepped 500 times at 50 Hz, once through our
// layer (scene objects with a BoxCollider and a Rigidbody, stepped by
// PhysicsWorld::simulate) and once against Bullet directly, the way a user of
// Bullet would write it: its default world, one btBoxShape per body,
// btDefaultMotionState, every setting left at Bullet's default. Both run in
// turn in one process; the ratio is ours / Bullet's (of the steps, and of the
// whole run from making the world to taking it down), and the bodies still
// awake after the last step are reported for both (a pile that does not fall
// asleep costs every step).
// The dispatch benchmarks price one contact pair's delivery per step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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
constexpr int PileSteps = 500; // ten seconds: the boxes land, settle and (with Bullet's defaults) sleep

// Where box i of the pile starts: a 10 x 10 grid of columns, every other
// layer offset a little so that the columns topple into a pile.
btVector3 boxStart(int i) {
    int layer = i / 100, cell = i % 100;
    float jitter = float(layer % 2) * 0.45f;
    return {float(cell % 10) * 1.1f - 5 + jitter, 0.6f + float(layer) * 1.05f,
            float(cell / 10) * 1.1f - 5 + jitter};
}

struct OurPile {
    Engine engine;
    PhysicsWorld& world;
    std::vector<Rigidbody*> bodies;
    explicit OurPile(int boxes) : world(installPhysics(engine)) {
        Log::setConsoleEnabled(false);
        Scene& s = engine.scene();
        GameObject& ground = s.createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < boxes; ++i) {
            GameObject& b = s.createObject("Box");
            const btVector3 p = boxStart(i);
            b.transform().setPosition({p.x(), p.y(), p.z()});
            b.addComponent<BoxCollider>();
            // Bullet's bodies have no damping unless asked for.
            auto& body = b.addComponent<Rigidbody>();
            body.angularDrag = 0;
            bodies.push_back(&body);
        }
        world.syncTransforms(); // the bodies exist in Bullet before timing starts
    }
    void step() { world.simulate(Step); }
    int awake() const {
        int n = 0;
        for (const Rigidbody* b : bodies)
            n += b->isSleeping() ? 0 : 1;
        return n;
    }
};

struct RawBulletPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit RawBulletPile(int boxes) {
        world.setGravity(btVector3(0, -9.81f, 0));
        add(0, btVector3(30, 0.5f, 30), btVector3(0, -0.5f, 0));
        for (int i = 0; i < boxes; ++i)
            add(1, btVector3(0.5f, 0.5f, 0.5f), boxStart(i));
    }
    ~RawBulletPile() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    void add(float mass, const btVector3& halfExtents, const btVector3& at) {
        shapes.push_back(std::make_unique<btBoxShape>(halfExtents));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        motions.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shapes.back().get(),
                                                      inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void step() { world.stepSimulation(Step, 1, Step); }
    int awake() const {
        int n = 0;
        for (size_t i = 1; i < bodies.size(); ++i)
            n += bodies[i]->isActive() ? 1 : 0;
        return n;
    }
};

struct PileRun {
    double steps = 0; // seconds stepping
    double whole = 0; // seconds from making the world to its end, the steps included
};

template <class Pile> PileRun runPile(int boxes, int& awake) {
    using Clock = std::chrono::steady_clock;
    PileRun run;
    const auto made = Clock::now();
    {
        Pile pile(boxes);
        auto t0 = Clock::now();
        for (int i = 0; i < PileSteps; ++i)
            pile.step();
        run.steps = std::chrono::duration<double>(Clock::now() - t0).count();
        awake = pile.awake();
    }
    run.whole = std::chrono::duration<double>(Clock::now() - made).count();
    return run;
}

// Both piles in turn, every iteration, the one that goes first alternating:
// the ratio of each pair holds while the machine's speed drifts, and the
// median of those ratios is reported with their range.
void BM_PileOursVsRawBullet(benchmark::State& state) {
    const int boxes = int(state.range(0));
    double ours = 0, raw = 0;
    int oursAwake = 0, rawAwake = 0;
    std::vector<double> ratios, wholeRatios;
    for (auto _ : state) {
        PileRun a, b;
        if (ratios.size() % 2 == 0) {
            a = runPile<OurPile>(boxes, oursAwake);
            b = runPile<RawBulletPile>(boxes, rawAwake);
        } else {
            b = runPile<RawBulletPile>(boxes, rawAwake);
            a = runPile<OurPile>(boxes, oursAwake);
        }
        ours += a.steps;
        raw += b.steps;
        ratios.push_back(a.steps / b.steps);
        wholeRatios.push_back(a.whole / b.whole);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(wholeRatios.begin(), wholeRatios.end());
    const double steps = double(state.iterations()) * PileSteps;
    state.counters["boxes"] = boxes;
    state.counters["ours_ms_per_step"] = 1000 * ours / steps;
    state.counters["bullet_ms_per_step"] = 1000 * raw / steps;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
    // With the world made and taken down as well.
    state.counters["whole_ratio"] = wholeRatios[wholeRatios.size() / 2];
    state.counters["whole_ratio_min"] = wholeRatios.front();
    state.counters["whole_ratio_max"] = wholeRatios.back();
    state.counters["ours_awake"] = oursAwake;
    state.counters["bullet_awake"] = rawAwake;
}

// Inside one world: the time of our whole step against the time Bullet spends
// within it, on the same bodies in the same steps.
void BM_PileOverheadWithinStep(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double total = 0, bullet = 0;
    for (auto _ : state) {
        OurPile pile(int(state.range(0)));
        double before = pile.world.bulletSeconds();
        auto t0 = Clock::now();
        for (int i = 0; i < PileSteps; ++i)
            pile.step();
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

BENCHMARK(BM_PileOursVsRawBullet)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(9);
// Forty layers that never come to rest: each pair of runs takes some forty seconds.
BENCHMARK(BM_PileOursVsRawBullet)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PileOverheadWithinStep)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContactDeliveryPerPair)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestingPairsDelivered)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestingPairsUnheard)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace peel
