#include "app/run.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/platform.h"
#include "engine/render/video.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_check.h"
#include "engine/scene/scene_manager.h"
#include "game/bot/autoplay.h"

namespace peel::app {

int runCheckCommand(const std::vector<std::string>& paths) { return runCheck(paths, std::cout); }

int runGame(const Options& o) {
    if (!o.assets.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.assets, ec)) {
            std::fprintf(stderr, "peelrun: --assets: '%s' is not a folder\n", o.assets.c_str());
            return 2;
        }
        setAssetsRoot(o.assets);
    }
    Engine engine;
    engine.random().setSeed(o.seed);

    PlatformOptions p;
    p.headless = o.headless;
    p.settingsPath = o.settingsFile;
    p.analyticsPath = o.analyticsFile;
    p.inputScript = o.inputScript;
    p.recordPath = o.recordFile;
    p.offline = o.offline;
    p.width = o.width;
    p.height = o.height;
    p.gles = o.gles;
    p.scene = o.scene;
    PlatformStatus status = installPlatform(engine, p);
    if (!status.inputOk) {
        std::fprintf(stderr, "peelrun: --input: the script '%s' cannot be played (see the log)\n",
                     o.inputScript.c_str());
        return 2;
    }
    if (!status.sceneOk) {
        if (auto* scenes = engine.find<SceneManager>())
            for (auto& e : scenes->lastErrors()) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "peelrun: no scene could be loaded\n");
        return 1;
    }
    if (o.autoplay) installAutoplay(engine);
    if (!o.headless) installInspector(engine, {.open = o.inspect, .select = o.select});
    if (!o.screenshot.empty()) requestScreenshot(engine, o.screenshot, o.frames > 0 ? o.frames : 1);
    engine.run(o.frames, o.dt);
    return 0;
}

} // namespace peel::app
