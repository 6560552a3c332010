#include "app/run.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace peel::app {

int runCheckCommand(const std::vector<std::string>& paths) {
    std::fprintf(stderr, "peelrun: check is not available in this build\n");
    return 2;
}

int runGame(const Options& o) {
    Engine engine;
    engine.setHeadless(o.headless);
    engine.random().setSeed(o.seed);
    engine.run(o.frames, o.dt);
    return 0;
}

} // namespace peel::app
