#include "engine/web_frame_loop.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/frame_probe.h"
#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace peel {
namespace {

constexpr size_t Window = 120; // frames the statistics look back over

// Where the frames' time goes, phase by phase: drawing (handing the work to
// WebGL) apart from the game's own step.
class PhaseClock final : public FrameProbe {
public:
    void frameStarted() override { last_ = emscripten_get_now(); }
    void phaseEnded(FramePhase phase) override {
        double now = emscripten_get_now();
        total[size_t(phase)] += now - last_;
        last_ = now;
    }
    void frameEnded() override {}
    std::array<double, framePhaseCount> total{}; // ms, over every frame so far

private:
    double last_ = 0;
};

struct Loop {
    std::unique_ptr<Engine> engine;
    uint64_t frames = 0;
    float dt = 0;
    uint64_t holdAt = 0;
    double last = -1; // when the last frame was stepped, ms
    std::array<double, Window> stepMs{};
    std::array<double, Window> at{};
    size_t recorded = 0;
    double totalStepMs = 0;
    PhaseClock phases;
};

Loop g_loop;

// Destroys the engine, so a reference to it is dead afterwards: tick() must not use its own once
// this returns. The page is told last.
void stop(const char* why) {
    emscripten_cancel_main_loop();
    logInfo(cat("Browser: the game stopped (", why, ")"));
    g_loop.engine.reset();
    EM_ASM(
        {
            if (Module.onGameStopped) Module.onGameStopped(UTF8ToString($0));
        },
        why);
}

void tick(void*) {
    Loop& l = g_loop;
    Engine& engine = *l.engine;
    if (l.holdAt && engine.time().frameCount >= l.holdAt) return;
    double now = emscripten_get_now();
    // No graphics: the game waits, and the time away is not counted.
    if (const RenderDevice* device = engine.find<RenderDevice>(); device && device->lost()) {
        l.last = -1;
        return;
    }
    float dt = l.dt;
    if (dt <= 0) {
        // A rate the game asks for below the display's: skip early frames
        // (with a little slack, since animation frames jitter).
        int target = engine.time().targetFrameRate;
        if (target > 0 && l.last >= 0 && now - l.last < 1000.0 / target - 2.0) return;
        dt = l.last < 0 ? 1.0f / 60.0f : float(std::min(0.1, (now - l.last) / 1000.0));
    }
    l.last = now;
    try {
        engine.step(dt);
    } catch (const std::exception& e) {
        logError(cat("Browser: frame ", engine.time().frameCount, " failed: ", e.what()));
        stop("a frame failed");
        return;
    }
    double done = emscripten_get_now();
    l.totalStepMs += done - now;
    l.stepMs[l.recorded % Window] = done - now;
    l.at[l.recorded % Window] = done;
    ++l.recorded;
    if (engine.time().frameCount == 1)
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    if (engine.quitRequested())
        stop("it quit");
    else if (l.frames && engine.time().frameCount >= l.frames)
        stop("its frames have run");
}

} // namespace

void runInBrowser(std::unique_ptr<Engine> engine, uint64_t frames, float dt) {
    g_loop.engine = std::move(engine);
    if (!g_loop.engine->frameProbe()) g_loop.engine->setFrameProbe(&g_loop.phases);
    g_loop.frames = frames;
    g_loop.dt = dt;
    // 0 frames per second: the browser's animation frames pace the loop.
    emscripten_set_main_loop_arg(tick, nullptr, 0, EM_FALSE);
}

void holdBrowserLoopAt(uint64_t frame) {
    g_loop.holdAt = frame;
}

BrowserLoopStats browserLoopStats() {
    BrowserLoopStats s;
    const Loop& l = g_loop;
    s.frames = l.engine ? l.engine->time().frameCount : 0;
    s.totalStepMilliseconds = l.totalStepMs;
    s.phaseMilliseconds = l.phases.total;
    size_t n = std::min(l.recorded, Window);
    if (n == 0) return s;
    double total = 0;
    for (size_t i = 0; i < n; ++i)
        total += l.stepMs[i];
    s.stepMilliseconds = total / double(n);
    double newest = l.at[(l.recorded - 1) % Window];
    double oldest = l.at[(l.recorded - n) % Window];
    if (n > 1 && newest > oldest) s.framesPerSecond = double(n - 1) * 1000.0 / (newest - oldest);
    return s;
}

Engine* browserEngine() {
    return g_loop.engine.get();
}

} // namespace peel
