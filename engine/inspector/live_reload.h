#pragma once
// Watching (--watch): the files the running scene comes from are looked at
// four times a second, and one that changed is taken in. A scene or template
// changed restarts the scene at its first frame; a material or shader is
// swapped in place; a clip or sound recipe is read again as the scene
// restarts. A file that no longer loads leaves the last good version running
// and says why on screen and in the log; fixing it brings it in. In edit mode
// a scene with unsaved edits is kept as the author has it (saving writes it
// over the changed file).
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/stage.h"
#include "engine/scene/file_watcher.h"

namespace peel {

class LiveReload final : public Stage {
public:
    explicit LiveReload(Engine& engine) : engine_(engine) {}

    void beginFrame(Engine&) override { poll(); }
    void beginHeldFrame(Engine&) override { poll(); }

    // Looks at the files now (the frame looks when a quarter of a second has passed).
    void check();
    // What did not load at the last change, one line each; empty when all did.
    const std::vector<std::string>& problems() const { return problems_; }
    const FileWatcher& watcher() const { return watcher_; }

private:
    void poll();
    void rewatch();
    bool restartScene();
    void report();

    Engine& engine_;
    FileWatcher watcher_;
    std::map<std::filesystem::path, std::string> assetOf_;
    std::filesystem::path sceneFile_;
    int seenLoads_ = -1;
    std::vector<std::string> problems_;
    std::chrono::steady_clock::time_point next_{};
};

LiveReload& installLiveReload(Engine& engine);

} // namespace peel
