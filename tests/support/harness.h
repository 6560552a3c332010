/*
 * Owns an engine and advances it by one constant frame length, with console logging off from
 * construction until destruction.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace peel::test {

// A headless engine stepped with a fixed frame length.
class Harness {
public:
    explicit Harness(float frameLength = 1.0f / 60.0f) : frameLength_(frameLength) {
        Log::setConsoleEnabled(false);
    }
    ~Harness() { Log::setConsoleEnabled(true); }

    Engine& engine() { return engine_; }
    Scene& scene() { return engine_.scene(); }
    Time& time() { return engine_.time(); }
    LogCapture& log() { return log_; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_.step(frameLength_);
    }
    void stepSeconds(float seconds) {
        // Adding a half rounds to the nearest frame, so a quotient a hair under 5 still steps 5
        // times.
        int frames = int(seconds / frameLength_ + 0.5f);
        step(frames);
    }
    float frameLength() const { return frameLength_; }

private:
    // Declared before the engine, so it is built first and destroyed last.
    LogCapture log_;
    Engine engine_;
    float frameLength_;
};

} // namespace peel::test
