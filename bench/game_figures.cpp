// What a level's ragdoll figure costs a frame while nothing has touched it:
// 1, 5 and 20 standing figures on a ground, with the levels' layer matrix,
// beside the same world without them (range 0), in one process. A figure's
// cost is (frame with N - frame with none) / N.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_file.h"

namespace peel {
namespace {

void StandingFigures(benchmark::State& state) {
    Log::setConsoleMinimum(LogLevel::Warning);
    const int count = int(state.range(0));
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    // The levels' matrix: the bones (7) meet neither the spiral (8), the rubble (9) nor the scraper (10).
    for (auto [a, b] : {std::pair{9, 10}, {7, 8}, {7, 9}, {7, 10}})
        world.ignoreLayerCollision(a, b);
    GameObject& ground = engine.scene().createObject("Ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<BoxCollider>().size = Vec3(200, 1, 200);
    for (int i = 0; i < count; ++i) {
        GameObject* figure = instantiateTemplate(engine.scene(), "templates/game/ragdoll.json");
        if (!figure) return state.SkipWithError("templates/game/ragdoll.json did not load");
        figure->transform().setPosition(Vec3(float(i % 5) * 4, 0, float(i / 5) * 6));
    }
    // Past the first frames, where everything is placed and starts.
    for (int i = 0; i < 30; ++i)
        engine.step(1.0f / 60);
    for (auto _ : state)
        engine.step(1.0f / 60);
    state.counters["figures"] = count;
}
BENCHMARK(StandingFigures)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace peel
