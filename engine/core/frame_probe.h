#pragma once
#include <cstdint>

namespace peel {

// The parts of a frame, in the order they run.
enum class FramePhase : uint8_t {
    Input,      // platform events into the input state, pointers into the UI
    FixedSteps, // fixed-step hooks and routines
    Physics,    // the physics step and its contact callbacks
    Update,     // first-frame hooks, updates, routines, tweens, animation
    Late,       // late updates, camera shake, UI layout
    Render,
    End, // deferred destruction, scene loads
};
inline constexpr int framePhaseCount = 7;
const char* framePhaseName(FramePhase phase);

// Watches a frame's phases for a tool (the inspector's frame-time graph).
// The engine calls it only while one is attached, so an unwatched frame pays
// a test per phase and nothing more.
class FrameProbe {
public:
    virtual ~FrameProbe() = default;
    virtual void frameStarted() = 0;
    // Fixed steps and physics alternate once per fixed step; a phase may end
    // several times in one frame.
    virtual void phaseEnded(FramePhase phase) = 0;
    virtual void frameEnded() = 0;
};

} // namespace peel
