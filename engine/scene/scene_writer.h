#pragma once
// Writes the live scene back as the scene file it was loaded from (see
// docs/scene-format.md, "Saving a scene").
#include <filesystem>
#include <string>
#include <vector>

namespace peel {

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

// writeScene, then `file` replaced by the text atomically. With errors the
// file is left as it was.
SceneWriteResult saveScene(Scene& scene, const SceneOrigin& origin, const std::filesystem::path& file);

} // namespace peel
