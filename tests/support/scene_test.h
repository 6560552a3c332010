#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_file.h"
#include "support/harness.h"

namespace peel::test {

// The fixture every scene test can start from: a headless engine stepped
// with a fixed frame length, scenes built from JSON text or from a file under
// assets/, and lookups of what was built. Assets come from the repository's
// assets/ folder unless a test points elsewhere with useAssets; the folder
// and the asset cache are put back after each test.
class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(float frameLength = 1.0f / 60.0f);
    ~SceneTest() override;

    // Assets from another folder for the rest of this test.
    void useAssets(const std::filesystem::path& root);
    // A stack of folders, searched first to last (a game's own over the stock).
    void useAssets(std::vector<std::filesystem::path> roots);

    // Builds JSON text into the scene; `fileName` is what error messages name.
    SceneLoadResult load(const std::string& text, const std::string& fileName = "test.json");
    // Builds a file given by its path under assets/ ("scenes/kit-logic.json").
    SceneLoadResult loadFile(const std::string& assetPath);

    GameObject* find(std::string_view path, bool includeInactive = false) {
        return h.scene().find(path, includeInactive);
    }
    template <class T> T* componentOf(std::string_view path, bool includeInactive = false) {
        GameObject* go = find(path, includeInactive);
        return go ? go->getComponent<T>() : nullptr;
    }
    // Error lists one a line, for assertion messages.
    static std::string joined(const std::vector<std::string>& lines);

    Harness h;

private:
    std::vector<std::filesystem::path> savedAssets_;
};

} // namespace peel::test
