/*
 * Finds the files a scene's text leads to by testing the string values in its JSON as asset paths.
 * Strings that resolve to regular files are recorded, and the .json files among them are read and
 * walked the same way. The set of seen files is shared by the whole walk, so repeated or circular
 * references come to an end.
 */
#include "engine/scene/scene_files.h"

#include <set>

#include "engine/scene/asset_paths.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"

namespace peel {

namespace fs = std::filesystem;

namespace {

class Collector {
public:
    std::vector<UsedFile> files;

    void text(std::string_view text, int depth) {
        Json doc;
        std::vector<JsonProblem> problems;
        // The scene's own text is depth 0. A file named at depth 16 is still listed, but its
        // contents would be depth 17 and are not read.
        if (depth > 16 || !parseStrictJson(text, doc, problems)) return;
        walk(doc, depth);
    }

private:
    std::set<fs::path> seen_;

    void walk(const Json& j, int depth) {
        if (j.is_string()) {
            name(j.get_ref<const std::string&>(), depth);
        } else if (j.is_object() || j.is_array()) {
            for (auto& v : j)
                walk(v, depth);
        }
    }

    void add(const fs::path& file, const std::string& path) {
        if (seen_.insert(file).second) files.push_back({file, path});
    }

    // A string that names a file under assets/ (any other string is not one).
    void name(const std::string& s, int depth) {
        std::string why;
        if (s.find('/') == std::string::npos || !checkAssetPathSyntax(s, why)) return;
        auto file = resolveAssetPath(s, why);
        if (!file) return;
        std::error_code ec;
        if (fs::is_regular_file(*file, ec)) {
            // Asked before add() marks the file as seen; asked afterwards it would be false for
            // each file, and no nested JSON would be read.
            bool fresh = !seen_.count(*file);
            add(*file, s);
            if (fresh && file->extension() == ".json") {
                std::string unread;
                if (auto inner = readRegularFile(*file, unread)) text(*inner, depth + 1);
            }
            return;
        }
        // A shader's two stages, each found through the assets folders by itself.
        for (const char* part : {".vert", ".frag"}) {
            auto pair = resolveAssetPath(s + part, why);
            if (pair && fs::is_regular_file(*pair, ec)) add(*pair, s);
        }
    }
};

} // namespace

std::vector<UsedFile> filesUsedBy(std::string_view sceneText) {
    Collector c;
    c.text(sceneText, 0);
    return c.files;
}

} // namespace peel
