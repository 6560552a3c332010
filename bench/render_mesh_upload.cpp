// What keeping a growing strip up to date on the GL device costs per frame
// (offscreen), side by side:
//   StripFrame/appended/N  the strip gains one quad a frame through the ranged
//                          setters, so the device sends those 4 vertices,
//                          4 normals and 6 indices into buffers with room to grow;
//   StripFrame/whole/N     the same strip handed over whole every frame (every
//                          array set again), so the device sends all of it:
//                          the floor of a device that re-sends what changed
//                          without knowing what in it changed.
//   still                  the strip drawn unchanged: the floor both stand on.
// N is the strip's length in quads when timing starts: 600 is a 10 s stroke,
// 14 400 a 4 min one. Counters: the time of a frame each way, the bytes sent
// to the device per frame, and appended_over_whole (the first time over the
// second for the same N; all three run one after the other in each iteration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <span>

#include "bench/offscreen.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_stage.h"
#include "engine/render/shader.h"
#include "engine/render/video.h"

namespace peel {
namespace {

// A strip of quads along x seen by one camera, its mesh grown or re-sent.
struct Strip {
    Engine engine;
    GlRenderDevice* gl = nullptr;
    RenderStage* stage = nullptr;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    std::vector<Vec3> vertices, normals;
    std::vector<uint32_t> indices;

    bool open(int quads) {
        if (!installVideo(engine, {.headless = false, .width = 320, .height = 180, .vsync = false}))
            return false;
        gl = dynamic_cast<GlRenderDevice*>(engine.find<RenderDevice>());
        stage = engine.find<RenderStage>();
        if (!gl || !stage) return false;
        engine.setHeadless(true);
        GameObject& c = engine.scene().createObject("Camera");
        c.transform().setPosition({0, 0, -10});
        c.addComponent<Camera>();
        GameObject& strip = engine.scene().createObject("Strip");
        auto& renderer = strip.addComponent<MeshRenderer>();
        renderer.setSharedMaterial(std::make_shared<Material>(Shader::find("shaders/unlit")));
        for (int i = 0; i < quads; ++i)
            add();
        mesh->dynamic = true;
        mesh->setVertices(std::span<const Vec3>(vertices));
        mesh->setTriangles(std::span<const uint32_t>(indices), 0, false);
        mesh->setNormals(std::span<const Vec3>(normals));
        renderer.mesh = mesh;
        stage->render(engine);
        return true;
    }
    // Quads a hair apart, so the strip covers a few pixels and drawing it costs
    // little next to sending it.
    void add() {
        const float x = float(vertices.size() / 4) * 1e-7f, d = 1e-3f;
        const uint32_t v = uint32_t(vertices.size());
        vertices.insert(vertices.end(), {{x, -d, 0}, {x, d, 0}, {x + d, d, 0}, {x + d, -d, 0}});
        normals.insert(normals.end(), 4, Vec3(0, 0, -1));
        indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
    // One frame: the strip gains a quad and is drawn.
    void appendedFrame() {
        const size_t had = vertices.size(), hadIndices = indices.size();
        add();
        mesh->setVertices(had, std::span<const Vec3>(vertices).subspan(had));
        mesh->appendTriangles(std::span<const uint32_t>(indices).subspan(hadIndices));
        mesh->setNormals(had, std::span<const Vec3>(normals).subspan(had));
        stage->render(engine);
    }
    // The same strip drawn again unchanged: what drawing it costs.
    void stillFrame() { stage->render(engine); }
    void wholeFrame() {
        add();
        mesh->setVertices(std::span<const Vec3>(vertices));
        mesh->setTriangles(std::span<const uint32_t>(indices), 0, false);
        mesh->setNormals(std::span<const Vec3>(normals));
        stage->render(engine);
    }
};

constexpr int Frames = 60;

// Frames of one way on a fresh strip: seconds, and bytes sent into `bytes`.
template <class Frame> double run(int quads, Frame frame, uint64_t& bytes, bool& ok) {
    Strip s;
    ok = s.open(quads);
    if (!ok) return 0;
    const uint64_t before = s.gl->meshBytesUploaded();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < Frames; ++i)
        frame(s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bytes += s.gl->meshBytesUploaded() - before;
    return seconds;
}

// Both ways in turn on strips of the same length, every iteration (one
// window at a time).
void StripFrame(benchmark::State& state) {
    const int quads = int(state.range(0));
    double appended = 0, whole = 0, still = 0;
    uint64_t appendedBytes = 0, wholeBytes = 0, stillBytes = 0;
    bool ok = true;
    for (auto _ : state) {
        appended += run(
            quads, [](Strip& s) { s.appendedFrame(); }, appendedBytes, ok);
        if (ok)
            whole += run(
                quads, [](Strip& s) { s.wholeFrame(); }, wholeBytes, ok);
        if (ok)
            still += run(
                quads, [](Strip& s) { s.stillFrame(); }, stillBytes, ok);
        if (!ok) {
            state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
            return;
        }
    }
    const double frames = double(state.iterations()) * Frames;
    state.counters["appended_us"] = 1e6 * appended / frames;
    state.counters["whole_us"] = 1e6 * whole / frames;
    state.counters["still_us"] = 1e6 * still / frames;
    state.counters["appended_over_whole"] = appended / whole;
    state.counters["appended_bytes_per_frame"] = double(appendedBytes) / frames;
    state.counters["whole_bytes_per_frame"] = double(wholeBytes) / frames;
}
BENCHMARK(StripFrame)->Arg(600)->Arg(14400)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace peel
