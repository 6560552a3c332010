#pragma once
// Writes the author's edits (origin.edits) into the text the scene was loaded
// from, and only them: every other byte of the file stays as it was (key
// order, layout, comments, ids, values equal to a default, template
// instances). One field changed is one value changed in the text.
#include <filesystem>

#include "engine/scene/scene_writer.h"

namespace peel {

// The loaded text with the author's edits. Checked as `peelrun check` checks
// it; what it would refuse is an error.
SceneWriteResult writeAuthorEdits(Scene& scene, const SceneOrigin& origin);

// writeAuthorEdits, then `file` replaced by the text atomically. With errors
// the file is left as it was.
SceneWriteResult saveAuthorEdits(Scene& scene, const SceneOrigin& origin, const std::filesystem::path& file);

} // namespace peel
