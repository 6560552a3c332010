/*
 * Checks a text value that names a scene in three steps, each reached only when the one before
 * passed: the path resolves, a regular file is there, and that file classifies as a scene, so one
 * value gets at most one problem.
 */
#include "engine/scene/scene_path.h"

#include <system_error>

#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/scene_file.h"

namespace peel {

void ScenePath::checkValue(Object& owner, const std::string& member, const Value& value,
                           CheckReport& report) const {
    const std::string* path = value.as<std::string>();
    if (!path || path->empty()) return; // none named
    std::string why;
    auto file = resolveAssetPath(*path, why);
    if (!file) {
        report.error(owner, member, why);
        return;
    }
    // With an error_code a filesystem failure does not throw; it counts as no file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        report.error(owner, member,
                     "no scene file " + inQuotes(*path) + " under assets/" + nearestAssetPath(*path));
        return;
    }
    if (classifySceneFile(*file) != SceneFileKind::Scene)
        report.error(owner, member, inQuotes(*path) + " is not a scene (expected \"objects\" at the top)");
}

} // namespace peel
