#pragma once
// A scene file read and checked ahead of its load, on the scene worker
// (scene_worker.h): the load that follows then only makes the objects.
// Reading a file touches nothing of the engine (no object, no clock, no
// random stream), so a scene made from a prepared read is the scene its
// file makes, whenever and wherever the read ran.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_file.h"
#include "engine/scene/scene_worker.h"

namespace peel {

class PreparedScene {
public:
    // Starts reading `file` on `worker`, which outlives this.
    PreparedScene(SceneWorker& worker, std::filesystem::path file);
    ~PreparedScene(); // waits for a read still running
    PreparedScene(const PreparedScene&) = delete;
    PreparedScene& operator=(const PreparedScene&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Waits until the read is done (where no thread could be started, does it).
    void finish();

    // Makes the scene in `scene` as loadSceneFile would, from the read done
    // ahead (waiting for it when it is still running). When the file, or a
    // template it uses, changed after it was read, it is read again here.
    // The prepared read is used up. The origin of the result is filled in
    // after the load returns, off the main thread: settle() before reading it.
    SceneLoadResult load(Scene& scene, const SceneLoadOptions& options);
    // Waits until the origin of the load is complete and the read freed.
    void settle();

private:
    struct Read;
    SceneWorker& worker_;
    std::filesystem::path file_;
    std::string fileName_;
    std::shared_ptr<Read> read_;
    SceneWorker::Job reading_, settling_;
};

} // namespace peel
