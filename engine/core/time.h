#pragma once
#include <cstdint>

namespace peel {

// Scaled and real time of the running engine. Inside a fixed step deltaTime
// is the fixed-step length and time is the fixed-step clock.
// The clocks are double: a float clock stops advancing by 1/60 s after
// about 146 hours (and is already coarse after one), and a game may be left
// running on a level for days. Frame and step lengths stay float.
struct Time {
    double time = 0;              // scaled seconds since start
    float deltaTime = 0;          // scaled length of this frame (or of the fixed step)
    double unscaledTime = 0;      // real seconds since start
    float unscaledDeltaTime = 0;  // real length of this frame
    double fixedTime = 0;         // scaled time of the last fixed step
    float fixedDeltaTime = 0.02f; // fixed-step length
    // Scaled time gathered towards the next fixed step, in seconds. Steps a
    // long frame had to drop are dropped here too, so it always tells how far
    // the frame lies between two steps.
    float fixedStepLag = 0;
    float timeScale = 1;                  // 0 freezes scaled time and fixed steps
    float maximumDeltaTime = 1.0f / 3.0f; // a longer frame is counted as this long
    int targetFrameRate = -1;             // -1: as fast as the platform allows
    int maxFixedStepsPerFrame = 8;
    uint64_t frameCount = 0;
    bool inFixedStep = false;

    // fixedStepLag in steps: 0 right after a step, towards 1 before the next.
    float fixedStepFraction() const { return fixedDeltaTime > 0 ? fixedStepLag / fixedDeltaTime : 0; }
    double realtimeSinceStartup() const { return unscaledTime; }
    float smoothDeltaTime() const { return deltaTime; }
};

} // namespace peel
