#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peel {

// The build's scenes by index (assets/scenes.json): {"scenes": ["scenes/boot.json", ...]}.
// Index 0 is the boot scene.
struct SceneList {
    std::vector<std::string> scenes; // paths relative to assets/

    int size() const { return int(scenes.size()); }
    // The build index of a path relative to assets/, or -1.
    int indexOf(std::string_view path) const;
};

// assets/scenes.json under the current assets root.
std::filesystem::path defaultSceneListPath();

// Reads and checks a scene list: every entry a path under assets/ naming an
// existing file, no entry twice. Problems go to `errors` as
// "FILE: /scenes/2: what was expected"; nothing when the list is unusable.
std::optional<SceneList> readSceneList(const std::filesystem::path& file, std::vector<std::string>& errors);
std::optional<SceneList> parseSceneList(std::string_view text, const std::string& fileName,
                                        std::vector<std::string>& errors);

} // namespace peel
