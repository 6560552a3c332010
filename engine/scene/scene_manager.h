#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/stage.h"
#include "engine/reflect/event_list.h"
#include "engine/scene/scene_list.h"

namespace peel {

class Engine;
class PreparedScene;
class SceneWorker;
struct SceneOrigin;

// Loads scenes by build index or by path. A load asked for during a frame
// happens at the end of that frame (the last request wins): the file's objects
// are made and filled in, then every older object that does not survive scene
// loads is destroyed, then the new objects wake. When the file has errors they
// are logged, nothing of it remains, and the current scene keeps running.
class SceneManager : public Stage {
public:
    SceneManager();
    explicit SceneManager(SceneList list);
    ~SceneManager() override;

    void setSceneList(SceneList list) { list_ = std::move(list); }
    const SceneList& sceneList() const { return list_; }
    int sceneCount() const { return list_.size(); }
    // Build index of the scene that was loaded last; -1 before any load or
    // for a file that is not in the list.
    int activeSceneIndex() const { return activeIndex_; }
    // The file of the scene that was loaded last ("" before any).
    const std::string& activeScenePath() const { return activePath_; }
    // What that file made, for writing the scene back (engine/scene/scene_writer.h).
    std::shared_ptr<const SceneOrigin> activeSceneOrigin() const;
    // The same, for the tools that record the author's edits in it.
    std::shared_ptr<SceneOrigin> authorSceneOrigin() const;

    // Loads the active scene again at once, from `text` instead of its file
    // (the file with the author's edits written in): the scene's path, index
    // and file stay. False, with lastErrors(), when the text has errors; the
    // scene is then unchanged.
    bool reloadFromText(Engine& engine, const std::string& text);

    // Requests for the end of the frame. False (and an error logged) for an
    // index outside the list or a path that names no file.
    bool loadScene(int buildIndex);
    // A path relative to assets/ ("scenes/level2.json") or a file path.
    bool loadScene(const std::string& path);
    bool loadPending() const { return pending_.has_value(); }

    // Reads and checks the scene ahead of its load, on a worker thread where
    // one can be started, so that a later load of it only makes the
    // objects; what that load makes, and the errors it reports, are the
    // same. Two scenes are kept ready (the next level and this one again):
    // a third drops the one prepared first. False (nothing logged) for an
    // index outside the list; a path that names no file is left to the load.
    bool prepareScene(int buildIndex);
    bool isPrepared(int buildIndex) const;
    // Waits for the reads still running (at start, before the first frame).
    void finishPreparing();

    // Loads at once (between frames, e.g. at start). False when the file has
    // errors; the scene is then unchanged and lastErrors() tells why.
    bool loadNow(Engine& engine, int buildIndex);
    bool loadNow(Engine& engine, const std::string& path);
    const std::vector<std::string>& lastErrors() const { return lastErrors_; }
    int loadCount() const { return loadCount_; }

    // Invoked after each successful load with the new build index.
    EventList<int> sceneLoaded;
    // Invoked when a requested scene could not be loaded, with its build index
    // (-1 for a file not in the list); lastErrors() and failedScenePath() say
    // which and why. The scene that was running goes on.
    EventList<int> sceneLoadFailed;
    int failedLoadCount() const { return failedLoads_; }
    const std::string& failedScenePath() const { return failedPath_; }

    void endFrame(Engine& engine) override;

private:
    struct Request {
        std::filesystem::path file;
        std::string display;
        int index = -1;
        const std::string* text = nullptr; // read instead of the file
    };
    std::optional<Request> requestFor(int buildIndex);
    std::optional<Request> requestFor(const std::string& path);
    bool load(Engine& engine, const Request& request);

    SceneList list_;
    std::optional<Request> pending_;
    std::unique_ptr<SceneWorker> worker_; // made at the first preparation; outlives the prepared
    std::vector<std::unique_ptr<PreparedScene>> prepared_; // the oldest first
    // The last one loaded, until its origin is written down.
    mutable std::unique_ptr<PreparedScene> settling_;
    void settle() const;
    int activeIndex_ = -1;
    std::string activePath_;
    std::shared_ptr<SceneOrigin> origin_;
    std::vector<std::string> lastErrors_;
    int loadCount_ = 0;
    int failedLoads_ = 0;
    std::string failedPath_;
};

struct SceneBootOptions {
    // The scene list; empty: assets/scenes.json.
    std::filesystem::path sceneList;
    // A scene to start with instead of build index 0 (the --scene option).
    std::string scene;
    // Load the first scene during install.
    bool loadFirst = true;
};

// Adds the scene manager stage, reads the scene list and loads the first scene
// (options.scene, else build index 0). Problems are logged at error level;
// ask the manager (activeScenePath(), lastErrors()) whether the start worked.
SceneManager& installSceneManager(Engine& engine, const SceneBootOptions& options = {});

} // namespace peel
