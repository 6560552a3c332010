#include "engine/scene/scene_list.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/scene/asset_paths.h"

namespace peel {

namespace fs = std::filesystem;
using json = nlohmann::json;

int SceneList::indexOf(std::string_view path) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == path) return int(i);
    return -1;
}

fs::path defaultSceneListPath() { return assetsRoot() / "scenes.json"; }

std::optional<SceneList> parseSceneList(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& errors) {
    auto fail = [&](const std::string& ptr, const std::string& what) {
        errors.push_back(fileName + ": " + (ptr.empty() ? "/" : ptr) + ": " + what);
    };
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        try {
            json again = json::parse(text.begin(), text.end());
            fail("", "not valid JSON");
        } catch (const std::exception& e) {
            std::string what = e.what();
            auto pos = what.find("] ");
            fail("", "not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2)));
        }
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("scenes")) {
        fail("", "expected {\"scenes\": [\"scenes/boot.json\", ...]}");
        return std::nullopt;
    }
    for (auto& [key, value] : doc.items())
        if (key != "scenes" && key.rfind("//", 0) != 0) fail("/" + key, "unknown key (a scene list has \"scenes\")");
    const json& list = doc["scenes"];
    if (!list.is_array()) {
        fail("/scenes", "expected an array of scene paths under assets/");
        return std::nullopt;
    }
    SceneList out;
    std::set<std::string> seen;
    size_t before = errors.size();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string ptr = "/scenes/" + std::to_string(i);
        if (!list[i].is_string()) {
            fail(ptr, "expected a scene path under assets/ as a string");
            continue;
        }
        std::string path = list[i].get<std::string>();
        std::string why;
        auto full = resolveAssetPath(path, why);
        if (!full) {
            fail(ptr, why);
            continue;
        }
        std::error_code ec;
        if (!fs::is_regular_file(*full, ec)) {
            fail(ptr, "scene file \"" + path + "\" not found under assets/");
            continue;
        }
        if (!seen.insert(path).second) {
            fail(ptr, "\"" + path + "\" is listed twice");
            continue;
        }
        out.scenes.push_back(path);
    }
    if (errors.size() != before) return std::nullopt;
    return out;
}

std::optional<SceneList> readSceneList(const fs::path& file, std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(displayPath(file) + ": /: cannot be read (no such file?)");
        return std::nullopt;
    }
    std::stringstream s;
    s << in.rdbuf();
    return parseSceneList(s.str(), displayPath(file), errors);
}

} // namespace peel
