#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/engine_assert.h"

namespace peel {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() {
    // Remembers the engine that was current, so that the destructor can hand the place back.
    previous_ = g_current;
    g_current = this;
    routines_.setClock(&time_);
    scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // Routines stop and the scene goes first, while stages and services still exist for any
    // component that looks them up as it is torn down.
    routines_.stopEverything();
    scene_.reset();
    // Stages go last-added first, and each is forgotten as a service before
    // it goes, so a stage that looks another up while closing finds it alive
    // or not at all.
    while (!stages_.empty()) {
        std::unique_ptr<Stage> stage = std::move(stages_.back());
        stages_.pop_back();
        std::erase_if(services_,
                      [&](const auto& entry) { return entry.second == static_cast<void*>(stage.get()); });
        stage.reset();
    }
    owned_.clear();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() {
    return g_current;
}

namespace {
constexpr unsigned phaseBit(FramePhase phase) {
    return 1u << unsigned(phase);
}
// The frame has begun and no phase has ended yet.
constexpr unsigned frameStart = 1u << framePhaseCount;
} // namespace

// A frame run from inside another (a hook stepping its own engine) shows as
// the outer frame's next phase ending out of order.
void Engine::frameBegan() {
    lastPhase_ = frameStart;
}

// What may end just before each phase: the phases run in the frame's order,
// fixed steps and physics alternate once per fixed step, and a held frame
// ends its one fixed step before it draws (or draws without one).
void Engine::checkPhase(FramePhase phase) {
    using P = FramePhase;
    static constexpr unsigned before[framePhaseCount] = {
        frameStart,                                                // Input
        phaseBit(P::Input) | phaseBit(P::Physics),                 // FixedSteps
        phaseBit(P::FixedSteps),                                   // Physics
        phaseBit(P::FixedSteps),                                   // Update
        phaseBit(P::Update),                                       // Late
        phaseBit(P::Late) | phaseBit(P::End) | phaseBit(P::Input), // Render
        phaseBit(P::Render) | phaseBit(P::Physics),                // End
    };
    PEEL_ASSERT(before[unsigned(phase)] & lastPhase_, "a phase of the frame ended out of the loop's order");
    lastPhase_ = phaseBit(phase);
}

void Engine::frameClosed() {
    PEEL_ASSERT(lastPhase_ & (phaseBit(FramePhase::End) | phaseBit(FramePhase::Render)),
                "a frame closed before its last phase ended");
    lastPhase_ = 0;
}

void Engine::step(float realDeltaTime) {
    Engine* outer = g_current;
    g_current = this;
    if (held_ && !stepFrame_) {
        heldFrame();
        g_current = outer;
        return;
    }
    stepFrame_ = false;
    frameBegan();
    if (probe_) probe_->frameStarted();
    Time& t = time_;
    if (realDeltaTime < 0) realDeltaTime = 0;
    t.frameCount++;
    t.unscaledDeltaTime = realDeltaTime;
    t.unscaledTime += realDeltaTime;
    float counted = std::min(realDeltaTime, t.maximumDeltaTime);
    t.deltaTime = counted * t.timeScale;
    t.time += t.deltaTime;

    for (auto& s : stages_)
        s->beginFrame(*this);
    phaseEnded(FramePhase::Input);
    scene_->flushStarts();
    fixedSteps();
    phaseEnded(FramePhase::FixedSteps);

    scene_->flushStarts();
    scene_->runUpdate();
    routines_.resumeFrame();
    for (auto& s : stages_)
        s->update(*this);
    phaseEnded(FramePhase::Update);

    scene_->runAnimationUpdate();
    scene_->runLateUpdate();
    for (auto& s : stages_)
        s->lateUpdate(*this);
    phaseEnded(FramePhase::Late);

    if (!headless_)
        for (auto& s : stages_)
            s->render(*this);
    phaseEnded(FramePhase::Render);

    scene_->processDestroyQueue();
    for (auto& s : stages_)
        s->endFrame(*this);
    phaseEnded(FramePhase::End);
    if (probe_) probe_->frameEnded();
    frameClosed();
    g_current = outer;
}

void Engine::heldFrame() {
    frameBegan();
    if (probe_) probe_->frameStarted();
    for (auto& s : stages_)
        s->beginHeldFrame(*this);
    phaseEnded(FramePhase::Input);
    if (stepFixed_) {
        stepFixed_ = false;
        Time& t = time_;
        float frameDelta = t.deltaTime;
        scene_->flushStarts();
        fixedStep();
        t.deltaTime = frameDelta;
        t.time = std::max(t.time, t.fixedTime);
        scene_->processDestroyQueue();
        phaseEnded(FramePhase::End);
    }
    if (!headless_)
        for (auto& s : stages_)
            s->render(*this);
    phaseEnded(FramePhase::Render);
    if (probe_) probe_->frameEnded();
    frameClosed();
}

void Engine::fixedStep() {
    Time& t = time_;
    t.inFixedStep = true;
    t.fixedTime += t.fixedDeltaTime;
    t.deltaTime = t.fixedDeltaTime;
    t.time = t.fixedTime;
    scene_->runFixedUpdate();
    routines_.resumeFixedStep();
    phaseEnded(FramePhase::FixedSteps);
    for (auto& s : stages_)
        s->fixedStep(*this, t.fixedDeltaTime);
    phaseEnded(FramePhase::Physics);
    t.inFixedStep = false;
}

void Engine::fixedSteps() {
    Time& t = time_;
    if (t.timeScale <= 0 || t.fixedDeltaTime <= 0) return;
    // Whole steps are taken out of the accumulated game time and the rest carries over. With a
    // step of 0.02, a frame of 0.05 runs two steps and keeps 0.01; a second such frame has 0.06
    // and runs three, if the limit allows.
    fixedAccumulator_ += t.deltaTime;
    float frameDelta = t.deltaTime;
    double frameTime = t.time;
    int steps = 0;
    // A tiny tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
    while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-6f && steps < t.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        ++steps;
        fixedStep();
        t.deltaTime = frameDelta;
        t.time = frameTime;
    }
    if (steps == t.maxFixedStepsPerFrame && fixedAccumulator_ > t.fixedDeltaTime)
        fixedAccumulator_ = 0; // a frame that fell far behind drops the rest
    // The tolerance can let a step run slightly early and leave a tiny negative remainder, which
    // would make the lag negative.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    t.fixedStepLag = float(fixedAccumulator_);
}

void Engine::setSeed(uint64_t seed) {
    // The simulation's stream keeps its own seed: a seed changes looks only.
    looksRandom_.setSeed(seed);
    // Another stream than the looks', from the same seed.
    sessionRandom_.setSeed(~seed);
}

void Engine::startScene() {
    const double elapsed = time_.time;
    routines_.shiftScaledClock(elapsed);
    scene_->shiftScaledClock(elapsed);
    time_.time = 0;
    time_.fixedTime = 0;
    time_.fixedStepLag = 0;
    fixedAccumulator_ = 0;
    random_.restart();
    looksRandom_.restart();
    for (auto& s : stages_)
        s->sceneStarting(*this);
}

void Engine::run(uint64_t frames, float realDeltaTime) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (uint64_t i = 0; !quit_ && (frames == 0 || i < frames); ++i) {
        float dt = realDeltaTime;
        if (dt <= 0) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        auto frameStart = clock::now();
        step(dt);
        // Only measured runs are paced. At a target of 60, a frame that took 10 ms sleeps about
        // 6.7 ms; the sleep counts in the next measured delta, because last was taken before the
        // step.
        if (realDeltaTime <= 0 && time_.targetFrameRate > 0) {
            auto budget = std::chrono::duration<float>(1.0f / float(time_.targetFrameRate));
            auto spent = clock::now() - frameStart;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

} // namespace peel
