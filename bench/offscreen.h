#pragma once
// Benchmarks that open a window do it offscreen (unless the caller chose a
// video driver) and log only warnings and errors.
#include <cstdlib>

#include "engine/core/log.h"

namespace peel::bench {

inline const bool offscreen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::setConsoleMinimum(LogLevel::Warning);
    return true;
}();

} // namespace peel::bench
