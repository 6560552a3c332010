#pragma once
// Writes the live scene back as the scene file it was loaded from (see
// docs/scene-format.md, "Saving a scene").
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace peel {

class Component;
class GameObject;
class Scene;
struct SceneOrigin;

struct SceneWriteResult {
    std::string text;                // the scene file
    std::vector<std::string> notes;  // what the file cannot keep, one line each
    std::vector<std::string> errors; // with any, nothing was written
    bool ok() const { return errors.empty(); }
};

// The live objects that `origin` made, as a scene file: their ids kept (and
// ids given where a reference needs one), template instances as instances
// with what differs from their template, other objects with what differs
// from a new object and new components, references by id, assets by path.
// Objects and components made while playing are left out. The text is
// checked as `peelrun check` checks it; what it would refuse is an error.
SceneWriteResult writeScene(Scene& scene, const SceneOrigin& origin);

// Pieces of the live scene in the file's words, each as JSON text laid out as
// writeScene lays it out: what a save of the author's edits writes into the
// text the scene was loaded from (scene_edit_writer.h).
class ScenePieceWriter {
public:
    ScenePieceWriter(Scene& scene, const SceneOrigin& origin);
    ~ScenePieceWriter();
    ScenePieceWriter(const ScenePieceWriter&) = delete;
    ScenePieceWriter& operator=(const ScenePieceWriter&) = delete;

    // Forgets the notes and errors of the pieces before (the ids given stay).
    void begin();
    // An object the origin holds, with its components and children.
    std::string object(const GameObject& go);
    std::string component(Component& c);
    // The live value at `path` of a component's member (a field, then record
    // fields and list indices; "enabled" its flag), of an object's "name",
    // "tag", "layer", "activeSelf" or a transform's "localPosition",
    // "localEulerAngles", "localScale". Nothing when the file cannot hold it.
    std::optional<std::string> member(Object& target, const std::vector<std::string>& path);
    // Ids given to objects and components a reference needed, that had none.
    const std::unordered_map<ObjectId, std::string>& idsGiven() const;
    const std::vector<std::string>& notes() const;
    const std::vector<std::string>& errors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Checks a written text as `peelrun check` would; what it refuses becomes errors.
void checkWrittenScene(SceneWriteResult& result, const SceneOrigin& origin);
// `file` replaced by a written text atomically, when it has no errors.
SceneWriteResult replaceWithWritten(SceneWriteResult result, const std::filesystem::path& file);

// writeScene, then `file` replaced by the text atomically. With errors the
// file is left as it was.
SceneWriteResult saveScene(Scene& scene, const SceneOrigin& origin, const std::filesystem::path& file);

} // namespace peel
