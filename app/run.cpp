/*
 * Starts and plays the game from parsed options, and turns the outcome into an exit code with the
 * reason on stderr. startGame builds the engine, installs the platform, gives up if input,
 * settings or scene failed, and only then adds the optional tools; runGame calls it, runs the
 * frames and looks for failed scene loads. The code is 2 for an option that cannot be honoured, 1
 * for a scene that failed to load and 0 otherwise. useAssetsFolder is not called by the others, so
 * the caller applies it beforehand.
 */
#include "app/run.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/inspector/live_reload.h"
#include "engine/platform.h"
#include "engine/render/video.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_check.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/scene_load_notice.h"
#include "game/bot/autoplay.h"
#include "kit/input/input_bindings.h"

namespace peel::app {

// The roots are set only after every folder has passed, so an error leaves them as they were.
// Without --assets nothing is set.
std::string useAssetsFolder(const Options& o) {
    namespace fs = std::filesystem;
    if (o.assets.empty()) return {};
    std::vector<fs::path> roots;
    // Resolved forms, used only to find duplicates; roots keeps the spelling the user gave.
    std::vector<fs::path> seen;
    for (const std::string& folder : o.assets) {
        std::error_code ec;
        if (!fs::exists(folder, ec)) return "--assets: '" + folder + "' does not exist";
        if (!fs::is_directory(folder, ec)) return "--assets: '" + folder + "' is not a folder";
        // Resolves links and dots, so "assets" and "./assets" count as one folder.
        fs::path real = fs::weakly_canonical(folder, ec);
        if (ec) return "--assets: '" + folder + "' cannot be read: " + ec.message();
        // seen grows by one for each accepted folder, so its index also fits o.assets and finds
        // the earlier spelling.
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == real)
                return "--assets: '" + folder + "' is the same folder as '" + o.assets[i] +
                       "', given before it";
        seen.push_back(real);
        roots.emplace_back(folder);
    }
    setAssetRoots(std::move(roots));
    return {};
}

int runCheckCommand(const std::vector<std::string>& paths) {
    return runCheck(paths, std::cout);
}

namespace {
// The script being played is never the one written over.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Compares the files themselves, so a link to the script counts as the script. Where this
    // finds no match, as with a file not yet created, the resolved paths are compared.
    if (fs::equivalent(a, b, ec)) return true;
    fs::path ca = fs::weakly_canonical(a, ec), cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}
} // namespace

// Each early return of null also destroys the engine built so far.
std::unique_ptr<Engine> startGame(const Options& o, int& exitCode) {
    exitCode = 0;
    // Refused before installPlatform is given either path.
    if (!o.inputScript.empty() && !o.recordFile.empty() && sameFile(o.inputScript, o.recordFile)) {
        std::fprintf(stderr,
                     "peelrun: --record: '%s' is the script --input plays; record into another file\n",
                     o.recordFile.c_str());
        exitCode = 2;
        return nullptr;
    }
    auto engine = std::make_unique<Engine>();
    // Set before installPlatform, whose status already tells whether the scene loaded.
    engine->setSeed(o.seed);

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
    // A dt of 0 means real time, so frames are fixed only when --dt was given.
    p.fixedFrames = o.dt > 0;
    PlatformStatus status = installPlatform(*engine, p);
    if (!status.inputOk) {
        std::fprintf(stderr, "peelrun: --input: the script '%s' cannot be played (see the log)\n",
                     o.inputScript.c_str());
        exitCode = 2;
        return nullptr;
    }
    // A settings problem ends the start only if --settings named the file; with the default place
    // the run goes on.
    if (auto* settings = engine->find<SettingsStore>(); settings && !o.settingsFile.empty()) {
        // The bindings live beside the settings: a path there that can hold
        // no file is as much the player's mistake as the settings path.
        std::string problem = settings->problem();
        if (problem.empty())
            problem = InputBindings::problemAt(InputBindings::besideSettings(settings->path()));
        if (!problem.empty()) {
            std::fprintf(stderr, "peelrun: --settings: %s\n", problem.c_str());
            exitCode = 2;
            return nullptr;
        }
    }
    // Judged after input and settings, so a mistake in those options is reported first, with code
    // 2.
    if (!status.sceneOk) {
        if (auto* scenes = engine->find<SceneManager>())
            for (auto& e : scenes->lastErrors())
                std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "peelrun: no scene could be loaded\n");
        exitCode = 1;
        return nullptr;
    }
    if (o.autoplay) installAutoplay(*engine);
    // With a window the inspector is installed even when not asked for. Failing to install it
    // earns a warning only if --inspect, --edit or --select wanted it.
    if (!o.headless && !installInspector(*engine, {.open = o.inspect, .edit = o.edit, .select = o.select}) &&
        (o.inspect || o.edit || !o.select.empty()))
        logWarning("Inspector: there is no GL window to draw it over, so the run goes on without it");
    if (o.watch) installLiveReload(*engine);
    // With --frames 300 the request is for frame 300; 0 means no limit and so no known last frame,
    // and frame 1 is requested.
    if (!o.screenshot.empty()) requestScreenshot(*engine, o.screenshot, o.frames > 0 ? o.frames : 1);
    showSceneLoadFailures(*engine);
    return engine;
}

int runGame(const Options& o) {
    int exitCode = 0;
    std::unique_ptr<Engine> engine = startGame(o, exitCode);
    if (!engine) return exitCode;
    engine->run(o.frames, o.dt);
    // A failed load does not stop the run, so it is counted here, and a run that played to its end
    // still returns 1.
    if (auto* scenes = engine->find<SceneManager>(); scenes && scenes->failedLoadCount() > 0) {
        std::fprintf(stderr,
                     "peelrun: %d scene load%s failed (see the log); the last good scene kept running\n",
                     scenes->failedLoadCount(), scenes->failedLoadCount() == 1 ? "" : "s");
        return 1;
    }
    return 0;
}

} // namespace peel::app
