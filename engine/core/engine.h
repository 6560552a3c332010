#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/frame_probe.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/stage.h"
#include "engine/core/time.h"

namespace peel {

// The running engine: the scene, time, the routines, the random generator
// and the stages and services that backends plug in.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running (the most recently made one that still lives).
    static Engine* current();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // The simulation's random stream: every draw that moves a body or decides
    // anything in a scene (the pieces of a burst wall, a random teleport). Its
    // seed is the same whatever --seed says, and it starts again with every
    // scene (startScene): the same input plays the same run under any seed and
    // whatever ran before.
    Random& random() { return random_; }
    // The looks' stream: draws that never reach what a run does (particles,
    // the spread of a sound, the parts thrown about in a crash, how a figure
    // flies on a layer nothing in play meets). Seeded by --seed and started
    // again with every scene, so a seed replays its looks bit for bit.
    Random& looksRandom() { return looksRandom_; }
    // The session's own stream, for choices that belong to the session and
    // not to one scene (which level follows the last one): never restarted.
    Random& sessionRandom() { return sessionRandom_; }
    // The seed of the simulation's stream, which --seed does not change.
    static constexpr uint64_t SimulationSeed = 1;
    // Seeds the looks' and the session's streams (--seed).
    void setSeed(uint64_t seed);
    RoutineScheduler& routines() { return routines_; }

    // One frame whose real length is realDeltaTime.
    void step(float realDeltaTime);
    // Frames until quit() is asked for or `frames` have run (0: no limit);
    // realDeltaTime <= 0 measures real time and keeps to the target frame rate.
    void run(uint64_t frames = 0, float realDeltaTime = 0);
    // A new scene takes over (the scene loader calls this once the old
    // scene's objects are gone, before the new ones wake): the simulation
    // starts from the same state whatever ran before. Scaled time and the
    // fixed-step clock restart at zero with no step part-way (routines and
    // delayed destruction keep what they had left to wait), the random
    // streams of the simulation and of the looks start again from their seeds, and every stage starts its own
    // state again (Stage::sceneStarting).
    void startScene();

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    bool headless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }

    // A tool's hold on the game (the inspector's pause). A held frame takes
    // the platform's events in and draws; the game stands still (no time
    // passes, no hook, routine or stage of the game runs).
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    // While held: the next frame runs whole, or runs one fixed step and draws.
    void stepOneFrame() { stepFrame_ = true; }
    void stepOneFixedStep() { stepFixed_ = true; }
    // The tool that times the frame's phases; null for none.
    void setFrameProbe(FrameProbe* probe) { probe_ = probe; }
    FrameProbe* frameProbe() const { return probe_; }

    // Stages run in the order they were added; the engine owns them.
    template <class T> T& addStage(std::unique_ptr<T> stage) {
        T& ref = *stage;
        stages_.push_back(std::move(stage));
        provide<T>(&ref);
        return ref;
    }
    // Services: any object the engine hands out by type (owned elsewhere or here).
    template <class T> void provide(T* service) { services_[std::type_index(typeid(T))] = service; }
    template <class T> T& own(std::unique_ptr<T> service) {
        T& ref = *service;
        provide<T>(&ref);
        owned_.push_back(std::shared_ptr<void>(std::move(service)));
        return ref;
    }
    template <class T> T* find() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    void fixedSteps();
    void fixedStep();
    void heldFrame();
    void phaseEnded(FramePhase phase) {
        checkPhase(phase);
        if (probe_) probe_->phaseEnded(phase);
    }
    // Debug builds: the frame's phases end in the loop's order.
    void frameBegan();
    void checkPhase(FramePhase phase);
    void frameClosed();

    Time time_;
    Random random_{SimulationSeed};
    Random looksRandom_{1};
    Random sessionRandom_{~uint64_t(1)};
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Stage>> stages_;
    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::shared_ptr<void>> owned_;
    std::unique_ptr<Scene> scene_;
    double fixedAccumulator_ = 0;
    bool quit_ = false;
    bool headless_ = true;
    bool held_ = false, stepFrame_ = false, stepFixed_ = false;
    FrameProbe* probe_ = nullptr;
    Engine* previous_ = nullptr;
    unsigned lastPhase_ = 0; // the phase last ended, as a bit; none between frames
};

} // namespace peel
