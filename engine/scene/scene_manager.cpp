/*
 * Moves the engine from one scene to another, either at once through loadNow and reloadFromText or
 * at the end of a frame through a pending request. Each way first builds a Request and then goes
 * through load(), which makes the new objects, removes the old roots and records what is active.
 * Scenes read ahead wait in prepared_ and are used up by a load of the same file. The last one
 * used stays in settling_, so settle() has to run before origin_ is read or replaced.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/asset_paths.h"
#include "engine/scene/prepared_scene.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_origin.h"
#include "engine/scene/scene_worker.h"

namespace peel {

namespace fs = std::filesystem;

// Defined here, where PreparedScene and SceneWorker are complete types: the header only declares
// them, and the unique_ptr members cannot be destroyed without their definitions.
SceneManager::SceneManager() = default;
SceneManager::SceneManager(SceneList list) : list_(std::move(list)) {}
SceneManager::~SceneManager() = default;

// Const because settling_ is mutable: the getters of the origin can drop the prepared scene before
// they hand origin_ out.
void SceneManager::settle() const {
    settling_.reset();
}

std::shared_ptr<const SceneOrigin> SceneManager::activeSceneOrigin() const {
    settle();
    return origin_;
}

std::shared_ptr<SceneOrigin> SceneManager::authorSceneOrigin() const {
    settle();
    return origin_;
}

std::optional<SceneManager::Request> SceneManager::requestFor(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= list_.size()) {
        logError(cat("Cannot load scene ", buildIndex, ": the scene list has ", list_.size(), " scene",
                     list_.size() == 1 ? "" : "s"));
        return std::nullopt;
    }
    std::string why;
    auto full = resolveAssetPath(list_.scenes[size_t(buildIndex)], why);
    if (!full) {
        logError(cat("Cannot load scene ", buildIndex, ": ", why));
        return std::nullopt;
    }
    return Request{*full, list_.scenes[size_t(buildIndex)], buildIndex};
}

std::optional<SceneManager::Request> SceneManager::requestFor(const std::string& path) {
    std::error_code ec;
    std::string why;
    // A path under assets/ first, then a path of the file system.
    if (checkAssetPathSyntax(path, why)) {
        if (auto full = resolveAssetPath(path, why); full && fs::is_regular_file(*full, ec))
            return Request{*full, path, list_.indexOf(path)};
    }
    fs::path file(path);
    if (!fs::is_regular_file(file, ec)) {
        logError(cat("Cannot load scene \"", path, "\": no such file"));
        return std::nullopt;
    }
    int index = -1;
    // A file-system path that lies under assets/ still gets its build index when it is listed; any
    // other keeps -1.
    if (auto rel = assetRelativePath(file)) index = list_.indexOf(*rel);
    return Request{file, displayPath(file), index};
}

bool SceneManager::loadScene(int buildIndex) {
    auto r = requestFor(buildIndex);
    if (!r) return false;
    // Replaced only by a request that resolved, so a refused one leaves an earlier pending load in
    // place.
    pending_ = std::move(r);
    return true;
}

bool SceneManager::loadScene(const std::string& path) {
    auto r = requestFor(path);
    if (!r) return false;
    pending_ = std::move(r);
    return true;
}

bool SceneManager::prepareScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= list_.size()) return false;
    std::string why;
    auto full = resolveAssetPath(list_.scenes[size_t(buildIndex)], why);
    if (!full) return false;
    // A scene already waiting keeps its place in the order, so asking again does not make it
    // newer: after 1, 2 and 1 again, preparing 3 drops 1.
    if (isPrepared(buildIndex)) return true;
    if (!worker_) worker_ = std::make_unique<SceneWorker>();
    if (prepared_.size() >= 2) {
        // Freeing a read is the worker's work, not the frame's.
        std::shared_ptr<PreparedScene> dropped = std::move(prepared_.front());
        prepared_.erase(prepared_.begin());
        worker_->post([dropped]() mutable { dropped.reset(); });
    }
    prepared_.push_back(std::make_unique<PreparedScene>(*worker_, *full));
    return true;
}

// Prepared scenes are matched by resolved file, not by the index they were asked for, so a
// replaced list still finds them. True does not mean that the read has finished.
bool SceneManager::isPrepared(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= list_.size()) return false;
    std::string why;
    auto full = resolveAssetPath(list_.scenes[size_t(buildIndex)], why);
    return full &&
           std::any_of(prepared_.begin(), prepared_.end(), [&](const auto& p) { return p->file() == *full; });
}

void SceneManager::finishPreparing() {
    for (auto& p : prepared_)
        p->finish();
}

bool SceneManager::loadNow(Engine& engine, int buildIndex) {
    auto r = requestFor(buildIndex);
    if (!r) {
        lastErrors_ = {cat("scene ", buildIndex, " is not in the scene list")};
        return false;
    }
    return load(engine, *r);
}

bool SceneManager::loadNow(Engine& engine, const std::string& path) {
    auto r = requestFor(path);
    if (!r) {
        lastErrors_ = {path + ": /: no such file"};
        return false;
    }
    return load(engine, *r);
}

bool SceneManager::reloadFromText(Engine& engine, const std::string& text) {
    settle();
    if (!origin_) {
        lastErrors_ = {"there is no scene loaded to load again"};
        return false;
    }
    // The path is copied because load() changes activePath_ and drops origin_ while the request is
    // in use. The text is only pointed to, which works because load() ends before this call
    // returns.
    Request r{origin_->file, activePath_, activeIndex_, &text};
    return load(engine, r);
}

void SceneManager::endFrame(Engine& engine) {
    if (!pending_) return;
    // Taken out before loading, so that a loadScene called by a hook or listener during the load
    // stays pending for the next end of frame instead of being wiped.
    Request r = std::move(*pending_);
    pending_.reset();
    load(engine, r);
}

bool SceneManager::load(Engine& engine, const Request& request) {
    settle();
    Scene& scene = engine.scene();
    SceneLoadOptions options;
    // The new objects are made and filled in first; only then does the old
    // scene go, just before the new one wakes. A file that fails, even in a
    // setter, is rolled back and leaves the running scene as it was.
    options.beforeWake = [&](const std::vector<GameObject*>& made) {
        // Collected first because destroying a root can change the list being walked. Each Ref is
        // tested again before use, since destroying one object may take another with it.
        std::vector<Ref<GameObject>> doomed;
        for (Transform* root : scene.roots()) {
            GameObject& go = root->gameObject();
            if (go.persistent() || std::find(made.begin(), made.end(), &go) != made.end()) continue;
            doomed.emplace_back(go);
        }
        for (auto& d : doomed)
            if (d) scene.destroyImmediate(*d);
        // Nothing of the old scene's run carries into the new one's.
        engine.startScene();
        // The new scene's creation hooks already see it as the active scene.
        activeIndex_ = request.index;
        activePath_ = request.display;
        // What the old file made is a large record: the worker frees it.
        if (worker_ && origin_) worker_->post([old = std::move(origin_)]() mutable { old.reset(); });
        origin_.reset();
    };
    // A scene read ahead is used up by its load.
    std::unique_ptr<PreparedScene> prepared;
    if (!request.text) {
        auto it = std::find_if(prepared_.begin(), prepared_.end(),
                               [&](const auto& p) { return p->file() == request.file; });
        if (it != prepared_.end()) {
            prepared = std::move(*it);
            prepared_.erase(it);
        }
    }
    SceneLoadResult result = request.text
                                 ? loadSceneText(scene, *request.text, displayPath(request.file), options)
                             : prepared ? prepared->load(scene, options)
                                        : loadSceneFile(scene, request.file, options);
    // Text in memory brings no file of its own; without this a later reloadFromText would have no
    // path to build its request from.
    if (result.origin && request.text) result.origin->file = request.file;
    for (auto& w : result.warnings)
        logWarning(w);
    lastErrors_ = std::move(result.errors);
    if (prepared) settling_ = std::move(prepared);
    if (lastErrors_.empty()) {
        // Set only once the load has returned, so creation hooks that run during it find the new
        // index and path but no origin yet.
        origin_ = std::move(result.origin);
        ++loadCount_;
        logInfo(cat("Loaded scene ", request.index, ": ", request.display));
        sceneLoaded.invoke(request.index);
        return true;
    }
    // activeIndex_ and activePath_ still describe the running scene here, as only beforeWake
    // changes them and it is not called for a file that fails.
    for (auto& e : lastErrors_)
        logError(e);
    logError(cat("Scene \"", request.display, "\" was not loaded (", lastErrors_.size(), " error",
                 lastErrors_.size() == 1 ? "" : "s", ")",
                 activePath_.empty() ? "" : "; the current scene keeps running"));
    ++failedLoads_;
    failedPath_ = request.display;
    sceneLoadFailed.invoke(request.index);
    return false;
}

SceneManager& installSceneManager(Engine& engine, const SceneBootOptions& options) {
    SceneManager& manager = engine.addStage(std::make_unique<SceneManager>());
    fs::path listFile = options.sceneList.empty() ? defaultSceneListPath() : options.sceneList;
    std::vector<std::string> errors;
    std::error_code ec;
    if (fs::exists(listFile, ec)) {
        // A list with errors leaves the manager's own list empty, so index 0 is not tried below; a
        // scene named in options.scene is still loaded.
        if (auto list = readSceneList(listFile, errors)) manager.setSceneList(std::move(*list));
        for (auto& e : errors)
            logError(e);
    } else if (options.scene.empty()) {
        logError(cat("No scene list at ", displayPath(listFile)));
    }
    if (!options.loadFirst) return manager;
    if (!options.scene.empty())
        manager.loadNow(engine, options.scene);
    else if (manager.sceneCount() > 0)
        manager.loadNow(engine, 0);
    // What the first scene asked to have ready (the level it sends the
    // player to) is read before the first frame.
    manager.finishPreparing();
    return manager;
}

} // namespace peel
