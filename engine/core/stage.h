#pragma once

namespace peel {

class Engine;

// A backend that plugs into the frame: input, physics, audio, rendering,
// scene loading. The loop knows stages only through this interface, so a test
// can run it with any of them left out. Stages run in the order they were added.
class Stage {
public:
    virtual ~Stage() = default;
    // Platform events into the input state.
    virtual void beginFrame(Engine&) {}
    // After the fixed-step hooks and fixed-step routines: physics steps and dispatches here.
    virtual void fixedStep(Engine&, float dt) {}
    // After updates and routines: tweens and the like.
    virtual void update(Engine&) {}
    // After late updates: camera shake.
    virtual void lateUpdate(Engine&) {}
    virtual void render(Engine&) {}
    // Instead of beginFrame in a frame the game does not run (a tool holds
    // it): the platform's events in, nothing for the game. Rendering follows.
    virtual void beginHeldFrame(Engine&) {}
    // After deferred destruction: a requested scene load.
    virtual void endFrame(Engine&) {}
    // A scene load replaces the running scene: what the stage keeps for the
    // simulation (worlds, caches, pools, a plan of its own) starts again, so
    // that the new scene runs as it would in a fresh start. Called once the
    // old scene's objects are gone and before the new ones wake.
    virtual void sceneStarting(Engine&) {}
};

} // namespace peel
