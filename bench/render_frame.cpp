// CPU time to submit one frame of the render sandbox: gathering and sorting
// the draw calls on the null device, and a whole frame through the GL device
// (offscreen), side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/offscreen.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_stage.h"
#include "engine/render/video.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_file.h"

namespace peel {
namespace {

bool loadSandbox(Engine& engine, bool window) {
    installPhysics(engine);
    if (!installVideo(engine, {.headless = !window, .width = 960, .height = 540, .vsync = false}))
        return false;
    if (!loadSceneFile(engine.scene(), assetsRoot() / "scenes/render-sandbox.json").ok()) return false;
    engine.setHeadless(true);
    for (int i = 0; i < 30; ++i)
        engine.step(1.0f / 60); // let particles and trails fill up
    return true;
}

void BM_SandboxSubmit_NullDevice(benchmark::State& state) {
    Engine engine;
    if (!loadSandbox(engine, false)) return state.SkipWithError("sandbox did not load");
    auto* stage = engine.find<RenderStage>();
    Camera* cam = Camera::main(engine.scene());
    std::vector<DrawCall> calls;
    for (auto _ : state) {
        stage->prepare(engine);
        stage->collect(engine, *cam, 16.0f / 9.0f, calls);
        benchmark::DoNotOptimize(calls.data());
    }
    state.counters["draws"] = double(calls.size());
}
BENCHMARK(BM_SandboxSubmit_NullDevice);

void BM_SandboxFrame_GlDevice(benchmark::State& state) {
    Engine engine;
    if (!loadSandbox(engine, true)) return state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
    auto* stage = engine.find<RenderStage>();
    for (auto _ : state)
        stage->render(engine);
}
BENCHMARK(BM_SandboxFrame_GlDevice)->Unit(benchmark::kMillisecond);

// The scene's own frame without drawing, for scale.
void BM_SandboxStep_Headless(benchmark::State& state) {
    Engine engine;
    if (!loadSandbox(engine, false)) return state.SkipWithError("sandbox did not load");
    for (auto _ : state)
        engine.step(1.0f / 60);
}
BENCHMARK(BM_SandboxStep_Headless);

} // namespace
} // namespace peel
