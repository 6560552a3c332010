/*
 * Watches the active scene's file and the files it uses, and brings changes into the running game.
 * poll lets check run at most once in 250 ms. check rebuilds the watch list through rewatch when
 * the scene manager's load count has moved, reloads changed shaders and assets, and restarts the
 * scene for what cannot be swapped. Failures are collected in problems_, which report logs and
 * shows.
 */
#include "engine/inspector/live_reload.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/inspector/inspector_stage.h"
#include "engine/render/shader.h"
#include "engine/scene/asset_loader.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/scene_files.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_origin.h"
#include "engine/ui/scene_load_notice.h"

namespace peel {

namespace fs = std::filesystem;

namespace {
bool isShaderSource(const fs::path& file) {
    return file.extension() == ".vert" || file.extension() == ".frag";
}
} // namespace

void LiveReload::poll() {
    auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    // Counted from now, not from the last due time, so a long frame causes no burst: due at 1250
    // ms but polled at 1900, it checks once and waits until 2150.
    next_ = now + std::chrono::milliseconds(250);
    check();
}

void LiveReload::rewatch() {
    auto* scenes = engine_.find<SceneManager>();
    auto origin = scenes ? scenes->activeSceneOrigin() : nullptr;
    seenLoads_ = scenes ? scenes->loadCount() : -1;
    assetOf_.clear();
    sceneFile_.clear();
    std::vector<fs::path> files;
    if (origin && !origin->file.empty()) {
        sceneFile_ = origin->file;
        files.push_back(sceneFile_);
        for (const UsedFile& used : filesUsedBy(origin->text)) {
            assetOf_[used.file] = used.assetPath;
            files.push_back(used.file);
        }
    }
    watcher_.watch(files);
}

void LiveReload::check() {
    auto* scenes = engine_.find<SceneManager>();
    if (!scenes) return;
    // Another scene may have been loaded since the last check, so the list is renewed before the
    // watcher is asked.
    if (scenes->loadCount() != seenLoads_) rewatch();
    std::vector<fs::path> changed = watcher_.changed();
    if (changed.empty()) return;
    std::vector<std::string> problems;
    bool restart = false;
    for (const fs::path& file : changed) {
        if (file == sceneFile_) {
            restart = true;
            continue;
        }
        // rewatch filled this map for the watched files other than the scene's own, with the path
        // the loaders know each by.
        const std::string& path = assetOf_[file];
        std::string error;
        if (isShaderSource(file)) {
            if (Shader::reload(path, error))
                logInfo(cat("Reloaded ", path));
            else
                problems.push_back(error);
            continue;
        }
        switch (reloadAsset(path, error)) {
        case AssetReload::Swapped:
            logInfo(cat("Reloaded ", path));
            break;
        case AssetReload::Failed:
            problems.push_back(error);
            break;
        case AssetReload::Forgotten: // read again as the scene restarts
        case AssetReload::NotLoaded: // a template, or what the scene loads as it starts
            restart = true;
            break;
        }
    }
    // Done once after the loop, however many files asked for it.
    if (restart && !restartScene()) {
        for (auto& e : scenes->lastErrors())
            problems.push_back(e);
        if (scenes->lastErrors().empty()) problems.emplace_back("the scene could not be loaded again");
    }
    // Replaced as a whole, so a round of changes without failures clears the notice, while a round
    // without changes returns earlier and leaves it up.
    problems_ = std::move(problems);
    report();
}

bool LiveReload::restartScene() {
    auto* scenes = engine_.find<SceneManager>();
    if (auto* stage = engine_.find<InspectorStage>()) {
        Inspector& inspector = stage->inspector();
        if (inspector.editing() && inspector.unsavedEdits() > 0) {
            logWarning(cat(displayPath(sceneFile_), " changed on disk; the scene keeps your ",
                           inspector.unsavedEdits(),
                           " unsaved edit(s): Save writes them over the changed file, Revert takes the file "
                           "as it is now"));
            // True although nothing restarted: check takes false as a failed load and would report
            // it as a problem.
            return true;
        }
    }
    if (!scenes->loadNow(engine_, sceneFile_.string())) return false;
    logInfo(cat("Reloaded ", displayPath(sceneFile_), ": the scene starts again"));
    return true;
}

void LiveReload::report() {
    if (problems_.empty()) {
        clearNotice(engine_);
        return;
    }
    for (auto& p : problems_)
        logError(cat("Watching: ", p));
    // With three problems the notice shows the first and " (and 2 more)"; the log has them all.
    std::string more = problems_.size() > 1 ? cat(" (and ", problems_.size() - 1, " more)") : "";
    showNotice(engine_, "A changed file does not load: the last good version keeps running",
               problems_.front(), more);
}

LiveReload& installLiveReload(Engine& engine) {
    auto& stage = engine.addStage(std::make_unique<LiveReload>(engine));
    stage.check();
    return stage;
}

} // namespace peel
