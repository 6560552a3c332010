#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/frame_probe.h"

namespace peel {

class Engine;

// Hands the engine to the browser, which runs one frame per animation frame
// (the page's refresh, paused while the tab is hidden); returns at once.
// With `dt` > 0 every frame is that long, as for a replay; otherwise a frame
// is the time since the last one, at most a tenth of a second, so that a
// tab coming back does not jump. A target frame rate below the display's
// skips animation frames that come too soon. The loop ends after `frames`
// frames (0: never) or when the game quits; the engine is then destroyed.
void runInBrowser(std::unique_ptr<Engine> engine, uint64_t frames, float dt);

// Holds the loop once `frame` frames have run (0: never): nothing is
// stepped, the last frame stays on the canvas. Tests step the game to an
// exact frame with it, deliver device events, and let it go on.
void holdBrowserLoopAt(uint64_t frame);

struct BrowserLoopStats {
    uint64_t frames = 0;
    double stepMilliseconds = 0; // mean time one frame took to step, over the last frames
    double framesPerSecond = 0;  // frames stepped per real second, over the last frames
    // Since the loop began: the time every frame took to step, and its parts
    // by phase (FramePhase::Render is drawing; the rest is the game's own step).
    double totalStepMilliseconds = 0;
    std::array<double, framePhaseCount> phaseMilliseconds{};
};
BrowserLoopStats browserLoopStats();

// The engine the loop runs, null before it starts and after it ends.
Engine* browserEngine();

} // namespace peel
