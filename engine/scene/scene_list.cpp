/*
 * Turns a scene list's JSON into paths whose positions are the build indices. Text in memory and
 * files on disk end in the same check, which goes through all entries and gathers their problems
 * before it decides. A list with any problem is refused whole, so the caller gets either the full
 * list or nothing plus the errors.
 */
#include "engine/scene/scene_list.h"

#include <set>

#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"

namespace peel {

namespace fs = std::filesystem;

// The comparison is exact, so the same file spelled another way gives -1.
int SceneList::indexOf(std::string_view path) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == path) return int(i);
    return -1;
}

fs::path defaultSceneListPath() {
    // A game's own folder may bring its own list; otherwise the stock one holds.
    std::string why;
    auto list = resolveAssetPath("scenes.json", why);
    return list ? *list : assetsRoot() / "scenes.json";
}

namespace {
std::optional<SceneList> readList(JsonReader& r, std::vector<std::string>& errors) {
    JsonAt top = r.top();
    JsonAt list = r.member(top, "scenes");
    if (r.isObject(top, "{\"scenes\": [\"scenes/boot.json\", ...]}")) {
        r.onlyKeys(top, {"scenes"}, "a scene list");
        if (r.require(list, "an array of scene paths under assets/"))
            r.isArray(list, "an array of scene paths under assets/");
    }
    SceneList out;
    std::set<std::string> seen;
    // Entries are looked at only when the outer shape is right, which also keeps list->size() off
    // a missing value.
    bool usable = r.ok() && list && list->is_array();
    for (size_t i = 0; usable && i < list->size(); ++i) {
        JsonAt entry = r.item(list, i);
        auto path = r.getString(entry);
        if (!path) continue;
        std::string why;
        auto full = resolveAssetPath(*path, why);
        std::error_code ec;
        if (!full)
            r.error(entry, why);
        else if (!fs::is_regular_file(*full, ec))
            r.error(entry, "scene file " + inQuotes(*path) + " not found under " + assetFoldersLabel() +
                               nearestAssetPath(*path));
        else if (!seen.insert(*path).second)
            r.error(entry, inQuotes(*path) + " is listed twice");
        else
            out.scenes.push_back(*path);
    }
    // One bad entry refuses the list, since skipping it would shift the indices after it: with the
    // second of three missing, the third would become 1 instead of 2.
    if (!usable || !r.ok()) {
        auto e = r.takeErrors();
        errors.insert(errors.end(), e.begin(), e.end());
        return std::nullopt;
    }
    return out;
}
} // namespace

std::optional<SceneList> parseSceneList(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& errors) {
    JsonReader r(fileName);
    r.parse(text);
    return readList(r, errors);
}

std::optional<SceneList> readSceneList(const fs::path& file, std::vector<std::string>& errors) {
    JsonReader r(displayPath(file));
    r.readFile(file);
    return readList(r, errors);
}

} // namespace peel
